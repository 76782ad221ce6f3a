import QtQuick
import Orzola.Views

// Maximized, the tab panel's headers are above the window's top edge: this strip at the top of
// the window gives the way back, by its toggle, and on the directions also by a drag down or the
// wheel turned down. Elsewhere it shows no handle and takes neither, as neither would act.
Item {
    id: strip

    required property RecipeDetailTabController controller
    // Its drags count as the tab panel's.
    readonly property alias gestureArea: gestures
    readonly property alias restoreButton: restoreButton

    height: restoreButton.implicitHeight + 2 * Theme.spacingSmall

    Rectangle {
        anchors.fill: parent
        color: Theme.accent
    }

    ManipulationInputProcessor {
        id: gestures

        objectName: "directionsTopGestures"
        anchors.fill: parent
        enabled: strip.controller.directionsSelected

        Rectangle {
            objectName: "grabHandle"
            anchors.centerIn: parent
            visible: gestures.enabled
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
