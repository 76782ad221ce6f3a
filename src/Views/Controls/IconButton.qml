import QtQuick
import QtQuick.Controls.Material
import Orzola.Views

// A tool button that shows one icon of the Material Icons font, by ligature name. It has no
// visible text, so each one says what it does in `Accessible.name`; one that shows a focus
// ring of its own holds a FocusRing.
//     IconButton { iconName: "share"; Accessible.name: "Share"; FocusRing {} }
ToolButton {
    id: button

    property string iconName
    property color iconColor: Theme.foreground
    property int iconSize: Theme.iconSize

    contentItem: Icon {
        name: button.iconName
        color: button.iconColor
        size: button.iconSize
    }
}
