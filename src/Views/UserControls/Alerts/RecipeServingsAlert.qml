pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.ViewModels
import Orzola.Views

// The number of servings to scale the ingredients to; a choice closes the alert.
AlertCard {
    id: alert

    required property RecipeServingsAlertViewModel viewModel

    iconName: "restaurant"
    title: "Servings"
    text: "How many are you cooking for?"

    options: [
        AlternatingRowListView {
            id: numberOfServingsList

            objectName: "NumberOfServingsList"
            model: alert.viewModel.Items
            currentIndex: alert.viewModel.SelectedIndex
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            activeFocusOnTab: true
            alternatingRowBackground: Theme.accentRowTint
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 5.5 * 48)
            ScrollBar.vertical: ScrollBar {
            }
            Accessible.name: "Servings"
            // ↑ and ↓ move the current row; Return and Space choose it.
            Keys.onReturnPressed: choose()
            Keys.onEnterPressed: choose()
            Keys.onSpacePressed: choose()

            function choose() {
                // Interpreted: the rows are maps.
                const row = alert.viewModel.Items[currentIndex];
                if (row)
                    alert.viewModel.SelectedNumber = row.Number;
            }

            delegate: ItemDelegate {
                id: row

                required property var modelData
                required property int index
                // Interpreted: the rows are maps.
                readonly property bool selected: modelData.Number === alert.viewModel.SelectedNumber

                width: ListView.view.width
                height: 48
                leftPadding: 2 * Theme.spacingLarge
                rightPadding: 2 * Theme.spacingLarge
                text: modelData.Text
                background: Rectangle {
                    color: row.selected ? Theme.accentSelectedTint : ((row.ListView.view as AlternatingRowListView).rowBackgroundAt(row.index) ?? "transparent")
                }
                contentItem: RowLayout {
                    spacing: Theme.spacingLarge

                    Label {
                        text: row.text
                        color: row.selected ? Theme.accent : Theme.foreground
                        font.pixelSize: Theme.fontSubtitle
                        font.bold: row.selected
                        Layout.fillWidth: true
                    }

                    Icon {
                        name: "check"
                        color: Theme.accent
                        visible: row.selected
                    }
                }
                onClicked: alert.viewModel.SelectedNumber = modelData.Number

                // The keyboard's current row, which ↑ and ↓ move.
                FocusRing {
                    shown: row.ListView.view.activeFocus && row.ListView.isCurrentItem
                }
            }

            // Opened with the current number in view.
            Component.onCompleted: positionViewAtIndex(alert.viewModel.SelectedIndex, ListView.Center)
        }
    ]

    Button {
        text: "Cancel"
        flat: true
        onClicked: alert.viewModel.Close()

        FocusRing {
        }
    }
}
