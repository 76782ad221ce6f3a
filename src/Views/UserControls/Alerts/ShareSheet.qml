import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// Where a screen's shared content goes: the clipboard, as HTML, text or link, or an e-mail.
AlertCard {
    id: sheet

    required property ShareSheetViewModel viewModel

    iconName: "share"
    title: "Share"
    text: sheet.viewModel.Title

    options: [
        ShareOption {
            text: "Copy as formatted text"
            iconName: "content_paste"
            onClicked: sheet.viewModel.CopyAsHtml()
        },
        ShareOption {
            text: "Copy as plain text"
            iconName: "content_copy"
            onClicked: sheet.viewModel.CopyAsText()
        },
        ShareOption {
            text: "Copy link"
            iconName: "link"
            enabled: sheet.viewModel.HasLink
            onClicked: sheet.viewModel.CopyLink()
        },
        ShareOption {
            text: "Send by e-mail"
            iconName: "email"
            onClicked: sheet.viewModel.SendByEmail()
        }
    ]

    Button {
        text: "Cancel"
        flat: true
        onClicked: sheet.viewModel.Close()

        FocusRing {
        }
    }
}
