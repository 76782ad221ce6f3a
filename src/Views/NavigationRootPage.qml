import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orzola.Views

// The navigation shell's page; its menu and content frame come with the shell.
Page {
    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        height: Theme.topBarHeight
        background: Rectangle {
            color: Theme.accent
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingLarge
            spacing: Theme.spacing

            Image {
                source: Theme.assets + "orzola.svg"
                sourceSize: Qt.size(32, 32)
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Accessible.ignored: true
            }

            Label {
                text: "Orzola"
                color: Theme.accentForeground
                font.pixelSize: Theme.fontTitle
                font.bold: true
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingExtraLarge, 420)
        spacing: Theme.spacingLarge

        Image {
            source: Theme.assets + "orzola.svg"
            sourceSize: Qt.size(128, 128)
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 128
            Layout.preferredHeight: 128
            Accessible.ignored: true
        }

        Label {
            text: "Recipes for every taste"
            color: Theme.foreground
            font.pixelSize: Theme.fontHeader
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
