import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// One recipe tile: the picture, the name over a shade, the source and the Zof count.
ItemDelegate {
    id: tile

    required property RecipeViewModel item

    padding: Theme.spacingSmall
    Accessible.name: item ? item.Name : ""

    contentItem: Rectangle {
        color: Theme.surface
        radius: Theme.cornerRadius
        clip: true

        Image {
            id: picture

            objectName: "recipeImage"
            anchors.fill: parent
            source: tile.item ? tile.item.ImagePath : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            // Images are asked for at the tile's size; no larger decode is needed.
            sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
            Accessible.ignored: true
        }

        // Until the picture has arrived, or when it cannot be had, ours stands in.
        Image {
            anchors.fill: parent
            visible: picture.status !== Image.Ready
            source: Theme.assets + "recipe-placeholder.svg"
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
            Accessible.ignored: true
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.max(parent.height * 0.55, text.implicitHeight + 2 * Theme.spacingLarge)
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.5) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.86) }
            }
        }

        ColumnLayout {
            id: text

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacingLarge
            spacing: Theme.spacingSmall

            Label {
                text: tile.item ? tile.item.Name : ""
                color: "#FFFFFF"
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            RowLayout {
                spacing: Theme.spacing
                Layout.fillWidth: true

                Label {
                    text: tile.item ? tile.item.SourceName : ""
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.pixelSize: Theme.fontSmall
                    font.letterSpacing: 0.6
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                Icon {
                    name: tile.item && tile.item.IsZoffed ? "favorite" : "favorite_border"
                    color: tile.item && tile.item.IsZoffed ? Theme.accent : "#FFFFFF"
                    size: 18
                }

                Label {
                    text: tile.item ? ReadableLargeNumberConverter.Convert(tile.item.NumberOfZofs) : ""
                    color: "#FFFFFF"
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                    Accessible.name: (tile.item ? tile.item.NumberOfZofs : 0) + " Zofs"
                }
            }
        }
    }
}
