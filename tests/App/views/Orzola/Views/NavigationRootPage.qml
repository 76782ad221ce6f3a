import QtQuick
import QtQuick.Controls
import Orzola.Mvvm

// Stands for the navigation shell: a page holding the frame that it hands to the application.
Item {
    property alias frame: shellFrame

    StackView {
        id: view

        anchors.fill: parent
    }

    Frame {
        id: shellFrame

        stackView: view
    }
}
