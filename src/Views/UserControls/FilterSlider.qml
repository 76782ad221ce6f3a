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

        from: 0
        stepSize: 1
        snapMode: Slider.SnapAlways
        live: true
        Accessible.name: filterSlider.name
        Layout.fillWidth: true

        FocusRing {
            radius: Theme.cornerRadius
        }

        onMoved: filterSlider.moved()
        // The slider is pressed for the length of an arrow key's press too, so this one
        // place confirms a drag and a key press alike, once each.
        onPressedChanged: {
            if (!pressed) {
                filterSlider.confirmed();
            }
        }
    }
}
