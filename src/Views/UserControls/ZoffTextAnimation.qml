import QtQuick
import Orzola.Views

// The little "Zof!" that pops up over a Zof button when a recipe is saved.
Item {
    id: root

    // Plays only when this holds true; anything else, or nothing, counts as false.
    property var tag: false
    readonly property bool running: animation.running

    implicitWidth: 96
    implicitHeight: 48

    function startAnimation() {
        // Interpreted: tag takes any value, and 6.4 compiles no comparison of one (QJSValue).
        if (root.enabled && root.tag === true)
            animation.restart();
    }

    Image {
        id: zoffImage

        objectName: "ZoffImage"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: parent.width
        height: parent.height
        opacity: 0
        source: Theme.assets + "zof-text.svg"
        sourceSize.width: Math.ceil(width)
        sourceSize.height: Math.ceil(height)
        Accessible.ignored: true
    }

    SequentialAnimation {
        id: animation

        objectName: "Animation"

        ParallelAnimation {
            NumberAnimation {
                target: zoffImage
                property: "opacity"
                from: 0
                to: 1
                duration: 120
            }
            NumberAnimation {
                target: zoffImage
                property: "scale"
                from: 0.4
                to: 1
                duration: 260
                easing.type: Easing.OutBack
            }
            NumberAnimation {
                target: zoffImage
                property: "y"
                from: root.height * 0.4
                to: 0
                duration: 260
                easing.type: Easing.OutQuad
            }
        }
        PauseAnimation {
            duration: 450
        }
        ParallelAnimation {
            NumberAnimation {
                target: zoffImage
                property: "opacity"
                to: 0
                duration: 250
            }
            NumberAnimation {
                target: zoffImage
                property: "y"
                to: -root.height * 0.3
                duration: 250
                easing.type: Easing.InQuad
            }
        }
    }
}
