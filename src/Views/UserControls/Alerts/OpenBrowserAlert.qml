import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Asks before the recipe's source page opens in the browser.
AlertCard {
    id: alert

    required property OpenBrowserAlertViewModel viewModel

    iconName: "open_in_browser"
    title: "Open the recipe's page?"
    text: "The directions are on the site the recipe comes from. Orzola opens it in your browser."

    Button {
        text: "Cancel"
        flat: true
        onClicked: alert.viewModel.Cancel()

        FocusRing {
        }
    }

    Button {
        text: "Open"
        highlighted: true
        onClicked: alert.viewModel.Open()

        FocusRing {
        }
    }
}
