pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.ViewModels
import Orzola.Views

// The user's collections of saved recipes as tiles: a preview picture, the name and the count.
Item {
    id: page

    required property MyZofsCategoryViewModel viewModel
    Frame.title: "My Zofs"
    Frame.onReloadRequested: page.viewModel.Reload()
    Frame.initialFocus: grid

    readonly property bool narrow: width < Theme.narrowBelow
    readonly property int margin: narrow ? Theme.spacingLarge : Theme.spacingExtraLarge

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    ColumnLayout {
        id: heading

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: page.margin
        spacing: Theme.spacingSmall

        Label {
            text: "My Zofs"
            color: Theme.foreground
            font.pixelSize: Theme.fontHeader
            font.bold: true
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Label {
            text: "Your saved recipes, collection by collection."
            color: Theme.secondaryForeground
            font.pixelSize: Theme.fontBody
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    GridView {
        id: grid

        objectName: "collectionGrid"
        readonly property int columns: Math.max(width >= 320 ? 2 : 1, Math.floor(width / 240))

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: page.margin - Theme.spacing
        anchors.rightMargin: page.margin - Theme.spacing
        anchors.topMargin: Theme.spacingLarge - Theme.spacing
        visible: !page.viewModel.IsEmpty
        model: page.viewModel.Collections
        cellWidth: Math.floor(width / columns)
        cellHeight: cellWidth + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        activeFocusOnTab: true
        currentIndex: -1
        Accessible.name: "Collections"

        ScrollBar.vertical: ScrollBar {
            policy: DeviceFamily.IsMobile ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
        }

        // The keys start at the first collection.
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0)
            currentIndex = 0
        // Or once they have come, when it had the keyboard before.
        onCountChanged: if (activeFocus && currentIndex < 0 && count > 0)
            currentIndex = 0
        Keys.onPressed: event => {
            const opens = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space;
            if (opens && currentItem) {
                event.accepted = true;
                if (!event.isAutoRepeat) {
                    page.viewModel.CategoryItemClick(currentItem.item);
                }
            }
        }

        delegate: ItemDelegate {
            id: tile

            required property CollectionViewModel item
            required property int index

            width: grid.cellWidth
            height: grid.cellHeight
            padding: Theme.spacing
            highlighted: GridView.view.activeFocus && GridView.isCurrentItem
            Accessible.name: item ? item.Name + ", " + item.RecipeCount + (item.RecipeCount === 1 ? " recipe" : " recipes") : ""
            onClicked: page.viewModel.CategoryItemClick(item)

            background: Item {
            }

            contentItem: Rectangle {
                color: Theme.surface
                radius: Theme.cornerRadius
                border.width: 1
                border.color: Theme.divider
                clip: true

                FocusRing {
                    shown: tile.highlighted
                    radius: Theme.cornerRadius
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 1
                    height: parent.width - 2
                    color: Theme.selectedBackground

                    FilledPicture {
                        objectName: "collectionImage"
                        anchors.fill: parent
                        address: tile.item ? tile.item.Image : ""
                        Accessible.ignored: true

                        // Over its picture, but only until the picture is there.
                        Icon {
                            anchors.centerIn: parent
                            visible: (parent as Image).status !== Image.Ready
                            name: "restaurant"
                            size: 40
                            color: Theme.accent
                            opacity: 0.6
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: Theme.shade
                        opacity: tile.hovered || tile.pressed ? 0.12 : 0
                    }
                }

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    // Under the picture area (1 + its width - 2).
                    anchors.top: parent.top
                    anchors.topMargin: parent.width - 1
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: Theme.spacingLarge - Theme.spacingSmall
                    anchors.rightMargin: Theme.spacingLarge - Theme.spacingSmall
                    spacing: 0

                    Item {
                        Layout.fillHeight: true
                    }

                    Label {
                        text: tile.item ? tile.item.Name : ""
                        color: Theme.foreground
                        font.pixelSize: Theme.fontSubtitle
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    Label {
                        text: tile.item ? tile.item.RecipeCount + (tile.item.RecipeCount === 1 ? " recipe" : " recipes") : ""
                        color: Theme.secondaryForeground
                        font.pixelSize: Theme.fontSmall
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: grid
        running: page.viewModel.IsLoadingCollections && grid.count === 0
        visible: running
        Accessible.name: "Loading your collections"
    }

    EmptyState {
        objectName: "emptyState"
        anchors.centerIn: grid
        width: Math.min(page.width - 2 * page.margin, 420)
        visible: page.viewModel.IsEmpty
        icon: "favorite_border"
        title: "No Zofs yet"
        text: "Tap the heart on any recipe you like and it lands here, ready for your next meal."
    }
}
