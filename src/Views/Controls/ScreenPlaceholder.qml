import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// Stands for a screen that is not built yet: its name and icon on the page background.
Item {
    id: placeholder

    property string title
    property string icon

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
        spacing: Theme.spacingLarge

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            radius: 48
            color: Theme.selectedBackground

            Icon {
                anchors.centerIn: parent
                name: placeholder.icon
                size: 48
                color: Theme.accent
            }
        }

        Label {
            text: placeholder.title
            color: Theme.foreground
            font.pixelSize: Theme.fontHeader
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
