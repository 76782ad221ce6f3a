import QtQuick
import QtQuick.Controls
import Orzola.Mvvm

// A page with a panel that names its opener, for the keeper of the keyboard.
Item {
    property alias opener: openerButton
    property alias panel: panelPart
    property alias inPanel: panelButton
    property alias first: firstButton
    property alias initial: initialButton
    property bool declaresInitialFocus: false

    Frame.initialFocus: declaresInitialFocus ? initialButton : null

    Column {
        Button {
            id: firstButton

            text: "First"
        }

        Button {
            id: openerButton

            text: "Opener"
        }

        Button {
            id: initialButton

            text: "Initial"
        }

        Rectangle {
            id: panelPart

            width: 200
            height: 100
            Frame.opener: openerButton
            Keys.onEscapePressed: visible = false

            Button {
                id: panelButton

                text: "In the panel"
                onClicked: panelPart.visible = false
            }
        }
    }
}
