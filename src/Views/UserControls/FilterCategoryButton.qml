import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// One category of the search filters: its name, the summary of what is set, a dot while set.
ItemDelegate {
    id: category

    property string title
    property string summary
    property bool summaryVisible: false

    // Delegates take no focus by default; a category is a button of its own, and Space
    // presses it as any button.
    focusPolicy: Qt.StrongFocus
    Layout.fillWidth: true
    Accessible.name: title
    padding: Theme.spacingLarge

    FocusRing {
    }

    contentItem: RowLayout {
        spacing: Theme.spacing

        Rectangle {
            width: 8
            height: 8
            radius: 4
            color: category.summaryVisible ? Theme.accent : "transparent"
            Layout.alignment: Qt.AlignVCenter
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            Label {
                text: category.title
                color: Theme.foreground
                font.pixelSize: Theme.fontSubtitle
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            Label {
                visible: category.summaryVisible
                text: category.summary
                color: Theme.accent
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        Icon {
            name: "chevron_right"
            color: Theme.secondaryForeground
        }
    }
}
