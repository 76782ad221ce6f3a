import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// A search filter value: moving writes it at once, letting go confirms it.
ColumnLayout {
    id: filterSlider

    property string name
    property alias to: slider.to
    property alias value: slider.value
    // After the value, which shows from the start, before the slider is first moved.
    property string unit: " of " + slider.to
    property string valueText: Math.round(slider.value) + unit

    signal moved
    signal confirmed

    spacing: 0
    Layout.fillWidth: true

    RowLayout {
        spacing: Theme.spacingSmall
        Layout.fillWidth: true

        Label {
            text: filterSlider.name
            color: Theme.secondaryForeground
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Label {
            objectName: "sliderValue"
            text: filterSlider.valueText
            color: Theme.foreground
            font.pixelSize: Theme.fontSmall
        }
    }

    Slider {
        id: slider

        // Moved by keys since the last confirmation: confirmed once the keys have settled,
        // not at every press, so that a walk of many steps searches once.
        property bool movedByKeys: false
        // The value before the keys' walk: one that ends where it began searches nothing.
        property real keysFrom: 0

        function startKeys() {
            if (!movedByKeys) {
                keysFrom = value;
                movedByKeys = true;
            }
        }

        // A move of `amount` (clamped to the range) as the slider's own step makes it, which
        // leaves the binding of its value in place.
        function stepBy(amount: real) {
            const step = stepSize;
            stepSize = Math.abs(amount);
            if (amount > 0) {
                increase();
            } else {
                decrease();
            }
            stepSize = step;
        }

        from: 0
        stepSize: 1
        snapMode: Slider.SnapAlways
        live: true
        Accessible.name: filterSlider.name
        Layout.fillWidth: true

        FocusRing {
            radius: Theme.cornerRadius
        }

        Keys.onPressed: event => {
            // A tenth of the range, at least a step, for the page keys.
            const page = Math.max(stepSize, Math.round((to - from) / 10));
            let amount = 0;
            switch (event.key) {
            case Qt.Key_Left:
            case Qt.Key_Right:
            case Qt.Key_Up:
            case Qt.Key_Down:
                // The slider moves itself by one step.
                startKeys();
                return;
            case Qt.Key_PageUp:
                amount = page;
                break;
            case Qt.Key_PageDown:
                amount = -page;
                break;
            case Qt.Key_Home:
                amount = from - value;
                break;
            case Qt.Key_End:
                amount = to - value;
                break;
            default:
                return;
            }
            event.accepted = true;
            startKeys();
            const before = value;
            if (amount !== 0) {
                stepBy(amount);
            }
            if (value !== before) {
                filterSlider.moved();
            }
            settle.restart();
        }

        onMoved: filterSlider.moved()
        // The slider is pressed for the length of an arrow key's press too: a drag is
        // confirmed as it is let go, the keys once they have settled.
        onPressedChanged: {
            if (pressed) {
                return;
            }
            if (movedByKeys) {
                settle.restart();
            } else {
                filterSlider.confirmed();
            }
        }

        Timer {
            id: settle

            interval: 500
            onTriggered: {
                slider.movedByKeys = false;
                if (slider.value !== slider.keysFrom)
                    filterSlider.confirmed();
            }
        }
    }
}
