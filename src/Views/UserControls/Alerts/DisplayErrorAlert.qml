import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Shows a failure's own text, which the user can copy to pass on.
AlertCard {
    id: alert

    required property DisplayErrorAlertViewModel viewModel

    iconName: "error_outline"
    title: "Something went wrong"
    text: alert.viewModel.ExceptionMessage

    Button {
        text: "Copy"
        flat: true
        enabled: alert.viewModel.ExceptionMessage.length > 0
        onClicked: alert.viewModel.Copy()

        FocusRing {
        }
    }

    Button {
        text: "OK"
        highlighted: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }
}
