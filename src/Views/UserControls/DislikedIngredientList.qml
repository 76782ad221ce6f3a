import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The user's disliked ingredients, each with its remove button, or a sentence when there are none.
ColumnLayout {
    id: list

    // A collection of DislikedIngredientViewModel.
    property var model
    property string emptyText: "No ingredients to avoid yet."

    signal deleteRequested(DislikedIngredientViewModel ingredient)

    spacing: 0

    Label {
        objectName: "emptyIngredients"
        visible: entries.count === 0
        text: list.emptyText
        color: Theme.secondaryForeground
        font.pixelSize: Theme.fontBody
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.margins: Theme.spacingLarge
    }

    Repeater {
        id: entries

        model: list.model

        delegate: Control {
            id: row

            required property DislikedIngredientViewModel item
            required property int index

            Layout.fillWidth: true
            leftPadding: Theme.spacingLarge
            rightPadding: Theme.spacing
            topPadding: Theme.spacingSmall
            bottomPadding: Theme.spacingSmall

            contentItem: RowLayout {
                spacing: Theme.spacing

                Icon {
                    name: "block"
                    size: 20
                    color: Theme.accent
                }

                Label {
                    text: row.item.Name
                    color: Theme.foreground
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                ToolButton {
                    objectName: "deleteIngredient"
                    Accessible.name: "Remove " + row.item.Name
                    onClicked: list.deleteRequested(row.item)
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()

                    contentItem: Icon {
                        name: "close"
                        size: 20
                        color: Theme.secondaryForeground
                    }
                }
            }

            background: Rectangle {
                color: row.index % 2 ? Theme.pageBackground : Theme.surface
            }
        }
    }
}
