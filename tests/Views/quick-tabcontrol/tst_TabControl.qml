import QtQuick
import QtTest
import Orzola.Views

TestCase {
    id: test

    name: "TabControl"
    // Shown, so the contents and headers are really visible and take clicks.
    visible: true
    when: windowShown
    width: 400
    height: 300

    QtObject {
        id: first
        property string label: "First"
    }
    QtObject {
        id: second
        property string label: "Second"
    }
    QtObject {
        id: third
        property string label: "Third"
    }
    QtObject {
        id: fourth
        property string label: "Fourth"
    }

    Component {
        id: tabsComponent

        TabControl {
            width: 360
            height: 240
            headerBackground: "#102030"
            alternatingHeaderBackground: "#405060"
            headerTemplate: Component {
                Text {
                    property var modelData
                    text: modelData ? modelData.label : ""
                }
            }
            itemTemplate: Component {
                Text {
                    property var modelData
                    objectName: "content" + (modelData ? modelData.label : "")
                    text: modelData ? modelData.label : ""
                }
            }
        }
    }

    SignalSpy {
        id: itemsChangedSpy

        signalName: "itemsChanged"
    }

    SignalSpy {
        id: tappedSpy

        signalName: "headerTapped"
    }

    function createTabs(items) {
        const tabs = createTemporaryObject(tabsComponent, test, {
                "model": items
            });
        verify(tabs);
        waitForRendering(tabs);
        return tabs;
    }

    function contentOf(tabs, item) {
        return findChild(tabs, "content" + item.label).parent;
    }

    function test_theFirstItemIsSelectedOnLoading() {
        const tabs = createTabs([first, second, third]);
        compare(tabs.selectedItem, first);
        compare(tabs.headerListView.currentIndex, 0);
        compare(tabs.itemsCount, 3);
    }

    function test_noItemsKeepNoSelection() {
        const tabs = createTabs([]);
        compare(tabs.selectedItem, null);
        compare(tabs.headerListView.currentIndex, -1);
        compare(tabs.itemsCount, 0);
    }

    function test_theArrowSitsUnderTheSecondOfThreeHeaders() {
        const tabs = createTabs([first, second, third]);
        compare(tabs.headerListView.itemAtIndex(1).width, 120);
        tabs.headerListView.currentIndex = 1;
        // 1 · 120 + 60 − 10
        compare(tabs.selectionArrow.offsetX, 170);
        compare(tabs.selectionArrow.fillColor, Qt.color("#405060"));
        tabs.headerListView.currentIndex = 0;
        compare(tabs.selectionArrow.offsetX, 50);
        compare(tabs.selectionArrow.fillColor, Qt.color("#102030"));
    }

    function test_theSelectionIsTheSameBothWays() {
        const tabs = createTabs([first, second, third]);
        // A header tap selects the item before the tap is told.
        tappedSpy.target = tabs;
        tappedSpy.clear();
        let seenAtTap = null;
        tabs.headerTapped.connect(item => seenAtTap = tabs.selectedItem);
        mouseClick(tabs.headerListView.itemAtIndex(2));
        compare(tabs.selectedItem, third);
        compare(tabs.headerListView.currentIndex, 2);
        compare(tappedSpy.count, 1);
        compare(tappedSpy.signalArguments[0][0], third);
        compare(seenAtTap, third);

        // Set in code, the item selects its header.
        tabs.selectedItem = second;
        compare(tabs.headerListView.currentIndex, 1);
        compare(tabs.selectionArrow.offsetX, 170);

        // A selection in the header list is the control's selection when the list tells of it.
        let seenAtChange = null;
        tabs.headerListView.currentIndexChanged.connect(() => seenAtChange = tabs.selectedItem);
        tabs.headerListView.currentIndex = 0;
        compare(seenAtChange, first);
        compare(tabs.selectedItem, first);
    }

    function test_onlyTheSelectedContentShowsAndFadesIn() {
        const tabs = createTabs([first, second, third]);
        tabs.selectedItem = third;
        const shown = contentOf(tabs, third);
        verify(shown.visible);
        verify(shown.opacity < 1, "the fade starts from 0");
        verify(!contentOf(tabs, first).visible);
        verify(!contentOf(tabs, second).visible);
        compare(contentOf(tabs, first).opacity, 0);
        tryCompare(shown, "opacity", 1, 1000);

        // Selecting it again through the header restarts the fade.
        tabs.headerListView.currentIndex = 0;
        tabs.headerListView.currentIndex = 2;
        verify(shown.opacity < 1);
        tryCompare(shown, "opacity", 1, 1000);
    }

    function test_theCountChangesBeforeItemsChanged() {
        const tabs = createTabs([first, second]);
        itemsChangedSpy.target = tabs;
        itemsChangedSpy.clear();
        let countAtSignal = -1;
        tabs.itemsChanged.connect(() => countAtSignal = tabs.itemsCount);
        tabs.model = [first, second, third, fourth];
        compare(itemsChangedSpy.count, 1);
        compare(countAtSignal, 4);
        tabs.model = [third];
        compare(itemsChangedSpy.count, 2);
        compare(countAtSignal, 1);
        // The old selection left with its item.
        compare(tabs.selectedItem, third);
        compare(tabs.headerListView.currentIndex, 0);
    }

    function test_theIndicatorSwitchesAndKeepsItsPlace() {
        const tabs = createTabs([first, second, third]);
        tabs.selectedItem = second;
        compare(tabs.selectionArrow.offsetX, 170);
        tabs.showSelectionIndicator = false;
        verify(!tabs.selectionArrow.visible);

        // No move while hidden.
        tabs.width = 600;
        waitForRendering(tabs);
        wait(0);
        compare(tabs.selectionArrow.offsetX, 170);
        tabs.showSelectionIndicator = true;
        verify(tabs.selectionArrow.visible);
        compare(tabs.selectionArrow.offsetX, 170);

        // A width change while shown moves it: 1 · 200 + 100 − 10.
        tabs.width = 900;
        tabs.width = 600;
        tryCompare(tabs.selectionArrow, "offsetX", 290);
        tabs.height = 120;
        wait(0);
        compare(tabs.selectionArrow.offsetX, 290);
    }
    function ringShownAt(tabs, index) {
        return findChild(tabs.headerListView.itemAtIndex(index), "headerFocusRing").visible;
    }

    // The arrows move the keyboard between the headers and leave the tab shown as it is;
    // Return, Enter and Space open the header the keyboard is on as a tap does.
    function test_theArrowsMoveBetweenHeadersAndAPressOpens_data() {
        return [{
                "tag": "Return",
                "key": Qt.Key_Return
            }, {
                "tag": "Enter",
                "key": Qt.Key_Enter
            }, {
                "tag": "Space",
                "key": Qt.Key_Space
            }];
    }

    function test_theArrowsMoveBetweenHeadersAndAPressOpens(data) {
        const tabs = createTabs([first, second, third]);
        tappedSpy.target = tabs;
        tappedSpy.clear();
        tabs.headerListView.forceActiveFocus(Qt.TabFocusReason);
        verify(ringShownAt(tabs, 0));
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right);
        compare(tabs.selectedItem, first);
        compare(tabs.headerListView.currentIndex, 0);
        verify(contentOf(tabs, first).visible);
        compare(tappedSpy.count, 0);
        verify(ringShownAt(tabs, 2));
        verify(!ringShownAt(tabs, 0));
        keyClick(Qt.Key_Left);
        verify(ringShownAt(tabs, 1));
        keyClick(data.key);
        compare(tappedSpy.count, 1);
        compare(tappedSpy.signalArguments[0][0], second);
        compare(tabs.selectedItem, second);
        verify(contentOf(tabs, second).visible);
        verify(ringShownAt(tabs, 1));
    }

    // Alt+Left is back, whatever has the keyboard.
    function test_anArrowWithAModifierIsLeftToOthers() {
        const tabs = createTabs([first, second, third]);
        tabs.headerListView.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Left, Qt.AltModifier);
        verify(ringShownAt(tabs, 1));
    }
}
