import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orzola.Views

// What a list shows instead of items: an icon, a heading and a sentence, centred.
Item {
    id: emptyState

    property string icon
    property string heading
    property string sentence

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
                name: emptyState.icon
                size: 48
                color: Theme.accent
            }
        }

        Label {
            text: emptyState.heading
            color: Theme.foreground
            font.pixelSize: Theme.fontTitle
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Label {
            text: emptyState.sentence
            color: Theme.secondaryForeground
            font.pixelSize: Theme.fontBody
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
