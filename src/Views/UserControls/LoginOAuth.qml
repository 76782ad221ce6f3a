import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The Facebook and Google sign-in buttons; both wait while a sign-in runs.
ColumnLayout {
    id: buttons

    required property LoginOAuthViewModel viewModel

    spacing: Theme.spacing

    Button {
        id: facebook

        text: "Continue with Facebook"
        enabled: !buttons.viewModel.IsBusy
        Layout.fillWidth: true
        Material.background: Theme.facebook
        Material.foreground: Theme.facebookForeground
        Accessible.name: text
        onClicked: buttons.viewModel.LoginFacebook()

        FocusRing {
            radius: Theme.focusRingWidth * 2
        }
    }

    Button {
        id: google

        text: "Continue with Google"
        enabled: !buttons.viewModel.IsBusy
        Layout.fillWidth: true
        Material.background: Theme.surface
        Material.foreground: Theme.foreground
        Accessible.name: text
        onClicked: buttons.viewModel.LoginGoogle()

        FocusRing {
            radius: Theme.focusRingWidth * 2
        }
    }

    BusyIndicator {
        running: buttons.viewModel.IsBusy
        visible: running
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: 40
        Layout.preferredWidth: 40
        Accessible.name: "Signing in"
    }

    KeyringAskingNote {
        busy: buttons.viewModel.IsBusy
        Layout.fillWidth: true
    }
}
