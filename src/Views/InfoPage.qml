import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// The version dialog.
AlertCard {
    id: info

    required property InfoViewModel viewModel

    iconName: "info"
    title: "Orzola"
    text: "Version " + info.viewModel.Version

    Button {
        text: "OK"
        highlighted: true
        onClicked: info.viewModel.Close()

        FocusRing {
        }
    }
}
