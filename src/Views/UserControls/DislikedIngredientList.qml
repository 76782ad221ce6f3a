pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Mvvm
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

    // A list view places its own rows: a layout kept hidden by a cached page misses a refill.
    ListView {
        id: entries

        model: list.model
        interactive: false
        visible: count > 0
        implicitHeight: contentHeight
        Layout.fillWidth: true
        Layout.preferredHeight: contentHeight

        delegate: Control {
            id: row

            required property DislikedIngredientViewModel item
            required property int index

            // A refill drops the old entries before their rows go.
            readonly property string name: item ? item.Name : ""

            width: ListView.view.width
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
                    text: row.name
                    color: Theme.foreground
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                IconButton {
                    objectName: "deleteIngredient"
                    Frame.writes: true
                    Accessible.name: "Remove " + row.name
                    onClicked: if (row.item)
                        list.deleteRequested(row.item)

                    iconName: "close"
                    iconColor: Theme.secondaryForeground
                    iconSize: 20
                }
            }

            // A line between two entries, inside the card's edges.
            background: Item {
                Rectangle {
                    visible: row.index > 0
                    color: Theme.divider
                    height: 1
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: Theme.spacingLarge
                    anchors.rightMargin: Theme.spacingLarge
                }
            }
        }
    }
}
