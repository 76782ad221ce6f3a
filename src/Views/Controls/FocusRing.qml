import QtQuick
import Orzola.Views

// The keyboard focus ring around its parent, shown while `shown` (by default while the parent
// has focus from the keyboard).
//
//     RoundButton { FocusRing { radius: width / 2 } }
Rectangle {
    id: ring

    property bool shown: parent ? (parent.visualFocus ?? parent.activeFocus) === true : false

    objectName: "focusRing"
    anchors.fill: parent
    color: "transparent"
    border.color: Theme.focusRingOutline
    border.width: Theme.focusRingWidth
    visible: shown
    z: 100

    Rectangle {
        anchors.fill: parent
        anchors.margins: Theme.focusRingWidth
        radius: Math.max(0, ring.radius - Theme.focusRingWidth)
        color: "transparent"
        border.color: Theme.focusRing
        border.width: Theme.focusRingWidth
    }
}
