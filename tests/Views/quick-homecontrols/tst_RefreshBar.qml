import QtQuick
import QtTest
import Orzola.Views

TestCase {
    id: test

    name: "RefreshBar"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: barComponent

        RefreshBar {
            width: 400
            height: 40
            text: "Last personalized a few seconds ago"
        }
    }

    SignalSpy {
        id: refreshes

        signalName: "refreshed"
    }

    function makeBar() {
        const bar = createTemporaryObject(barComponent, test);
        verify(bar);
        refreshes.clear();
        refreshes.target = bar;
        return bar;
    }

    function show(bar) {
        bar.isVisible = true;
        tryCompare(bar, "sliding", false, 5000);
        compare(bar.offset, 0);
    }

    function test_aHiddenBarIsCollapsedBehindItsTopEdge() {
        const bar = makeBar();
        verify(!bar.visible);
        compare(bar.offset, -40);
    }

    function test_showingIsVisibleAtOnceAndSlidesDown() {
        const bar = makeBar();
        const started = Date.now();
        bar.isVisible = true;
        verify(bar.visible);
        verify(bar.sliding);
        tryCompare(bar, "sliding", false, 5000);
        compare(bar.offset, 0);
        verify(Date.now() - started >= 600, "the slide takes its 650 ms");
    }

    function test_hidingSlidesUpAndCollapsesAtTheEnd() {
        const bar = makeBar();
        show(bar);
        bar.isVisible = false;
        verify(bar.sliding);
        verify(bar.visible);
        tryCompare(bar, "sliding", false, 5000);
        compare(bar.offset, -40);
        verify(!bar.visible);
    }

    function test_aChangeDuringASlideStartsFromWhereTheBarIs() {
        const bar = makeBar();
        show(bar);
        bar.isVisible = false;
        tryVerify(() => bar.offset < -5 && bar.offset > -35, 5000);
        bar.isVisible = true;
        verify(bar.sliding);
        verify(bar.offset < 0 && bar.offset > -40, "no jump back to the end");
        tryCompare(bar, "sliding", false, 5000);
        compare(bar.offset, 0);
        verify(bar.visible);
    }

    function test_aSlideToWhereTheBarIsDoesNothing() {
        const bar = makeBar();
        bar.slideTo(false);
        verify(!bar.sliding);
        verify(!bar.visible);
    }

    function test_hidingBeforeTheShowingSlideMovedKeepsTheBarHidden() {
        const bar = makeBar();

        // Both in one turn: the showing slide has not moved the bar yet.
        bar.isVisible = true;
        bar.isVisible = false;
        verify(!bar.sliding);
        verify(!bar.visible);
        compare(bar.offset, -40);
    }

    function test_theSpinnerTurnsWhileLoading() {
        const bar = makeBar();
        bar.isLoading = true;
        verify(bar.spinning);
        bar.isLoading = false;
        verify(!bar.spinning);
    }

    function test_eachTapRefreshesOnce() {
        const bar = makeBar();
        show(bar);
        mouseClick(bar);
        mouseClick(bar);
        compare(refreshes.count, 2);
    }
}
