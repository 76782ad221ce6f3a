pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Orzola.Views

// One of its items at a time under a strip of headers, one header per item. A small arrow
// under the selected header takes that header's background; the selected content fades in.
//     TabControl {
//         model: recipe.Details
//         headerTemplate: Component { Label { property var modelData; text: modelData?.Name ?? "" } }
//         itemTemplate: Component { Item { property var modelData } }
//     }
// Both templates get their item in a `modelData` property they declare (not required: the
// loaders set it once the item exists).
// The parts "headerPanel", "headerListView" and "SelectionIndicator" are found by objectName
// at every use. `headerAccessory` takes the right end of the header panel, after the headers.
Control {
    id: control

    // Most of its functions stay interpreted: 6.4 compiles no read from a list of any type (var).
    // The items: a list of objects (or any list model the repeater and list view take).
    property var model: []
    property Component headerTemplate
    property Component itemTemplate
    property Component headerAccessory
    property int itemsCount: 0
    property var selectedItem: null
    property color headerBackground: Theme.surface
    property color alternatingHeaderBackground: Theme.surface
    property bool showSelectionIndicator: true
    property real headerHeight: 56
    // False while the contents are out of sight (a panel slid down to its headers), so that
    // the keyboard reaches only what shows.
    property bool contentEnabled: true

    readonly property ListView headerListView: findPart("headerListView") as ListView
    readonly property Item headerPanel: findPart("headerPanel")
    readonly property Item selectionArrow: findPart("SelectionIndicator")

    // A header was tapped (after its item was selected); `item` is that header's item.
    signal headerTapped(var item)
    // After every change of the items, once `itemsCount` holds the new number.
    signal itemsChanged

    readonly property real arrowWidth: 20
    readonly property int fadeDuration: 200
    property real previousWidth: -1
    property bool completed: false

    function findPart(name) {
        return contentItem ? findIn(contentItem, name) : null;
    }

    function findIn(item, name) {
        if (item.objectName === name) {
            return item;
        }
        for (let i = 0; i < item.children.length; ++i) {
            const found = findIn(item.children[i], name);
            if (found) {
                return found;
            }
        }
        return null;
    }

    function countOf(items) {
        if (!items) {
            return 0;
        }
        return items.length !== undefined ? items.length : (items.count ?? 0);
    }

    function itemAt(index) {
        if (!model || index < 0 || index >= itemsCount) {
            return null;
        }
        return model.length !== undefined ? model[index] : null;
    }

    function indexOfItem(item) {
        for (let i = 0; i < itemsCount; ++i) {
            if (itemAt(i) === item) {
                return i;
            }
        }
        return -1;
    }

    function updateSelectionArrow() {
        const list = headerListView;
        if (!list || list.currentIndex < 0 || !list.currentItem) {
            return;
        }
        const arrow = selectionArrow;
        if (!arrow) {
            return;
        }
        // The headers are taken to be as wide as the selected one.
        const w = list.currentItem.width;
        const fill = (list.currentItem as AbstractButton).background as Rectangle;
        arrow.fillColor = fill ? fill.color : headerBackground;
        arrow.offsetX = list.currentIndex * w + 0.5 * w - arrowWidth / 2;
    }

    function ensureSelectedItemVisibility() {
        fade.stop();
        let selected = null;
        for (let i = 0; i < contents.count; ++i) {
            const container = contents.itemAt(i);
            if (!container) {
                continue;
            }
            container.opacity = 0;
            container.visible = false;
            if (selectedItem !== null && container.modelData === selectedItem) {
                selected = container;
            }
        }
        if (!selected) {
            return;
        }
        selected.visible = true;
        fade.target = selected;
        fade.start();
    }

    function followHeaderSelection() {
        const list = headerListView;
        const item = list ? itemAt(list.currentIndex) : null;
        // The selection follows the header before anyone hears of the change.
        if (item !== null && selectedItem !== item) {
            selectedItem = item;
        }
        updateSelectionArrow();
        ensureSelectedItemVisibility();
    }

    onModelChanged: {
        itemsCount = countOf(model);
        // An item list that no longer holds the selection shows its first item.
        if (selectedItem !== null && indexOfItem(selectedItem) < 0) {
            selectedItem = itemAt(0);
        } else if (selectedItem === null && completed) {
            selectedItem = itemAt(0);
        }
        itemsChanged();
    }

    onSelectedItemChanged: {
        const list = headerListView;
        if (!list) {
            return;
        }
        const index = indexOfItem(selectedItem);
        if (index >= 0 && list.currentIndex !== index) {
            list.currentIndex = index;
        }
    }

    onShowSelectionIndicatorChanged: {
        if (selectionArrow) {
            selectionArrow.visible = showSelectionIndicator;
        }
    }

    onWidthChanged: {
        if (showSelectionIndicator && width !== previousWidth) {
            // The headers take their new widths first.
            arrowUpdate.restart();
        }
        previousWidth = width;
    }

    Component.onCompleted: {
        completed = true;
        itemsCount = countOf(model);
        if (selectionArrow) {
            selectionArrow.visible = showSelectionIndicator;
        }
        if (itemsCount > 0 && selectedItem === null) {
            selectedItem = itemAt(0);
        }
    }

    // Once per pass of the event loop, however often the width changed in it.
    Timer {
        id: arrowUpdate

        interval: 0
        onTriggered: control.updateSelectionArrow()
    }

    NumberAnimation {
        id: fade

        property: "opacity"
        from: 0
        to: 1
        duration: control.fadeDuration
        easing: ExponentialEase.easeIn
    }

    padding: 0

    contentItem: Item {
        implicitWidth: 360
        implicitHeight: control.headerHeight + 200

        Item {
            id: headerPanel

            objectName: "headerPanel"
            anchors.left: parent.left
            anchors.right: parent.right
            height: control.headerHeight
            z: 1

            // Behind the headers and the accessory.
            Rectangle {
                anchors.fill: parent
                color: control.headerBackground
            }

            ListView {
                id: headerList

                objectName: "headerListView"
                anchors.left: parent.left
                anchors.right: accessory.left
                height: control.headerHeight
                orientation: ListView.Horizontal
                interactive: false
                currentIndex: -1
                highlightFollowsCurrentItem: false
                // The arrows move the keyboard between the headers; only a press opens one, as
                // a tap does, so the tab shown never changes behind the page's back.
                keyNavigationEnabled: false
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTabList
                Accessible.name: "Tabs"
                model: control.model
                // The header the keyboard is on: the selected one until an arrow moves it.
                property int keyIndex: currentIndex

                onCurrentIndexChanged: {
                    keyIndex = currentIndex;
                    control.followHeaderSelection();
                }
                onActiveFocusChanged: keyIndex = currentIndex

                delegate: AbstractButton {
                    id: header

                    required property var modelData
                    required property int index

                    width: control.itemsCount > 0 ? headerList.width / control.itemsCount : 0
                    height: header.ListView.view.height
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData && modelData.Name !== undefined ? modelData.Name : ""

                    background: Rectangle {
                        color: header.index % 2 === 0 ? control.headerBackground : control.alternatingHeaderBackground

                        Rectangle {
                            anchors.fill: parent
                            color: Theme.foreground
                            opacity: header.pressed ? 0.08 : header.hovered ? 0.04 : 0
                        }

                        FocusRing {
                            objectName: "headerFocusRing"
                            shown: headerList.activeFocus && header.index === headerList.keyIndex
                        }
                    }

                    contentItem: Loader {
                        sourceComponent: control.headerTemplate
                        onLoaded: {
                            item.modelData = Qt.binding(() => header.modelData);
                        }
                    }

                    onClicked: {
                        headerList.currentIndex = index;
                        control.headerTapped(modelData);
                    }
                    Keys.onPressed: event => headerList.pressByKey(event)
                }

                // The list holds the keyboard on its current header, which passes the press
                // on; the header the keyboard is on opens, as by a tap.
                function pressByKey(event: KeyEvent) {
                    if ((event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space) || keyIndex < 0) {
                        return;
                    }
                    event.accepted = true;
                    // Held down, the key taps once: a second tap would minimize again.
                    if (!event.isAutoRepeat) {
                        const index = keyIndex;
                        currentIndex = index;
                        control.headerTapped(control.itemAt(index));
                    }
                }

                Keys.onPressed: event => {
                    // With a modifier an arrow is someone else's (Alt+Left goes back).
                    const plain = (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier | Qt.ShiftModifier)) === 0;
                    if (plain && (event.key === Qt.Key_Left || event.key === Qt.Key_Right)) {
                        event.accepted = true;
                        const step = (event.key === Qt.Key_Right) !== (effectiveLayoutDirection === Qt.RightToLeft) ? 1 : -1;
                        keyIndex = Math.max(0, Math.min(control.itemsCount - 1, keyIndex + step));
                    } else {
                        pressByKey(event);
                    }
                }
            }

            Loader {
                id: accessory

                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: (item as Item) && (item as Item).visible ? implicitWidth : 0
                sourceComponent: control.headerAccessory
            }

            // A downward triangle: the lower half of a square turned by 45 degrees.
            Item {
                id: arrow

                objectName: "SelectionIndicator"

                property real offsetX: 0
                property alias fillColor: arrowSquare.color

                y: headerPanel.height
                width: control.arrowWidth
                height: control.arrowWidth / 2
                clip: true
                transform: Translate {
                    x: arrow.offsetX
                }

                Rectangle {
                    id: arrowSquare

                    width: control.arrowWidth / Math.SQRT2
                    height: width
                    x: (control.arrowWidth - width) / 2
                    y: -height / 2
                    rotation: 45
                    antialiasing: true
                    color: control.headerBackground
                }
            }
        }

        // The contents, stacked: only the selected one shows.
        Item {
            id: contentStack

            objectName: "contentStack"
            enabled: control.contentEnabled
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: headerPanel.bottom
            anchors.bottom: parent.bottom

            Repeater {
                id: contents

                model: control.model

                delegate: Loader {
                    required property var modelData
                    required property int index

                    anchors.fill: parent
                    opacity: 0
                    visible: false
                    sourceComponent: control.itemTemplate
                    onLoaded: {
                        item.modelData = Qt.binding(() => modelData);
                    }
                }

                onItemAdded: control.ensureSelectedItemVisibility()
            }
        }
    }
}
