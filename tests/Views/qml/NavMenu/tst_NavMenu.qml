import QtQuick
import QtQuick.Controls
import QtTest
import Orzola.Views

Item {
    id: root

    property var invocations: []

    width: 1000
    height: 700

    Button {
        id: before

        text: "Before"
    }

    NavMenuListView {
        id: menu

        y: 60
        width: 250
        height: 200
        model: [{
                "Icon": "home",
                "Label": "Home"
            }, {
                "Icon": "search",
                "Label": "Search"
            }, {
                "Icon": "settings",
                "Label": "Settings"
            }]
        onItemInvoked: index => root.invocations = root.invocations.concat([index])
    }

    Button {
        id: after

        y: 300
        text: "After"
    }

    // Stands for the split view around the menu.
    Item {
        id: host

        property bool isPaneOpen: true
        property string displayMode: "Overlay"
    }

    NavigationSplitView {
        id: split

        y: 350
        width: 1000
        height: 300
        pane: Rectangle {
            color: "red"
        }
    }

    TestCase {
        name: "NavMenuListView"
        when: windowShown

        function init() {
            root.invocations = [];
            menu.splitViewHost = null;
            menu.setSelectedIndex(-1);
            menu.currentIndex = 0;
            menu.forceActiveFocus();
        }

        function selectedEntries() {
            const selected = [];
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAtIndex(i).selected) {
                    selected.push(i);
                }
            }
            return selected;
        }

        function test_tabWalksTheEntriesAndLeavesAfterTheLast() {
            keyClick(Qt.Key_Tab);
            compare(menu.currentIndex, 1);
            verify(menu.activeFocus);
            keyClick(Qt.Key_Tab);
            compare(menu.currentIndex, 2);
            verify(menu.activeFocus);
            keyClick(Qt.Key_Tab);
            verify(after.activeFocus);
            compare(root.invocations, []);
        }

        function test_shiftTabWalksBackAndLeavesBeforeTheFirst() {
            menu.currentIndex = 2;
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            compare(menu.currentIndex, 1);
            verify(menu.activeFocus);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            compare(menu.currentIndex, 0);
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            verify(before.activeFocus);
        }

        function test_arrowsStayInTheList() {
            keyClick(Qt.Key_Up);
            compare(menu.currentIndex, 0);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            compare(menu.currentIndex, 2);
            verify(menu.activeFocus);
            compare(root.invocations, []);
        }

        function test_keysInvokeExactlyOnce_data() {
            return [{
                    "tag": "Enter",
                    "key": Qt.Key_Return
                }, {
                    "tag": "keypad Enter",
                    "key": Qt.Key_Enter
                }, {
                    "tag": "Space",
                    "key": Qt.Key_Space
                }];
        }

        function test_keysInvokeExactlyOnce(data) {
            menu.currentIndex = 1;
            keyClick(data.key);
            compare(root.invocations, [1]);
            compare(selectedEntries(), [1]);
        }

        function test_aClickInvokesExactlyOnce() {
            mouseClick(menu.itemAtIndex(2));
            compare(root.invocations, [2]);
            compare(selectedEntries(), [2]);
        }

        function test_selectionIsTheProgramsChoice() {
            menu.setSelectedIndex(1);
            compare(selectedEntries(), [1]);
            menu.setSelectedIndex(-1);
            compare(selectedEntries(), []);
            compare(root.invocations, []);
        }

        function test_entriesAreNamed() {
            compare(menu.itemAtIndex(0).Accessible.name, "Home");
            compare(menu.itemAtIndex(2).Accessible.name, "Settings");
        }

        function test_anInvocationClosesOnlyAnOverlayPane_data() {
            return [{
                    "tag": "overlay",
                    "mode": "Overlay",
                    "open": false
                }, {
                    "tag": "inline",
                    "mode": "Inline",
                    "open": true
                }];
        }

        function test_anInvocationClosesOnlyAnOverlayPane(data) {
            host.displayMode = data.mode;
            host.isPaneOpen = true;
            menu.splitViewHost = host;
            after.forceActiveFocus();
            menu.invokeItem(2);
            compare(host.isPaneOpen, data.open);
            compare(root.invocations, [2]);
            if (data.mode === "Overlay") {
                verify(menu.activeFocus);
                compare(menu.currentIndex, 2);
            }
        }

        function test_narrowIsAnOverlayDrawerAndWideAnInlinePane() {
            split.width = 1000;
            compare(split.displayMode, "Inline");
            verify(split.isPaneOpen);
            verify(split.pane.visible && split.pane.width > 0);
            compare(split.drawer, null, "a wide start makes no drawer");
            split.width = 719;
            compare(split.displayMode, "Overlay");
            verify(!split.isPaneOpen);
            verify(split.drawer.interactive);
            compare(split.pane.parent, split.drawer.contentItem);
            split.isPaneOpen = true;
            tryCompare(split.drawer, "position", 1.0);
            verify(split.pane.width > 0);
            split.isPaneOpen = false;
            tryCompare(split.drawer, "position", 0.0);
            split.width = 720;
            compare(split.displayMode, "Inline");
            verify(split.isPaneOpen);
            verify(!split.drawer.interactive);
            verify(split.pane.visible && split.pane.width > 0);
        }
    }
}
