// The least a home screen with tiles can be in Qt Quick, in the application's order: the
// trivial window's first frame, then a navigation pane, a header and a grid of tiles of the
// home's size; compiled ahead, as the application's QML is.
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    width: 1024
    height: 720
    visible: true
    property bool drawn: false
    onFrameSwapped: drawn = true
    Loader {
        anchors.fill: parent
        active: window.drawn
        sourceComponent: Item {
            Pane {
                id: pane
                width: 240
                height: parent.height
                ListView {
                    anchors.fill: parent
                    model: ["Home", "Search", "My Zofs", "Settings", "My account", "About"]
                    delegate: ItemDelegate {
                        required property string modelData
                        width: 216
                        text: modelData
                    }
                }
            }
            Page {
                x: pane.width
                width: parent.width - pane.width
                height: parent.height
                header: ToolBar {
                    Label {
                        anchors.centerIn: parent
                        text: "Home"
                    }
                }
                GridView {
                    anchors.fill: parent
                    cellWidth: 256
                    cellHeight: 256
                    model: 20
                    delegate: BareTile {
                    }
                }
            }
        }
    }
}
