import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Told when the recipe service failed to answer.
AlertCard {
    id: alert

    required property ServerErrorAlertViewModel viewModel

    iconName: "cloud_off"
    title: "Something went wrong"
    text: "Orzola's kitchen could not answer just now. Please try again in a moment."

    Button {
        text: "OK"
        highlighted: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }
}
