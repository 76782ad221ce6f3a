pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Orzola.Views

// The navigation menu: a click, Enter or Space on an entry is one invocation. Exactly the
// entry the program chose shows as selected. Up and Down walk the entries; Tab and Shift+Tab
// walk them too and leave the list past its ends. An invocation closes an overlay pane.
// Entries appear without an entrance transition.
ListView {
    id: list

    // The split view whose pane holds the list; null for a plain menu.
    property Item splitViewHost: null
    property int selectedIndex: -1
    // The keyboard's ring around the current entry: shown when the focus came by the keyboard
    // or a key was used, not when the program gave the focus.
    property bool showFocus: false
    property bool quietFocus: false

    signal itemInvoked(int index)

    function takeFocusQuietly() {
        quietFocus = true;
        forceActiveFocus(Qt.OtherFocusReason);
        quietFocus = false;
    }

    // -1 (or an index outside the list) clears the selection.
    function setSelectedIndex(index: int) {
        selectedIndex = index >= 0 && index < count ? index : -1;
        // The keyboard starts from the chosen entry.
        if (selectedIndex >= 0) {
            currentIndex = selectedIndex;
        }
    }

    // Untyped: the shell's tests call it with a QVariant.
    function invokeItem(index) {
        if (index < 0 || index >= count) {
            return;
        }
        setSelectedIndex(index);
        currentIndex = index;
        itemInvoked(index);
        // Interpreted: a plain Item has no isPaneOpen for the compiler, and a QML-typed one may be shadowed.
        if (splitViewHost && splitViewHost.isPaneOpen && splitViewHost.displayMode === "Overlay") {
            splitViewHost.isPaneOpen = false;
            takeFocusQuietly();
        }
    }

    // This and isInside stay interpreted: 6.4 compiles no comparison of two objects.
    function leave(forward) {
        let next = nextItemInFocusChain(forward);
        // Past anything inside the list, which holds the focus for its entries.
        let guard = 0;
        while (next && next !== list && isInside(next) && guard++ < 100) {
            next = next.nextItemInFocusChain(forward);
        }
        if (next && next !== list) {
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        }
    }

    function isInside(item) {
        for (let candidate = item; candidate; candidate = candidate.parent) {
            if (candidate === list) {
                return true;
            }
        }
        return false;
    }

    function move(step: int) {
        if (currentIndex + step >= 0 && currentIndex + step < count) {
            currentIndex += step;
        }
    }

    activeFocusOnTab: true
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    currentIndex: 0
    Accessible.role: Accessible.List

    onActiveFocusChanged: showFocus = activeFocus && !quietFocus

    Keys.onPressed: event => {
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0;
        switch (event.key) {
        case Qt.Key_Up:
            move(-1);
            break;
        case Qt.Key_Down:
            move(1);
            break;
        case Qt.Key_Tab:
            if (shift) {
                if (currentIndex <= 0) {
                    leave(false);
                } else {
                    move(-1);
                }
            } else if (currentIndex >= count - 1) {
                leave(true);
            } else {
                move(1);
            }
            break;
        case Qt.Key_Backtab:
            if (currentIndex <= 0) {
                leave(false);
            } else {
                move(-1);
            }
            break;
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            if (!event.isAutoRepeat) {
                invokeItem(currentIndex);
            }
            break;
        default:
            return;
        }
        showFocus = true;
        event.accepted = true;
    }

    delegate: ItemDelegate {
        id: entry

        required property int index
        required property var modelData
        // The reads of the entries stay interpreted: they may be gadgets or plain objects (QVariant).
        readonly property bool selected: index === list.selectedIndex
        readonly property bool keyboardCurrent: list.activeFocus && list.showFocus && ListView.isCurrentItem

        width: ListView.view.width
        height: 48
        focusPolicy: Qt.NoFocus
        leftPadding: Theme.spacingLarge
        rightPadding: Theme.spacingLarge
        Accessible.name: modelData.Label
        Accessible.role: Accessible.ListItem
        Accessible.selected: selected

        onClicked: list.invokeItem(index)

        FocusRing {
            shown: entry.keyboardCurrent
            radius: 0
        }

        background: Rectangle {
            color: entry.selected ? Theme.selectedBackground : entry.down ? Theme.pressedBackground : entry.hovered ? Theme.hoverBackground : "transparent"

            Rectangle {
                width: 4
                height: parent.height
                color: Theme.accent
                visible: entry.selected
            }
        }

        contentItem: Row {
            spacing: Theme.spacingLarge

            Icon {
                name: entry.modelData.Icon
                color: entry.selected ? Theme.accent : Theme.secondaryForeground
                anchors.verticalCenter: parent.verticalCenter
            }

            Label {
                text: entry.modelData.Label
                color: entry.selected ? Theme.accent : Theme.foreground
                font.pixelSize: Theme.fontSubtitle
                font.bold: entry.selected
                elide: Text.ElideRight
                width: entry.availableWidth - Theme.iconSize - Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
