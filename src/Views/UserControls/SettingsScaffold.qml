import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Mvvm
import Orzola.Views

// The frame of the settings area's pages: the page title, a line under it and the page's
// content in a readable column that scrolls when the window is short.
Page {
    id: scaffold

    property alias heading: titleTxt.text
    property alias subtitle: subtitleTxt.text
    default property alias content: contentColumn.data

    Frame.title: heading

    background: Rectangle {
        color: Theme.pageBackground
    }

    ScrollView {
        id: scroller

        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: column

            x: Math.max(Theme.spacingLarge, (scroller.availableWidth - width) / 2)
            width: Math.min(scroller.availableWidth - 2 * Theme.spacingLarge, 640)
            spacing: Theme.spacingLarge

            Item {
                Layout.preferredHeight: Theme.spacing
            }

            Label {
                id: titleTxt

                objectName: "titleTxt"
                color: Theme.foreground
                font.pixelSize: Theme.fontHeader
                font.bold: true
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
            }

            Label {
                id: subtitleTxt

                visible: text.length > 0
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: -Theme.spacing
            }

            ColumnLayout {
                id: contentColumn

                spacing: Theme.spacingLarge
                Layout.fillWidth: true
            }

            Item {
                Layout.preferredHeight: Theme.spacingLarge
            }
        }
    }
}
