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

    EmailPasswordFields {
        email: form.viewModel.Email
        password: form.viewModel.Password
        enabled: !form.viewModel.IsBusy
        Layout.fillWidth: true
        onEmailEdited: text => form.viewModel.Email = text
        onPasswordEdited: text => form.viewModel.Password = text
        onSubmitted: bridge.publish("LoginIntentionMessage", {
                "Intention": "Login"
            })
    }

    Button {
        objectName: "SignIn"
        text: "Sign in"
        highlighted: true
        enabled: !form.viewModel.IsBusy
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing
        onClicked: form.viewModel.Login()

        FocusRing {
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

    KeyringAskingNote {
        busy: form.viewModel.IsBusy
        Layout.fillWidth: true
    }
}
