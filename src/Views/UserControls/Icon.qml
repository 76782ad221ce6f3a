import QtQuick
import Orzola.Views

// A generic icon of the Material Icons font, by ligature name ("menu", "search", "close").
Text {
    required property string name
    property int size: Theme.iconSize

    text: name
    color: Theme.foreground
    font.family: "Material Icons"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
