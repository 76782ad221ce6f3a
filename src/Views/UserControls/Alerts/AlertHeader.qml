import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// The head of an alert: its icon in a tinted circle, or a picture, and its title beside it,
// under an optional first line.
RowLayout {
    id: header

    property string iconName: "info"
    // Shown instead of the icon when set.
    property string picture
    property string overline
    property string title
    property int titleSize: Theme.fontTitle

    spacing: Theme.spacingLarge

    Rectangle {
        visible: header.picture.length === 0
        color: Theme.accentTint
        radius: width / 2
        Layout.preferredWidth: 48
        Layout.preferredHeight: 48
        Layout.alignment: Qt.AlignTop

        Icon {
            anchors.centerIn: parent
            name: header.iconName
            color: Theme.accent
            size: 28
        }
    }

    Image {
        visible: header.picture.length > 0
        source: header.picture
        sourceSize.width: 72
        sourceSize.height: 72
        Layout.preferredWidth: 72
        Layout.preferredHeight: 72
        Layout.alignment: Qt.AlignTop
        Accessible.ignored: true
    }

    Label {
        visible: header.overline.length === 0
        text: header.title
        color: Theme.foreground
        font.pixelSize: header.titleSize
        font.bold: true
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
    }

    // With a first line, the two lines stand together beside the picture.
    ColumnLayout {
        visible: header.overline.length > 0
        spacing: 0
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter

        Label {
            text: header.overline
            color: Theme.secondaryForeground
            font.pixelSize: Theme.fontSubtitle
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Label {
            text: header.title
            color: Theme.foreground
            font.pixelSize: header.titleSize
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
