import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.Views

// One diet or allergy of the catalogue as a chip that shows whether the user chose it. The
// chip does not switch itself: `selected` follows the view model.
AbstractButton {
    id: chip

    property bool selected

    focusPolicy: Qt.StrongFocus
    // A press changes the user's choices.
    Frame.writes: true
    padding: Theme.spacing
    leftPadding: Theme.spacingLarge - Theme.spacingSmall
    rightPadding: Theme.spacingLarge
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.name: text

    contentItem: RowLayout {
        spacing: Theme.spacingSmall

        Icon {
            name: chip.selected ? "check" : "add"
            size: 18
            color: chip.selected ? Theme.accentForeground : Theme.secondaryForeground
        }

        Label {
            text: chip.text
            color: chip.selected ? Theme.accentForeground : Theme.foreground
            font.pixelSize: Theme.fontBody
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    background: Rectangle {
        implicitHeight: 36
        radius: height / 2
        color: chip.selected ? Theme.accent : chip.down ? Theme.pressedBackground : chip.hovered ? Theme.hoverBackground : Theme.surface
        border.width: 1
        border.color: chip.selected ? Theme.accent : Theme.divider
    }

    FocusRing {
        radius: height / 2
    }
}
