import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// One way to share, on the share sheet: an icon and what it does.
ItemDelegate {
    id: option

    property string iconName

    // Delegates take no focus by default; Return and Space press it as a click (Dialog).
    focusPolicy: Qt.StrongFocus
    Layout.fillWidth: true
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    contentItem: RowLayout {
        spacing: Theme.spacingLarge

        Icon {
            name: option.iconName
            color: option.enabled ? Theme.accent : Theme.secondaryForeground
        }

        Label {
            text: option.text
            color: option.enabled ? Theme.foreground : Theme.secondaryForeground
            font.pixelSize: Theme.fontBody
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    FocusRing {
    }
}
