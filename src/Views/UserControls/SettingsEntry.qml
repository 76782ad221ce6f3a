import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// One entry of a settings list: an icon, a caption with an optional line under it, and an
// arrow when it leads to another page.
ItemDelegate {
    id: entry

    property string iconName
    property string description
    property bool leadsOn: true

    // Delegates take no focus by default; an entry is a button of its own, and Space presses
    // it as any button.
    focusPolicy: Qt.StrongFocus
    Layout.fillWidth: true
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: Theme.spacingLarge - Theme.spacingSmall
    bottomPadding: Theme.spacingLarge - Theme.spacingSmall
    Accessible.name: text
    Accessible.description: description

    FocusRing {
    }

    contentItem: RowLayout {
        spacing: Theme.spacingLarge

        Rectangle {
            color: Theme.accentTint
            radius: width / 2
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40

            Icon {
                anchors.centerIn: parent
                name: entry.iconName
                color: Theme.accent
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            Label {
                text: entry.text
                color: Theme.foreground
                font.pixelSize: Theme.fontSubtitle
                elide: Text.ElideRight
                Layout.fillWidth: true
            }

            Label {
                text: entry.description
                visible: text.length > 0
                color: Theme.secondaryForeground
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Icon {
            name: "chevron_right"
            visible: entry.leadsOn
            color: Theme.secondaryForeground
        }
    }
}
