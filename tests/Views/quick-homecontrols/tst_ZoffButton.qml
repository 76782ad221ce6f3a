import QtQuick
import QtTest
import Orzola.Views

TestCase {
    id: test

    name: "ZoffButton"
    when: windowShown
    visible: true
    width: 200
    height: 200

    Component {
        id: buttonComponent

        ZoffButton {
            x: 20
            y: 20
        }
    }

    SignalSpy {
        id: checkedChanges

        signalName: "checkedChanged"
    }

    SignalSpy {
        id: clicks

        signalName: "clicked"
    }

    function makeButton(properties) {
        const button = createTemporaryObject(buttonComponent, test, properties);
        verify(button);
        checkedChanges.clear();
        checkedChanges.target = button;
        clicks.clear();
        clicks.target = button;
        return button;
    }

    function look(button) {
        return findChild(button, "zofLook");
    }

    function showsZoffed(button) {
        return String(look(button).source).endsWith("zof-on.svg");
    }

    // A mouse click, or what a grid's Space does for a button without focus.
    function test_aClickTogglesOnlyWhileItMay_data() {
        return [{
                "tag": "may toggle, clicked",
                "canToggle": true,
                "byPress": false,
                "checkedAfter": true,
                "changes": 1
            }, {
                "tag": "may not toggle, clicked",
                "canToggle": false,
                "byPress": false,
                "checkedAfter": false,
                "changes": 0
            }, {
                "tag": "may toggle, pressed",
                "canToggle": true,
                "byPress": true,
                "checkedAfter": true,
                "changes": 1
            }, {
                "tag": "may not toggle, pressed",
                "canToggle": false,
                "byPress": true,
                "checkedAfter": false,
                "changes": 0
            },];
    }

    function test_aClickTogglesOnlyWhileItMay(data) {
        const button = makeButton({
                "canToggle": data.canToggle
            });
        compare(button.checkStateName, "NotZoffed");
        if (data.byPress)
            button.press();
        else
            mouseClick(button);
        compare(button.checked, data.checkedAfter);
        compare(button.checkStateName, data.checkedAfter ? "Zoffed" : "NotZoffed");
        compare(showsZoffed(button), data.checkedAfter);
        compare(checkedChanges.count, data.changes);
        // The click itself goes on as usual, so the Zof action still runs.
        compare(clicks.count, 1);
    }

    function test_aBindingSwitchesAButtonThatMayNotToggle() {
        const button = makeButton({
                "canToggle": false
            });
        button.checked = true;
        compare(button.checkStateName, "Zoffed");
        mouseClick(button);
        verify(button.checked);
        verify(showsZoffed(button));
    }

    function test_theKeyboardTogglesToo() {
        const button = makeButton({
                "canToggle": true
            });
        button.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        verify(button.checked);
        compare(clicks.count, 1);
    }

    // Focus from the keyboard shows one ring, in the focus colours, around the button.
    function test_keyboardFocusShowsOneRing() {
        const button = makeButton({});
        button.forceActiveFocus(Qt.TabFocusReason);
        const ring = findChild(button, "focusRing");
        verify(ring);
        tryCompare(ring, "visible", true);
        verify(Qt.colorEqual(ring.border.color, Theme.focusRingOutline));
        verify(ring.width > button.width);
        // The light line lies wholly outside the look, whose white disc would swallow it: on a
        // dark picture only the dark line would show.
        const light = ring.children[0];
        verify(Qt.colorEqual(light.border.color, Theme.focusRing));
        const lightInside = light.mapToItem(button, light.border.width, light.border.width);
        const lookAt = look(button).mapToItem(button, 0, 0);
        verify(lightInside.x <= lookAt.x && lightInside.y <= lookAt.y, "the light line overlaps the look");
        button.focus = false;
        tryCompare(ring, "visible", false);
    }

    function test_anUndeterminedStateShowsNotZoffed() {
        const button = makeButton({
                "tristate": true
            });
        button.checkState = Qt.PartiallyChecked;
        compare(button.checkStateName, "NotZoffed");
        verify(!showsZoffed(button));
    }

    function test_animatesOnlyWhileAnimationIsEnabled_data() {
        return [{
                "tag": "enabled",
                "enabled": true,
                "running": true
            }, {
                "tag": "disabled",
                "enabled": false,
                "running": false
            },];
    }

    function test_animatesOnlyWhileAnimationIsEnabled(data) {
        const button = makeButton({
                "isAnimationEnabled": data.enabled
            });
        mouseClick(button);
        compare(button.checkStateName, "Zoffed");
        verify(showsZoffed(button));
        const animation = findChild(button, "checkAnimation");
        compare(!!animation && animation.running, data.running);
        if (!data.running)
            compare(look(button).opacity, 1);
        tryCompare(look(button), "opacity", 1);
        tryCompare(look(button), "scale", 1);
        if (animation)
            tryCompare(animation, "running", false);
    }

    function test_theFirstStateShowsWithoutAnimation() {
        const button = makeButton({
                "checked": true,
                "isAnimationEnabled": true
            });
        compare(button.checkStateName, "Zoffed");
        const animation = findChild(button, "checkAnimation");
        verify(!animation || !animation.running);
        verify(showsZoffed(button));
        compare(look(button).opacity, 1);
    }
}
