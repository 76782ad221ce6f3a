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

    // Tab may land on a control below the fold or above it: the column scrolls it into sight.
    function revealFocused(): void {
        const window = scaffold.Window.window;
        let item = window ? window.activeFocusItem : null;
        const focused = item;
        while (item && item !== column) {
            item = item.parent;
        }
        if (!item) {
            return;
        }
        const flick = scroller.contentItem as Flickable;
        const top = focused.mapToItem(column, 0, 0).y;
        const bottom = top + focused.height;
        if (top < flick.contentY) {
            flick.contentY = Math.max(0, top - Theme.spacing);
        } else if (bottom > flick.contentY + flick.height) {
            flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, bottom - flick.height + Theme.spacing));
        }
    }

    Connections {
        target: scaffold.Window.window

        function onActiveFocusItemChanged() {
            scaffold.revealFocused();
        }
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
