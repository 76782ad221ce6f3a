import QtQuick
import QtQuick.Controls.Material
import Orzola.Views

// A tool button that shows one icon of the Material Icons font, by ligature name. It has no
// visible text, so each one says what it does in `Accessible.name`. Its round ring shows
// while it has focus from the keyboard: Material's own focus tint vanishes on the accent.
//     IconButton { iconName: "share"; Accessible.name: "Share" }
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

    FocusRing {
        radius: Math.min(width, height) / 2
    }
}
