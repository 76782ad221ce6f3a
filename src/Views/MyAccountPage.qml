import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Orzola.ViewModels
import Orzola.Mvvm
import Orzola.Views

// Who is signed in, the ways in and out, the unit system and the pictures-only switch.
SettingsScaffold {
    id: page

    required property MyAccountViewModel viewModel

    heading: "My Account"
    // The unit system already chosen: pressed again, it stays chosen.
    Frame.initialFocus: imperial.checked ? imperial : metric.checked ? metric : null
    subtitle: page.viewModel.IsUserLoggedIn ? "You are signed in to Orzola." : "Sign in to keep your Zofs and tastes on every device."

    SettingsSection {
        objectName: "profileSection"
        visible: page.viewModel.IsUserLoggedIn

        RowLayout {
            spacing: Theme.spacingLarge
            Layout.fillWidth: true
            Layout.margins: Theme.spacingLarge

            FilledPicture {
                id: avatar

                objectName: "profileImage"
                address: page.viewModel.ProfileImage
                // Twice its size, for screens of two pixels to the point.
                readSize: Qt.size(144, 144)
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                Accessible.name: "Profile picture"
                // A picture that cannot be loaded gives way to the chef.
                onStatusChanged: if (status === Image.Error)
                    source = Theme.assets + "avatar-chef.svg"

                // Rounds the picture: the corners outside its circle take the card's colour.
                Shape {
                    anchors.fill: parent
                    layer.enabled: true
                    layer.samples: 4

                    ShapePath {
                        fillColor: Theme.surface
                        strokeColor: "transparent"
                        fillRule: ShapePath.OddEvenFill
                        startX: 0
                        startY: 0

                        PathLine {
                            x: avatar.width
                            y: 0
                        }
                        PathLine {
                            x: avatar.width
                            y: avatar.height
                        }
                        PathLine {
                            x: 0
                            y: avatar.height
                        }
                        PathLine {
                            x: 0
                            y: 0
                        }
                        PathMove {
                            x: avatar.width
                            y: avatar.height / 2
                        }
                        PathArc {
                            x: 0
                            y: avatar.height / 2
                            radiusX: avatar.width / 2
                            radiusY: avatar.height / 2
                        }
                        PathArc {
                            x: avatar.width
                            y: avatar.height / 2
                            radiusX: avatar.width / 2
                            radiusY: avatar.height / 2
                        }
                    }
                }
            }

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    objectName: "userName"
                    text: page.viewModel.UserName
                    color: Theme.foreground
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                RowLayout {
                    spacing: Theme.spacingSmall
                    visible: accountKind.text.length > 0
                    Layout.fillWidth: true

                    Icon {
                        name: page.viewModel.IsEmail ? "email" : "account_circle"
                        size: Theme.fontSubtitle
                        color: Theme.secondaryForeground
                    }

                    Label {
                        id: accountKind

                        text: page.viewModel.IsGoogle ? "Google account" : page.viewModel.IsFacebook ? "Facebook account" : page.viewModel.IsEmail ? "Orzola account (e-mail)" : ""
                        color: Theme.secondaryForeground
                        font.pixelSize: Theme.fontBody
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }

        Rectangle {
            color: Theme.divider
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }

        SettingsEntry {
            objectName: "signOut"
            text: "Sign out"
            description: "Your Zofs and preferences stay with your account"
            iconName: "logout"
            leadsOn: false
            Frame.writes: true
            onClicked: page.viewModel.Logout()
        }
    }

    SettingsSection {
        objectName: "signInSection"
        visible: !page.viewModel.IsUserLoggedIn

        ColumnLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true
            Layout.margins: Theme.spacingLarge

            LoginOAuth {
                viewModel: page.viewModel.LoginOAuthViewModel
                Layout.fillWidth: true
            }

            Button {
                objectName: "signInWithEmail"
                text: "Sign in with e-mail"
                flat: true
                Layout.fillWidth: true
                Accessible.name: text
                onClicked: page.viewModel.ShowLoginWithEmail()

                FocusRing {
                }
            }
        }
    }

    SettingsSection {
        ColumnLayout {
            spacing: Theme.spacingSmall
            Layout.fillWidth: true
            Layout.margins: Theme.spacingLarge

            Label {
                id: measureTxt

                objectName: "measureTxt"
                text: "Ingredient quantities"
                color: Theme.foreground
                font.pixelSize: Theme.fontSubtitle
                Layout.fillWidth: true
            }

            Label {
                text: "Recipes you open from now on show their quantities in this system."
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            // One-time: the choices keep their own state after the page has loaded.
            Flow {
                id: measurePnl

                objectName: "measurePnl"
                // The choices' own padding keeps them apart.
                spacing: 0
                Layout.fillWidth: true

                RadioButton {
                    id: imperial

                    objectName: "imperial"
                    text: "Imperial (cups, ounces)"
                    Component.onCompleted: checked = page.viewModel.IsMeasurementImperial
                    onToggled: if (checked)
                        page.viewModel.ChangeMeasurement(Enumerations.Imperial)

                    FocusRing {
                    }
                }

                RadioButton {
                    id: metric

                    objectName: "metric"
                    text: "Metric (grams, millilitres)"
                    Component.onCompleted: checked = page.viewModel.IsMeasurementMetric
                    onToggled: if (checked)
                        page.viewModel.ChangeMeasurement(Enumerations.Metric)

                    FocusRing {
                    }
                }
            }
        }

        Rectangle {
            color: Theme.divider
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }

        RowLayout {
            spacing: Theme.spacingLarge
            Layout.fillWidth: true
            Layout.margins: Theme.spacingLarge

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true

                Label {
                    id: onlyImageTxt

                    objectName: "onlyImageTxt"
                    text: "Only recipes with pictures"
                    color: Theme.foreground
                    font.pixelSize: Theme.fontSubtitle
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }

                Label {
                    text: "Searches, the home feed and your Zofs leave out recipes without one."
                    color: Theme.secondaryForeground
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            Switch {
                id: onlyImageTog

                objectName: "onlyImageTog"
                Accessible.name: onlyImageTxt.text
                Component.onCompleted: checked = page.viewModel.RecipesWithImages
                onToggled: page.viewModel.ChangeRecipesWithImages(checked)

                FocusRing {
                }
            }
        }
    }
}
