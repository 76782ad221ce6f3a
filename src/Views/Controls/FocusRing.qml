import QtQuick
import QtQuick.Templates as T
import Orzola.Views

// The keyboard focus ring around its parent, shown while `shown` (by default while the parent
// has focus from the keyboard).
//     RoundButton { FocusRing { radius: width / 2 } }
Rectangle {
    id: ring

    // Only controls tell focus from the keyboard (visualFocus) from other focus.
    readonly property T.Control parentControl: parent as T.Control
    property bool shown: parentControl ? parentControl.visualFocus : (parent ? parent.activeFocus : false)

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
