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

    RecipeListView {
        id: grid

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

    // Run once as a desktop and once with ORZOLA_DEVICE_FAMILY=Mobile.
    function test_aPhoneScrollsWithoutABar() {
        compare(grid.ScrollBar.vertical.policy, Feed.phone ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded);
    }

    function tilesMade(view) {
        let tiles = 0;
        for (let i = 0; i < view.contentItem.children.length; ++i) {
            if (view.contentItem.children[i].item !== undefined)
                ++tiles;
        }
        return tiles;
    }

    // Runs after the feed has loaded (test functions run by name).
    function test_tilesPastTheViewAreMadeOnceTilesAreShown() {
        const buffered = createTemporaryObject(bufferedGrid, test, {model: Feed.list.Recipes});
        compare(buffered.cacheBuffer, 0);
        // The grid makes the row under its edge with the rows in view.
        compare(tilesMade(buffered), 4, "the first frame waits only for the tiles in view");
        tryCompare(buffered, "cacheBuffer", 200);
        tryVerify(() => tilesMade(buffered) === 6, 5000, "the next row is made after it");
    }
}
