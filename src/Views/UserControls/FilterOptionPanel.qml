import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// The options of one search filter category under its title, with a reset where there is one.
Item {
    id: panel

    property string title
    // The content takes the whole height (a list) instead of scrolling as a column.
    property bool fills: false
    property bool resettable: true
    default property alias content: column.data

    signal reset

    anchors.fill: parent

    // From the top at their natural height, scrolling when taller than the panel; a list
    // takes the whole height and scrolls itself.
    Flickable {
        id: optionScroller

        objectName: "optionScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: panel.fills ? height : column.implicitHeight + 2 * Theme.spacingLarge
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: optionScroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: column

            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: optionScroller.width - 2 * Theme.spacingLarge
            height: panel.fills ? optionScroller.height - 2 * Theme.spacingLarge : implicitHeight
            spacing: Theme.spacing

            RowLayout {
                Layout.fillWidth: true

                Label {
                    text: panel.title
                    color: Theme.foreground
                    font.pixelSize: Theme.fontSubtitle
                    font.bold: true
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }

                Button {
                    objectName: "resetButton"
                    visible: panel.resettable && panel.title.length > 0
                    text: "Reset"
                    flat: true
                    onClicked: panel.reset()

                    FocusRing {
                    }
                }
            }
        }
    }
}
