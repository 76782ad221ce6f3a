import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// One kind of the cook's dietary preferences in the search filters: its name over its list.
ColumnLayout {
    id: group

    property string title
    property string text

    spacing: 2
    Layout.fillWidth: true

    Label {
        text: group.title
        color: Theme.foreground
        font.bold: true
    }

    Label {
        text: group.text
        color: Theme.secondaryForeground
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
