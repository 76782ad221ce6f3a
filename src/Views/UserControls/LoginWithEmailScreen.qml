import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// Sign-in and registration by e-mail, one form at a time; the radio buttons switch between
// them with a quick fade.
ColumnLayout {
    id: screen

    required property LoginEmailViewModel loginViewModel
    required property RegisterEmailViewModel registerViewModel
    readonly property bool registering: singnUpRadio.checked

    // The form shown appears at once and fades in; the one hidden goes at once.
    // Untyped: typed, 6.4's qmlcachegen crashes on this function.
    function animate(elementToDisplay, show) {
        if (!elementToDisplay)
            return;
        elementToDisplay.visible = show;
        if (show) {
            fadeIn.target = elementToDisplay;
            fadeIn.restart();
        } else {
            fadeOut.target = elementToDisplay;
            fadeOut.restart();
        }
    }

    spacing: Theme.spacingLarge

    NumberAnimation {
        id: fadeIn

        property: "opacity"
        from: 0
        to: 1
        duration: 200
        easing: ExponentialEase.easeIn
    }

    NumberAnimation {
        id: fadeOut

        property: "opacity"
        from: 1
        to: 0
        duration: 75
        easing: ExponentialEase.easeOut
    }

    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        RadioButton {
            id: singnInRadio

            objectName: "SingnInRadio"
            text: "Sign in"
            checked: true
            onToggled: if (checked) {
                if (registerControl.visible)
                    screen.animate(registerControl, false);
                screen.animate(loginControl, true);
            }

            FocusRing {
            }
        }

        RadioButton {
            id: singnUpRadio

            objectName: "SingnUpRadio"
            text: "Create an account"
            onToggled: if (checked) {
                if (loginControl.visible)
                    screen.animate(loginControl, false);
                screen.animate(registerControl, true);
            }

            FocusRing {
            }
        }
    }

    LoginControl {
        id: loginControl

        objectName: "LoginControl"
        viewModel: screen.loginViewModel
        Layout.fillWidth: true
    }

    RegisterControl {
        id: registerControl

        objectName: "RegisterControl"
        viewModel: screen.registerViewModel
        visible: false
        Layout.fillWidth: true
    }
}
