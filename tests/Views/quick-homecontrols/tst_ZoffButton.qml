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

    function look(button, name) {
        return findChild(button, name);
    }

    function test_aClickTogglesOnlyWhileItMay_data() {
        return [{
                "tag": "may toggle",
                "canToggle": true,
                "checkedAfter": true,
                "state": "Zoffed",
                "changes": 1
            }, {
                "tag": "may not toggle",
                "canToggle": false,
                "checkedAfter": false,
                "state": "NotZoffed",
                "changes": 0
            },];
    }

    function test_aClickTogglesOnlyWhileItMay(data) {
        const button = makeButton({
                "canToggle": data.canToggle
            });
        compare(button.state, "NotZoffed");
        mouseClick(button);
        compare(button.checked, data.checkedAfter);
        compare(button.state, data.state);
        compare(checkedChanges.count, data.changes);
        // The click itself goes on as usual, so the Zof action still runs.
        compare(clicks.count, 1);
    }

    function test_aBindingSwitchesAButtonThatMayNotToggle() {
        const button = makeButton({
                "canToggle": false
            });
        button.checked = true;
        compare(button.state, "Zoffed");
        mouseClick(button);
        verify(button.checked);
        compare(button.state, "Zoffed");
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

    function test_anUndeterminedStateShowsNotZoffed() {
        const button = makeButton({
                "tristate": true
            });
        button.checkState = Qt.PartiallyChecked;
        compare(button.state, "NotZoffed");
        compare(look(button, "zoffedLook").opacity, 0);
    }

    function test_transitionsOnlyWhileAnimationIsEnabled_data() {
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

    function test_transitionsOnlyWhileAnimationIsEnabled(data) {
        const button = makeButton({
                "isAnimationEnabled": data.enabled
            });
        const transition = button.transitions[0];
        mouseClick(button);
        compare(button.state, "Zoffed");
        compare(transition.running, data.running);
        if (!data.running)
            compare(look(button, "zoffedLook").opacity, 1);
        tryCompare(look(button, "zoffedLook"), "opacity", 1);
        tryCompare(transition, "running", false);
    }

    function test_theFirstStateShowsWithoutTransition() {
        const button = makeButton({
                "checked": true,
                "isAnimationEnabled": true
            });
        compare(button.state, "Zoffed");
        verify(!button.transitions[0].running);
        compare(look(button, "zoffedLook").opacity, 1);
        compare(look(button, "notZoffedLook").opacity, 0);
    }
}
