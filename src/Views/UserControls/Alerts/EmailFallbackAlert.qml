import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Told when the desktop has no mail program to open a new e-mail: the message can be copied instead.
AlertCard {
    id: alert

    required property EmailFallbackAlertViewModel viewModel

    iconName: "email"
    title: "No e-mail program"
    text: alert.viewModel.HasAddress ? "This desktop has no e-mail program set up, so Orzola cannot open the e-mail. Copy the address (" + alert.viewModel.Address + ") and the text, and send them your own way." : "This desktop has no e-mail program set up, so Orzola cannot open the e-mail. Copy the text and send it your own way."

    options: [
        ShareOption {
            text: "Copy the address"
            iconName: "mail"
            visible: alert.viewModel.HasAddress
            onClicked: alert.viewModel.CopyAddress()
        },
        ShareOption {
            text: "Copy the text"
            iconName: "content_copy"
            onClicked: alert.viewModel.CopyText()
        }
    ]

    Button {
        text: "Close"
        highlighted: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }
}
