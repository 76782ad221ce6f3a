import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Views
import RecipeGridTest

TestCase {
    id: test

    name: "RecipeGrid"
    when: windowShown
    width: 400
    height: 300

    // Keys the grid leaves to its page.
    Item {
        id: keysPastTheGrid

        property int count: 0

        Keys.onPressed: ++count
    }

    RecipeListView {
        id: grid

        parent: keysPastTheGrid

        width: 400
        // One row of two tiles in view; a page of eight fills four.
        height: 200
        itemSize: 200
        cacheBuffer: 0
        model: Feed.list.Recipes
    }

    Component {
        id: bufferedGrid

        // Three quarters of a row in view.
        RecipeListView {
            width: 400
            height: 150
            itemSize: 200
        }
    }

    SignalSpy {
        id: itemClicked

        target: grid
        signalName: "itemClicked"
    }

    SignalSpy {
        id: scrolled

        target: grid
        signalName: "scrollChanged"
    }

    function test_theNextPageLoadsAtTheEnd() {
        compare(grid.count, 0);
        Feed.load();
        tryCompare(grid, "count", 8, 10000);
        compare(Feed.requestedStarts, [0]);

        // The sample home feed holds twelve recipes: four more, then an empty page.
        grid.positionViewAtEnd();
        tryCompare(grid, "count", 12, 10000);
        grid.positionViewAtEnd();
        tryCompare(Feed, "requestedStarts", [0, 8, 16], 10000);
        wait(0);
        compare(grid.count, 12);
        compare(Feed.requestedStarts, [0, 8, 16], "no page after the empty one");
        verify(scrolled.count > 0);
        compare(scrolled.signalArguments[0][0].ScrollDirection, ScrollDirection.Down);
        grid.positionViewAtBeginning();
        compare(scrolled.signalArguments[scrolled.count - 1][0].ScrollDirection, ScrollDirection.Up);
    }

    // Runs after the feed has loaded: six rows of two.
    function test_theNextPagesIndicatorSitsUnderTheLastRow() {
        compare(grid.count, 12);
        const indicator = findChild(grid, "moreRecipesIndicator");
        verify(indicator, "made with the grid");
        verify(!indicator.running, "still while no page is on its way");
        grid.isBusy = true;
        verify(indicator.running, "turning while a page is on its way");
        // As far as a flick goes.
        const list = grid.view;
        list.contentY = list.originY + list.contentHeight + list.bottomMargin - list.height;
        verify(indicator.y >= 6 * 200, "under the last row");
        const shown = indicator.mapToItem(grid, 0, 0);
        verify(shown.y >= 0 && shown.y + indicator.height <= grid.height, "scrolled into view");
        grid.isBusy = false;
        verify(!indicator.running, "still once the page is in");
        grid.positionViewAtBeginning();
    }

    // Run once as a desktop and once with ORZOLA_DEVICE_FAMILY=Mobile.
    function test_aPhoneScrollsWithoutABar() {
        compare(grid.view.ScrollBar.vertical.policy, Feed.phone ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded);
    }

    function tilesMade(grid) {
        let tiles = 0;
        const rows = grid.view.contentItem.children;
        for (let i = 0; i < rows.length; ++i) {
            for (let j = 0; rows[i].items !== undefined && j < rows[i].children.length; ++j) {
                if (rows[i].children[j].item)
                    ++tiles;
            }
        }
        return tiles;
    }

    // Runs after the feed has loaded (test functions run by name).
    function test_tilesPastTheViewAreMadeOnceTilesAreShown() {
        const buffered = createTemporaryObject(bufferedGrid, test, {
                "model": Feed.list.Recipes
            });
        compare(buffered.cacheBuffer, 0);
        compare(tilesMade(buffered), 2, "the first frame waits only for the tiles in view");
        tryCompare(buffered, "cacheBuffer", 200);
        tryVerify(() => tilesMade(buffered) === 4, 5000, "the next row is made after it");
    }

    // Runs after the feed has loaded: twelve recipes in rows of two, one row in view. The
    // rows scrolled past come back for the rows ahead.
    function test_tilesFollowTheArrowKeys() {
        const tilesSeen = new Set();
        compare(grid.count, 12);
        grid.forceActiveFocus();
        grid.currentIndex = 0;
        // The first key chooses the tile the grid holds; the next ones move.
        const moves = [[Qt.Key_Right, 0], [Qt.Key_Right, 1], [Qt.Key_Right, 2], [Qt.Key_Down, 4], [Qt.Key_Left, 3], [Qt.Key_Up, 1], [Qt.Key_Up, 1], [Qt.Key_Down, 3], [Qt.Key_Down, 5], [Qt.Key_Down, 7], [Qt.Key_Down, 9], [Qt.Key_Down, 11], [Qt.Key_Down, 11], [Qt.Key_Right, 11]];
        for (const [key, index] of moves) {
            keyClick(key);
            compare(grid.currentIndex, index, "after key " + key);
            const tile = grid.itemAtIndex(index);
            verify(tile, "the tile of " + index + " is made");
            verify(tile.isCurrent, "it wears the ring");
            tilesSeen.add(tile);
            const top = tile.mapToItem(grid, 0, 0).y;
            verify(top >= 0 && top + grid.cellHeight <= grid.height, "it is in view");
        }
        verify(tilesSeen.size < 8, tilesSeen.size + " tiles for 8 recipes");

        // Past the last row the key is the page's.
        const pageKeys = keysPastTheGrid.count;
        keyClick(Qt.Key_Down);
        compare(keysPastTheGrid.count, pageKeys + 1);
        compare(grid.currentIndex, 11);
        const opened = itemClicked.count;
        keyClick(Qt.Key_Return);
        compare(itemClicked.count, opened + 1);
        compare(itemClicked.signalArguments[opened][0], grid.itemAtIndex(11).item);
        verify(grid.itemAtIndex(11).item);
    }
}
