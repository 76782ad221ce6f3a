// A tile of the bare home: a rounded plate, a name, a source, a count.
import QtQuick

Rectangle {
    id: tile

    required property int index

    width: 256
    height: 256
    color: "transparent"
    Rectangle {
        anchors.fill: parent
        anchors.margins: 8
        color: "#ffffff"
        radius: 8
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height - 64
            color: "#e0ddd8"
        }
        Column {
            anchors {
                left: parent.left
                right: parent.right
                bottom: parent.bottom
                margins: 8
            }
            Text {
                width: parent.width
                text: "Recipe " + tile.index
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                text: "A source"
                color: "#6b6b6b"
            }
            Text {
                text: tile.index + " Zofs"
                color: "#6b6b6b"
            }
        }
    }
}
