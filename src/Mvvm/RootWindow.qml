import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Orzola.Mvvm

// The application's one window; its root frame shows the first page. Dialogs are drawn on
// the dialog layer, above everything else the window shows, open panes included.
ApplicationWindow {
    readonly property Frame rootFrame: frame
    readonly property Item dialogLayer: dialogs
    // The view shown while no page is, so the window can come up at once.
    property url splashSource

    title: Qt.application.name
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 560

    // Quits the way closing the window does: the suspension work runs first.
    Shortcut {
        sequences: ["Ctrl+Q"]
        onActivated: close()
    }

    Loader {
        anchors.fill: parent
        active: frame.Content === null
        source: splashSource
    }

    StackView {
        id: view

        anchors.fill: parent

        Frame {
            id: frame

            stackView: view
        }
    }

    Item {
        id: dialogs

        parent: T.Overlay.overlay
        anchors.fill: parent
        z: 1000
    }
}
