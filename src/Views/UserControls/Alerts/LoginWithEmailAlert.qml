import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// Sign-in or registration by e-mail. When an on-screen keyboard comes up the content moves
// up out of its way, and comes back when it goes.
Item {
    id: alert

    required property LoginWithEmailAlertViewModel viewModel
    property bool _isKeyboardOn: false
    property real _transitionAmount: 0

    function calculateAmount(): real {
        const window = alert.Window.window;
        const windowHeight = window ? window.height : alert.height;
        return windowHeight * 0.5 - _contentContainer.height * 0.5;
    }

    function animate(show: bool) {
        _transitionAmount = calculateAmount();
        lift.stop();
        lift.from = show ? 0 : -_transitionAmount;
        lift.to = show ? -_transitionAmount : 0;
        // Interpreted: 6.4 compiles no write into a value type (easing).
        lift.easing.type = show ? Easing.OutQuad : Easing.InQuad;
        lift.start();
    }

    implicitWidth: _contentContainer.implicitWidth
    implicitHeight: _contentContainer.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: "Sign in with e-mail"

    Connections {
        target: Qt.inputMethod

        function onVisibleChanged() {
            // Interpreted, and unknown to lint: 6.4 sees Qt.inputMethod as a plain QObject.
            const keyboardShown = Qt.inputMethod.visible; // qmllint disable type
            if (keyboardShown) {
                if (!alert._isKeyboardOn)
                    alert.animate(true);
                alert._isKeyboardOn = true;
            } else {
                alert.animate(false);
                alert._isKeyboardOn = false;
                button.forceActiveFocus();
            }
        }
    }

    NumberAnimation {
        id: lift

        target: shift
        property: "y"
        duration: 300
    }

    Pane {
        id: _contentContainer

        objectName: "_contentContainer"
        anchors.fill: parent
        implicitWidth: 460
        padding: Theme.spacingExtraLarge
        background: Rectangle {
            color: Theme.surface
            radius: 3 * Theme.cornerRadius
        }
        transform: Translate {
            id: shift
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: Theme.spacingLarge

            AlertHeader {
                iconName: "mail"
                title: screen.registering ? "Create your Orzola account" : "Sign in with e-mail"
                Layout.fillWidth: true
            }

            LoginWithEmailScreen {
                id: screen

                loginViewModel: alert.viewModel.LoginViewModel
                registerViewModel: alert.viewModel.RegisterViewModel
                Layout.fillWidth: true
            }

            Button {
                id: button

                objectName: "Button"
                text: "Cancel"
                flat: true
                Layout.alignment: Qt.AlignRight
                onClicked: alert.viewModel.Cancel()

                FocusRing {
                }
            }
        }
    }
}
