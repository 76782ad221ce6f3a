import QtQuick
import QtQuick.Templates as T
import Orzola.Views

// What a Zof button makes only once it is hovered, pressed, focused or toggled: the keyboard's
// ring, the hover and press scale, the check animation and, when asked, the "Zof!" above it.
Item {
    id: extras

    required property T.AbstractButton button
    required property Item look
    readonly property bool checkAnimationRunning: checkAnimation.running

    function playCheck(zoffed: bool) {
        checkAnimation.stop();
        popScale.from = zoffed ? 0.5 : 1;
        checkAnimation.start();
    }

    function showZofText(saved: bool, animated: bool) {
        zofText.active = true;
        const text = zofText.item as ZoffTextAnimation;
        text.enabled = animated;
        text.tag = saved;
        text.startAnimation();
    }

    // The scale hover and press ask for, eased as the pointer comes and goes.
    readonly property real pointerScale: button.pressed ? 0.9 : (button.hovered ? 1.06 : 1)

    onPointerScaleChanged: {
        pointerAnimation.to = pointerScale;
        pointerAnimation.restart();
    }
    Component.onCompleted: {
        pointerAnimation.to = pointerScale;
        pointerAnimation.restart();
    }

    NumberAnimation {
        id: pointerAnimation

        target: extras.button
        property: "scale"
        duration: 90
    }

    // A Zof grows in with a little overshoot; either state fades in.
    ParallelAnimation {
        id: checkAnimation

        objectName: "checkAnimation"

        NumberAnimation {
            target: extras.look
            property: "opacity"
            from: 0
            to: 1
            duration: 180
        }
        NumberAnimation {
            id: popScale

            target: extras.look
            property: "scale"
            to: 1
            duration: 320
            easing.type: Easing.OutBack
        }
    }

    // Both lines outside the button: its look is a white disc, which would swallow the light one.
    FocusRing {
        anchors.margins: -2 * Theme.focusRingWidth
        radius: width / 2
        shown: extras.button.visualFocus
    }

    Loader {
        id: zofText

        active: false
        anchors.bottom: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 36

        sourceComponent: ZoffTextAnimation {
        }
    }
}
