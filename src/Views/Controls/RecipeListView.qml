import QtQuick
import QtQuick.Controls
import Orzola.ViewModels
import Orzola.Views

// The grid of recipe tiles of the home and search pages. The model is a recipe list's
// incrementally loading collection: the grid asks it for the next page at its end.
GridView {
    id: grid

    // Set by the page while a page of recipes is on its way; shown under the last row.
    property bool isBusy: false
    // The edge of one tile, from the list's item size.
    property real itemSize: 300

    // The screen's Zof action: the tiles then wear Zof buttons.
    property ZoffViewModel zoffViewModel: null
    // function (item) → the HTML of a dragged tile; none: tiles are not dragged.
    property var dragContent: null

    // The vertical direction of every change of the offset, as a ScrollChangedEventArgs.
    signal scrollChanged(var args)
    signal itemClicked(RecipeViewModel item)

    // Set once the first tiles are on screen: from then on one row past each edge is made
    // ahead for scrolling. The first frame with tiles waits only for the tiles it shows.
    property bool firstTilesShown: false

    cellWidth: itemSize
    cellHeight: itemSize
    cacheBuffer: firstTilesShown ? cellHeight : 0
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: true
    activeFocusOnTab: true
    reuseItems: true
    Accessible.name: "Recipes"

    // A phone scrolls without a bar.
    ScrollBar.vertical: ScrollBar {
        policy: DeviceFamily.IsMobile ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
    }

    ScrollDirectionTracker {
        id: tracker

        onScrollChanged: args => grid.scrollChanged(args)
    }

    onContentYChanged: tracker.ViewChanging(contentY - originY)

    // Told after the layout of the frame that made the tiles; the rows ahead wait for the next
    // turn of the event loop, so that they do not hold that frame back.
    Connections {
        target: grid.Window.window
        enabled: !grid.firstTilesShown && grid.count > 0

        function onAfterAnimating() {
            rowsAhead.start();
        }
    }

    Timer {
        id: rowsAhead

        interval: 0
        onTriggered: grid.firstTilesShown = true
    }

    // Enter opens the tile the keys have reached, as a click does.
    function activateCurrent() {
        if (currentItem)
            grid.itemClicked(currentItem.item)
    }

    Keys.onReturnPressed: activateCurrent()
    Keys.onEnterPressed: activateCurrent()

    delegate: RecipeTemplate {
        width: grid.cellWidth
        height: grid.cellHeight
        zoffViewModel: grid.zoffViewModel
        dragContent: grid.dragContent
        onClicked: grid.itemClicked(item)
    }

    footer: Item {
        width: grid.width
        height: grid.isBusy ? 72 : 0

        BusyIndicator {
            anchors.centerIn: parent
            running: grid.isBusy
            visible: running
            Accessible.name: "Loading more recipes"
        }
    }
}
