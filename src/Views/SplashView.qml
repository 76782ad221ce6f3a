import QtQuick
import Orzola.Views

// What the window shows while the start is prepared: the icon on the page background.
Rectangle {
    color: Theme.pageBackground

    Image {
        anchors.centerIn: parent
        source: Theme.assets + "orzola.svg"
        sourceSize: Qt.size(128, 128)
        Accessible.ignored: true
    }
}
