pragma ComponentBehavior: Bound
import QtQuick
import Orzola.Views

// A simmering pot, shown while the first recipes are on their way: seven frames in a loop.
Item {
    id: root

    // The frame shown, 0 to 6.
    property int frame: 0
    readonly property int frameCount: 7

    implicitWidth: 160
    implicitHeight: 160

    Repeater {
        model: root.frameCount

        Image {
            required property int index

            objectName: "potImage" + (index + 1)
            anchors.fill: parent
            visible: index === root.frame
            source: Theme.assets + "pot-" + (index + 1) + ".svg"
            sourceSize.width: Math.ceil(width)
            sourceSize.height: Math.ceil(height)
            // Drawn off the UI thread: a screen that shows the pot is being built just then.
            asynchronous: true
            Accessible.ignored: true
        }
    }

    Timer {
        interval: 140
        repeat: true
        running: root.visible
        onTriggered: root.frame = (root.frame + 1) % root.frameCount
    }
}
