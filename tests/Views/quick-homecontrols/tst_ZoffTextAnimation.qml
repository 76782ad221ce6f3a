import QtQuick
import QtTest
import Orzola.Views

TestCase {
    id: test

    name: "ZoffTextAnimation"
    when: windowShown
    visible: true
    width: 200
    height: 200

    Component {
        id: animationComponent

        ZoffTextAnimation {
        }
    }

    function test_playsOnlyWhenEnabledAndTaggedTrue_data() {
        return [{
                "tag": "enabled, true",
                "enabled": true,
                "value": true,
                "running": true
            }, {
                "tag": "disabled, true",
                "enabled": false,
                "value": true,
                "running": false
            }, {
                "tag": "enabled, no tag",
                "enabled": true,
                "value": undefined,
                "running": false
            }, {
                "tag": "enabled, false",
                "enabled": true,
                "value": false,
                "running": false
            }, {
                "tag": "enabled, the text true",
                "enabled": true,
                "value": "true",
                "running": false
            },];
    }

    function test_playsOnlyWhenEnabledAndTaggedTrue(data) {
        const animation = createTemporaryObject(animationComponent, test, {
                "enabled": data.enabled
            });
        verify(animation);
        if (data.value !== undefined)
            animation.tag = data.value;
        animation.startAnimation();
        compare(animation.running, data.running);
        const image = findChild(animation, "ZoffImage");
        if (data.running)
            tryCompare(image, "opacity", 1);
        tryCompare(animation, "running", false, 5000);
        compare(image.opacity, 0);
    }
}
