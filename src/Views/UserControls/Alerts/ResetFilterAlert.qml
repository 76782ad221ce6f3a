import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Asks before search filters go back to no restriction; Cancel keeps them.
AlertCard {
    id: alert

    required property ResetFilterAlertViewModel viewModel

    iconName: "filter_list"
    title: "Reset filters"
    text: alert.viewModel.MessageText

    Button {
        text: "Cancel"
        flat: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }

    Button {
        text: "Reset"
        highlighted: true
        onClicked: alert.viewModel.Confirm()

        FocusRing {
        }
    }
}
