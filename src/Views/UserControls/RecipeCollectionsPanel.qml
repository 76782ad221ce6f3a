pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The collections panel of the recipe screen: the user's collections, those holding the recipe
// ticked. It slides in from the right while open.
Pane {
    id: panel

    required property RecipeDetailViewModel viewModel
    required property CollectionSelection selection
    readonly property RecipeViewModel recipe: viewModel.Recipe
    property bool open: false
    property int slideDuration: 250
    // How much of the panel is in view, 0 to 1: only opening and closing slide it, not a
    // change of its width (the page's first layout gives it one while it is closed).
    property real shownShare: open ? 1 : 0

    visible: open || slideOut.running
    // Closed, it takes no keys while it slides out: the keyboard goes back to its opener.
    enabled: open
    // Opened, it lies over its opener: the keyboard comes along, to the list whose rows change
    // one collection each (or to the close button while there are none), never to the header,
    // whose press un-saves the recipe.
    onOpenChanged: {
        if (open)
            if (categoryList.count > 0)
                categoryList.forceActiveFocus();
            else
                closeButton.forceActiveFocus();
    }
    padding: 0
    z: 2
    Material.elevation: 6
    background: Rectangle {
        color: Theme.surface
        border.color: Theme.divider
    }
    Behavior on shownShare  {
        NumberAnimation {
            id: slideOut

            duration: panel.slideDuration
            easing: ExponentialEase.easeInOut
        }
    }

    transform: Translate {
        id: categorySlide

        x: (1 - panel.shownShare) * panel.width
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ItemDelegate {
            id: collectionHeader

            objectName: "collectionHeader"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            Frame.writes: true
            // Tab and Shift+Tab stay within the open panel: what it covers is out of sight.
            KeyNavigation.backtab: categoryList
            Accessible.name: panel.recipe && panel.recipe.IsZoffed ? "Zofed" : "Zof"
            onClicked: panel.viewModel.CollectionHeaderClick()

            FocusRing {
            }

            contentItem: RowLayout {
                spacing: Theme.spacing

                Icon {
                    name: panel.recipe && panel.recipe.IsZoffed ? "favorite" : "favorite_border"
                    color: Theme.accent
                }

                Label {
                    text: "My Zofs"
                    color: Theme.foreground
                    font.pixelSize: Theme.fontSubtitle
                    font.bold: true
                    Layout.fillWidth: true
                }

                IconButton {
                    id: closeButton

                    Accessible.name: "Close"
                    onClicked: panel.viewModel.CategorizeRecipe()
                    iconName: "close"
                }
            }
        }

        Rectangle {
            color: Theme.divider
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }

        ListView {
            id: categoryList

            objectName: "categoryList"
            model: panel.viewModel.Collections
            clip: true
            keyNavigationEnabled: true
            activeFocusOnTab: true
            KeyNavigation.tab: collectionHeader
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: ScrollBar {
            }

            // The rows take no focus: the arrows walk them, Return or Space (un)ticks the
            // row walked to as a click does.
            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space) {
                    return;
                }
                event.accepted = true;
                if (!event.isAutoRepeat && currentItem) {
                    (currentItem as ItemDelegate).clicked();
                }
            }

            delegate: ItemDelegate {
                id: collectionRow

                required property CollectionViewModel item

                // Lint 6.4 knows no JavaScript array method on a QStringList; the engine does.
                readonly property bool selected: panel.selection.selectedUrlNames.indexOf(item.UrlName) >= 0 // qmllint disable type

                width: ListView.view.width
                highlighted: selected
                Accessible.name: item.Name
                Accessible.checkable: true
                Accessible.checked: selected
                onClicked: {
                    // Not while the last tap on it is still being written: the box would turn
                    // against what was sent.
                    if (!panel.viewModel.CanChangeCollection(item)) {
                        return;
                    }
                    panel.selection.toggle(item.UrlName);
                    panel.viewModel.CollectionItemClick(item);
                }

                FocusRing {
                    shown: collectionRow.ListView.isCurrentItem && collectionRow.ListView.view.activeFocus
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing

                    Icon {
                        name: collectionRow.selected ? "check_box" : "check_box_outline_blank"
                        color: collectionRow.selected ? Theme.accent : Theme.secondaryForeground
                    }

                    Label {
                        text: collectionRow.item.Name
                        color: Theme.foreground
                        font.pixelSize: Theme.fontBody
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    Label {
                        text: collectionRow.item.RecipeCount
                        color: Theme.secondaryForeground
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }
        }
    }
}
