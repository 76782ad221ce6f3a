import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// What a page shows in place of a list with nothing in it (or of content it cannot show): an
// icon, a heading where there is one, a sentence, and any button placed inside.
ColumnLayout {
    id: state

    property string icon
    property string title
    property string text

    spacing: Theme.spacingLarge

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 88
        Layout.preferredHeight: 88
        radius: 44
        color: Theme.selectedBackground

        Icon {
            anchors.centerIn: parent
            name: state.icon
            size: 44
            color: Theme.accent
        }
    }

    Label {
        visible: state.title.length > 0
        text: state.title
        color: Theme.foreground
        font.pixelSize: Theme.fontTitle
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Label {
        text: state.text
        color: Theme.secondaryForeground
        font.pixelSize: Theme.fontBody
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeight: 1.2
        Layout.fillWidth: true
    }
}
