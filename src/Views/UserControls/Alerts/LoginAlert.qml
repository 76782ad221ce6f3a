import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// Asks the user to sign in first, when a feature needs an account.
Pane {
    id: alert

    required property LoginAlertViewModel viewModel

    implicitWidth: 440
    padding: Theme.spacingExtraLarge
    background: Rectangle {
        color: Theme.surface
        radius: 3 * Theme.cornerRadius
    }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: alert.viewModel.LoginAlertTitle1 + " " + alert.viewModel.LoginAlertTitle2

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Theme.spacingLarge

        AlertHeader {
            picture: Theme.assets + "tour-zof.svg"
            overline: alert.viewModel.LoginAlertTitle1
            title: alert.viewModel.LoginAlertTitle2
            titleSize: Theme.fontHeader
            Layout.fillWidth: true
        }

        Label {
            text: alert.viewModel.LoginAlertDescription
            color: Theme.secondaryForeground
            font.pixelSize: Theme.fontBody
            lineHeight: 1.2
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }

        LoginOAuth {
            viewModel: alert.viewModel.LoginOAuthViewModel
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing
        }

        Button {
            text: "Sign in with e-mail"
            flat: true
            Layout.fillWidth: true
            Material.foreground: Theme.accent
            onClicked: alert.viewModel.ShowLoginWithEmail()

            FocusRing {
            }
        }

        Button {
            objectName: "NotNow"
            text: "Not now"
            flat: true
            Layout.alignment: Qt.AlignRight
            onClicked: alert.viewModel.Close()

            FocusRing {
            }
        }
    }
}
