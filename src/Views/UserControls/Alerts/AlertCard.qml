import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// The look every alert shares: an icon, a title, a text and the alert's buttons on a card.
Pane {
    id: card

    property string iconName: "info"
    property string title
    property string text
    default property alias buttons: buttonRow.data
    // Choices listed between the text and the buttons.
    property alias options: optionsColumn.data

    implicitWidth: 440
    padding: Theme.spacingExtraLarge
    background: Rectangle {
        color: Theme.surface
        radius: 3 * Theme.cornerRadius
    }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Theme.spacingLarge

        AlertHeader {
            iconName: card.iconName
            title: card.title
            Layout.fillWidth: true
        }

        Label {
            text: card.text
            visible: text.length > 0
            color: Theme.secondaryForeground
            font.pixelSize: Theme.fontBody
            lineHeight: 1.2
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }

        ColumnLayout {
            id: optionsColumn

            visible: children.length > 0
            spacing: 0
            Layout.fillWidth: true
            Layout.leftMargin: -Theme.spacingLarge
            Layout.rightMargin: -Theme.spacingLarge
        }

        RowLayout {
            id: buttonRow

            spacing: Theme.spacing
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: Theme.spacing
        }
    }
}
