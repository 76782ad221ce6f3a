import QtQuick
import QtQuick.Controls
import Orzola.Mvvm

// The application's one window; its root frame shows the first page.
ApplicationWindow {
    readonly property Frame rootFrame: frame

    width: 1024
    height: 720

    StackView {
        id: view

        anchors.fill: parent

        Frame {
            id: frame

            stackView: view
        }
    }
}
