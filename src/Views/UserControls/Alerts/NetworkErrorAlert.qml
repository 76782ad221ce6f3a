import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Told when the service cannot be reached at all.
AlertCard {
    id: alert

    required property NetworkErrorAlertViewModel viewModel

    iconName: "wifi_off"
    title: "No connection"
    text: "Orzola cannot reach the internet. Check your connection and try again."

    Button {
        text: "OK"
        highlighted: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }
}
