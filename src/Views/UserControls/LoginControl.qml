import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The e-mail sign-in form. Enter in the e-mail moves on to the password; Enter in the
// password asks the alert to sign in.
ColumnLayout {
    id: form

    required property LoginEmailViewModel viewModel

    spacing: Theme.spacing

    MessageBridge {
        id: bridge

        // Publishes only.
        active: false
    }

    TextField {
        id: email

        objectName: "Email"
        placeholderText: "E-mail address"
        text: form.viewModel.Email
        enabled: !form.viewModel.IsBusy
        // Distinct flags, added: 6.4 compiles + but not |.
        inputMethodHints: Qt.ImhEmailCharactersOnly + Qt.ImhNoAutoUppercase
        Layout.fillWidth: true
        Accessible.name: placeholderText
        onTextEdited: form.viewModel.Email = text
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true;
                password.selectAll();
                password.forceActiveFocus();
            }
        }

        FocusRing {
        }
    }

    TextField {
        id: password

        objectName: "Password"
        placeholderText: "Password"
        text: form.viewModel.Password
        enabled: !form.viewModel.IsBusy
        echoMode: TextInput.Password
        // Distinct flags, added: 6.4 compiles + but not |.
        inputMethodHints: Qt.ImhSensitiveData + Qt.ImhNoPredictiveText
        Layout.fillWidth: true
        Accessible.name: placeholderText
        onTextEdited: form.viewModel.Password = text
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true;
                bridge.publish("LoginIntentionMessage", {
                        "Intention": "Login"
                    });
                Qt.inputMethod.hide();
            }
        }

        FocusRing {
        }
    }

    Button {
        objectName: "SignIn"
        text: "Sign in"
        highlighted: true
        enabled: !form.viewModel.IsBusy
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing
        onClicked: form.viewModel.Login()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        InsetFocusRing {
        }
    }

    BusyIndicator {
        running: form.viewModel.IsBusy
        visible: running
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: 40
        Layout.preferredWidth: 40
        Accessible.name: "Signing in"
    }
}
