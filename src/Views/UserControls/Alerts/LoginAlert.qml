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

        RowLayout {
            spacing: Theme.spacingLarge
            Layout.fillWidth: true

            Image {
                source: Theme.assets + "tour-zof.svg"
                sourceSize.width: 72
                sourceSize.height: 72
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                Layout.alignment: Qt.AlignTop
                Accessible.ignored: true
            }

            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true

                Label {
                    text: alert.viewModel.LoginAlertTitle1
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSubtitle
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }

                Label {
                    text: alert.viewModel.LoginAlertTitle2
                    color: Theme.foreground
                    font.pixelSize: Theme.fontHeader
                    font.bold: true
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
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
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()

            InsetFocusRing {
            }
        }

        Button {
            objectName: "NotNow"
            text: "Not now"
            flat: true
            Layout.alignment: Qt.AlignRight
            onClicked: alert.viewModel.Close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()

            InsetFocusRing {
            }
        }
    }
}
