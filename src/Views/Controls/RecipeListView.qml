pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Orzola.ViewModels
import Orzola.Views

// The grid of recipe tiles of the home, search and My Zofs pages. The model is a recipe
// list's incrementally loading collection: the grid asks it for the next page at its end.
// The tiles sit in rows of a list, which reuses the rows scrolled past (a GridView makes a
// new tile for every recipe, and the garbage of those tiles held frames back).
// Its components are bound to the file, so that the compiler can read the file's ids from the
// rows and tiles; what stays interpreted is a let in a handler.
FocusScope {
    id: grid

    // Set by the page while a page of recipes is on its way; shown under the last row.
    property bool isBusy: false
    // The edge of one tile, from the list's item size.
    property real itemSize: 300
    property alias model: rows.model

    // The screen's Zof action: the tiles then wear Zof buttons.
    property ZoffViewModel zoffViewModel: null
    // function (item) → the HTML of a dragged tile; none: tiles are not dragged.
    property var dragContent: null

    // The recipes, all rows together.
    property alias count: rows.count
    // Tiles in a row; a page that knows its columns before the grid has its width sets them,
    // so that the rows are cut once, before the first is made.
    property int columns: Math.max(1, Math.floor(width / itemSize + 0.001))
    // The tile the keys have reached, kept while the grid is away from the keyboard; -1: none.
    property int currentIndex: 0
    // Whether the keys have chosen a tile since the grid took the keyboard. The keyboard is
    // also handed here on arrival or after a close, where a Space on a ringed tile would Zof
    // it: until an arrow key chooses one, the grid is ringed whole and Space and Return do
    // nothing.
    property bool tileChosen: false
    readonly property real cellWidth: itemSize
    readonly property real cellHeight: itemSize
    property alias cacheBuffer: list.cacheBuffer
    readonly property ListView view: list

    // The vertical direction of every change of the offset, as a ScrollChangedEventArgs.
    signal scrollChanged(var args)
    signal itemClicked(RecipeViewModel item)

    // True for a moment after the rows were reset (a refresh): tiles given other recipes keep
    // the pictures they show until the new ones are in.
    property bool keepsPictures: false

    Timer {
        id: keepingPictures

        interval: 250
        onTriggered: grid.keepsPictures = false
    }

    // Set once the first tiles are on screen: from then on one row past each edge is made
    // ahead for scrolling. The first frame with tiles waits only for the tiles it shows.
    property bool firstTilesShown: false

    // Set once the grid has had a size.
    property bool sized: false

    onWidthChanged: sized = sized || (width > 0 && height > 0)
    onHeightChanged: sized = sized || (width > 0 && height > 0)
    onActiveFocusChanged: {
        if (!activeFocus)
            tileChosen = false;
    }

    activeFocusOnTab: true
    Accessible.name: "Recipes"

    // The tile of a recipe, when its row is made.
    function itemAtIndex(index: int): Item {
        if (index < 0 || index >= count)
            return null;
        const row = list.itemAtIndex(Math.floor(index / rows.columns));
        // A row is a delegate of this file, so lint sees it as a plain Item, without tileAt.
        return row ? row.tileAt(index % rows.columns) : null; // qmllint disable type
    }

    function positionViewAtBeginning() {
        list.positionViewAtBeginning();
    }

    function positionViewAtEnd() {
        list.positionViewAtEnd();
    }

    // Moves the keys' tile by `step` recipes, when there is a recipe there; the first key
    // chooses the tile the grid holds, without moving. False: the key is left to the page.
    function moveCurrent(step: int): bool {
        if (!tileChosen) {
            if (count === 0)
                return false;
            currentIndex = Math.max(0, Math.min(currentIndex, count - 1));
            tileChosen = true;
            list.positionViewAtIndex(Math.floor(currentIndex / rows.columns), ListView.Contain);
            return true;
        }
        const from = Math.min(currentIndex, count - 1);
        const next = from < 0 ? 0 : from + step;
        if (next < 0 || next >= count)
            return false;
        currentIndex = next;
        list.positionViewAtIndex(Math.floor(next / rows.columns), ListView.Contain);
        return true;
    }

    // Enter opens the tile the keys have reached, as a click does; false: none is chosen.
    function activateCurrent(): bool {
        if (!tileChosen)
            return false;
        const tile = itemAtIndex(currentIndex) as RecipeTemplate;
        if (tile)
            grid.itemClicked(tile.item);
        return true;
    }

    // Space presses the Zof button of the tile the keys have reached, as a click does; false:
    // the tile has none or none is chosen.
    function zofCurrent(): bool {
        if (!tileChosen)
            return false;
        const tile = itemAtIndex(currentIndex) as RecipeTemplate;
        return tile ? tile.pressZof() : false;
    }

    TileRows {
        id: rows

        columns: grid.columns
        // Other recipes: the keys start again from the first.
        onModelReset: grid.currentIndex = Math.min(grid.currentIndex, 0)
        // A refresh hands the tiles their new recipes in the layout that follows: until then
        // each keeps the picture it shows.
        onModelAboutToBeReset: {
            grid.keepsPictures = true;
            keepingPictures.restart();
        }
        // A refresh: the rows keep their tiles, which keep their pictures until the new are in.
        onItemsReplaced: {
            grid.keepsPictures = true;
            keepingPictures.restart();
            grid.currentIndex = Math.min(grid.currentIndex, 0);
        }
    }

    ScrollDirectionTracker {
        id: tracker

        onScrollChanged: args => grid.scrollChanged(args)
    }

    ListView {
        id: list

        anchors.fill: parent
        focus: true
        // The keyboard lands here: assistive technology reads the grid's name.
        Accessible.role: Accessible.List
        Accessible.name: grid.Accessible.name
        Accessible.description: grid.zoffViewModel && grid.zoffViewModel.IsZoffVisible ? "Arrow keys move between the recipes, Enter opens one, Space Zofs it" : "Arrow keys move between the recipes, Enter opens one"
        // Rows are made once the grid has its size, not first for a size of nothing.
        model: grid.sized ? rows : null
        cacheBuffer: grid.firstTilesShown ? grid.cellHeight : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        reuseItems: true
        // The keys' tile is the grid's; a current row would be kept out of the pool.
        currentIndex: -1

        // A phone scrolls without a bar.
        ScrollBar.vertical: ScrollBar {
            policy: DeviceFamily.IsMobile ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
        }

        onContentYChanged: tracker.ViewChanging(contentY - originY)

        Keys.onLeftPressed: event => event.accepted = grid.moveCurrent(-1)
        Keys.onRightPressed: event => event.accepted = grid.moveCurrent(1)
        Keys.onUpPressed: event => event.accepted = grid.moveCurrent(-rows.columns)
        Keys.onDownPressed: event => event.accepted = grid.moveCurrent(rows.columns)
        Keys.onReturnPressed: event => event.accepted = grid.activateCurrent()
        Keys.onEnterPressed: event => event.accepted = grid.activateCurrent()
        Keys.onSpacePressed: event => event.accepted = grid.zofCurrent()

        delegate: Row {
            id: row

            required property int index
            required property var items

            function tileAt(slot: int): Item {
                return tiles.itemAt(slot);
            }

            height: grid.cellHeight

            ListView.onPooled: {
                for (let slot = 0; slot < tiles.count; ++slot)
                    tiles.itemAt(slot).pool();
            }
            ListView.onReused: {
                for (let slot = 0; slot < tiles.count; ++slot)
                    tiles.itemAt(slot).reuse();
                rows.RowShown(index);
            }
            Component.onCompleted: rows.RowShown(index)

            Repeater {
                id: tiles

                model: rows.columns

                RecipeTemplate {
                    required property int index

                    // The row is gone first when the page is torn down and the columns change
                    // on the way.
                    readonly property int recipeIndex: row ? row.index * rows.columns + index : -1

                    item: row.items[index] ?? null
                    visible: item !== null
                    width: grid.cellWidth
                    height: grid.cellHeight
                    isCurrent: grid.tileChosen && grid.currentIndex === recipeIndex && grid.activeFocus
                    keepsPicture: grid.keepsPictures
                    zoffViewModel: grid.zoffViewModel
                    dragContent: grid.dragContent
                    onClicked: grid.itemClicked(item)
                }
            }
        }

        // Room under the last row for the indicator of the next page. Not a footer: Qt 6.4 makes
        // no footer from a file whose components are bound.
        bottomMargin: grid.isBusy ? 72 : 0

        // In the list's content, under the last row.
        BusyIndicator {
            objectName: "moreRecipesIndicator"
            parent: list.contentItem
            x: (list.width - width) / 2
            y: list.originY + list.contentHeight + (72 - height) / 2
            running: grid.isBusy
            visible: running
            Accessible.name: "Loading more recipes"
        }
    }

    // The grid's ring while it has the keyboard and no tile is chosen. On the list, which holds
    // the focus, and outside its content, so that it does not scroll.
    FocusRing {
        parent: list
        shown: list.activeFocus && !grid.tileChosen
    }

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
}
