import QtQuick
import Orzola.Views

// Maximized, the tab panel's headers are above the window's top edge: this strip at the top of
// the directions gives the way back, by its toggle, a drag down or the wheel turned down.
ManipulationInputProcessor {
    id: strip

    required property RecipeDetailTabController controller
    readonly property alias restoreButton: restoreButton

    height: restoreButton.implicitHeight + 2 * Theme.spacingSmall

    Rectangle {
        anchors.fill: parent
        color: Theme.accent
    }

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 4
        radius: 2
        color: Theme.accentForeground
        opacity: 0.7
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse
        onWheel: event => strip.controller.directionsTopWheeled(event.angleDelta.y)
    }

    IconButton {
        id: restoreButton

        objectName: "RestoreButton"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        checkable: true
        checked: strip.controller.maximizeButtonChecked
        Accessible.name: "Restore the panel"
        onClicked: strip.controller.maximizeButtonClicked(checked)
        iconName: "fullscreen_exit"
        iconColor: Theme.accentForeground
    }
}
