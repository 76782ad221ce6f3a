import QtQuick
import QtQuick.Templates as T
import Orzola.Views

// The keyboard focus ring around its parent, shown while `shown` (by default while the parent
// has focus from the keyboard). A dark line outside a light one, so that one of the two stands
// out on every background: the surfaces, the accent buttons and a picture's dark gradient.
// Around a control it follows the control's insets, so it rings what the control draws.
//     RoundButton { FocusRing { radius: width / 2 } }
Rectangle {
    id: ring

    // Only controls tell focus from the keyboard (visualFocus) from other focus.
    readonly property T.Control parentControl: parent as T.Control
    property bool shown: parentControl ? parentControl.visualFocus : (parent ? parent.activeFocus : false)

    objectName: "focusRing"
    anchors.fill: parent
    anchors.topMargin: (parentControl ? parentControl.topInset : 0) + anchors.margins
    anchors.bottomMargin: (parentControl ? parentControl.bottomInset : 0) + anchors.margins
    anchors.leftMargin: (parentControl ? parentControl.leftInset : 0) + anchors.margins
    anchors.rightMargin: (parentControl ? parentControl.rightInset : 0) + anchors.margins
    radius: Theme.cornerRadius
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
