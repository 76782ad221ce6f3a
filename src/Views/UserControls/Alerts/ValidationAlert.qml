import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Tells the user what to change in what they typed.
AlertCard {
    id: alert

    required property ValidationAlertViewModel viewModel

    iconName: "edit"
    title: alert.viewModel.Title
    text: alert.viewModel.Message

    Button {
        text: "OK"
        highlighted: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }
}
