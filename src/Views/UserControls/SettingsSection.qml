import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// A card of settings entries, one under the other, with lines between them.
Pane {
    id: section

    default property alias entries: entryColumn.data

    Layout.fillWidth: true
    padding: 0
    topPadding: Theme.spacing
    bottomPadding: Theme.spacing
    background: Rectangle {
        color: Theme.surface
        radius: 3 * Theme.cornerRadius
        border.color: Theme.divider
    }

    ColumnLayout {
        id: entryColumn

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
    }
}
