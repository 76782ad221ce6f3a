import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Told when a sign-in ended without the user signing out.
AlertCard {
    id: alert

    required property SessionEndedAlertViewModel viewModel

    iconName: "lock"
    title: "Please sign in again"
    text: alert.viewModel.Message

    Button {
        text: "Not now"
        flat: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }
    Button {
        text: "Sign in"
        highlighted: true
        onClicked: alert.viewModel.SignIn()

        FocusRing {
        }
    }
}
