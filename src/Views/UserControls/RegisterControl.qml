import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The e-mail registration form. Enter walks from the first name to the password; Enter in
// the password asks the alert to register. Joining is possible once every field holds text.
ColumnLayout {
    id: form

    required property RegisterEmailViewModel viewModel

    // The caret goes after the last character of the field that takes the focus.
    // Untyped: typed, 6.4's qmllint crashes on the calls to it.
    function moveTo(field) {
        field.forceActiveFocus();
        field.select(field.length, field.length);
    }

    spacing: Theme.spacing

    MessageBridge {
        id: bridge

        // Publishes only.
        active: false
    }

    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true

        TextField {
            id: firstName

            objectName: "FirstName"
            placeholderText: "First name"
            text: form.viewModel.FirstName
            enabled: !form.viewModel.IsBusy
            Layout.fillWidth: true
            Accessible.name: placeholderText
            onTextEdited: form.viewModel.FirstName = text
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = true;
                    form.moveTo(lastName);
                }
            }

            // Just outside the field, clear of its text.
            FocusRing {
                anchors.margins: -2 * Theme.focusRingWidth
            }
        }

        TextField {
            id: lastName

            objectName: "LastName"
            placeholderText: "Last name"
            text: form.viewModel.LastName
            enabled: !form.viewModel.IsBusy
            Layout.fillWidth: true
            Accessible.name: placeholderText
            onTextEdited: form.viewModel.LastName = text
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = true;
                    form.moveTo(credentials.emailField);
                }
            }

            // Just outside the field, clear of its text.
            FocusRing {
                anchors.margins: -2 * Theme.focusRingWidth
            }
        }
    }

    EmailPasswordFields {
        id: credentials

        email: form.viewModel.Email
        password: form.viewModel.Password
        passwordPlaceholder: "Password (6 characters or more)"
        enabled: !form.viewModel.IsBusy
        Layout.fillWidth: true
        onEmailEdited: text => form.viewModel.Email = text
        onPasswordEdited: text => form.viewModel.Password = text
        onSubmitted: bridge.publish("LoginIntentionMessage", {
                "Intention": "Register"
            })
    }

    Button {
        id: joinNow

        objectName: "JoinNow"
        text: "Join now"
        highlighted: true
        enabled: form.viewModel.CanRegister && !form.viewModel.IsBusy
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing
        onClicked: form.viewModel.Register()

        FocusRing {
        }
    }

    BusyIndicator {
        running: form.viewModel.IsBusy
        visible: running
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: 40
        Layout.preferredWidth: 40
        Accessible.name: "Creating your account"
    }

    KeyringAskingNote {
        busy: form.viewModel.IsBusy
        Layout.fillWidth: true
    }
}
