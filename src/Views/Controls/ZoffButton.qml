import QtQuick
import QtQuick.Templates as T
import Orzola.Views

// The Zof toggle of a recipe: saved (Zoffed) or not (NotZoffed). It can refuse to toggle by
// itself, so that its state follows only what its binding sets; a click is still a click.
T.CheckBox {
    id: control

    // When false a click leaves the checked state as it is; bindings still change it.
    property bool canToggle: true
    // Whether changes of the checked state move through the transitions.
    property bool isAnimationEnabled: false
    // The first state is shown at once; only later changes may animate.
    property bool firstStateShown: false
    // The recipe it saves, for its accessible name.
    property string recipeName: ""

    readonly property string checkStateName: checkState === Qt.Checked ? "Zoffed" : "NotZoffed"

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    spacing: 0
    indicator: null
    background: null
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: recipeName.length === 0 ? (checked ? "Remove from my Zofs" : "Zof this recipe") : checked ? "Remove " + recipeName + " from my Zofs" : "Zof " + recipeName

    // Interpreted: 6.4 compiles no function value (arrow function or closure).
    nextCheckState: function () {
        if (!control.canToggle)
            return control.checkState;
        return control.checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked;
    }

    state: checkStateName
    Component.onCompleted: firstStateShown = true

    // A child, not the content item: the states below name its parts by id, which would make a
    // deferred content item immediate anyway.
    Item {
        anchors.fill: parent
        scale: control.pressed ? 0.9 : (control.hovered ? 1.06 : 1)

        Behavior on scale  {
            NumberAnimation {
                duration: 90
            }
        }

        Image {
            id: notZoffedLook

            objectName: "notZoffedLook"
            anchors.fill: parent
            source: Theme.assets + "zof-off.svg"
            // Drawn off the UI thread the first time; later buttons find it in the cache.
            asynchronous: true
            sourceSize.width: Math.ceil(width)
            sourceSize.height: Math.ceil(height)
            Accessible.ignored: true
        }

        Image {
            id: zoffedLook

            objectName: "zoffedLook"
            anchors.fill: parent
            source: Theme.assets + "zof-on.svg"
            asynchronous: true
            sourceSize.width: Math.ceil(width)
            sourceSize.height: Math.ceil(height)
            Accessible.ignored: true
        }

        // The keyboard's ring.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: width / 2
            color: "transparent"
            border.color: Theme.accent
            border.width: 2
            visible: control.visualFocus
        }
    }

    states: [
        State {
            name: "Zoffed"
            PropertyChanges {
                target: zoffedLook
                opacity: 1
                scale: 1
            }
            PropertyChanges {
                target: notZoffedLook
                opacity: 0
            }
        },
        State {
            name: "NotZoffed"
            PropertyChanges {
                target: zoffedLook
                opacity: 0
                scale: 0.5
            }
            PropertyChanges {
                target: notZoffedLook
                opacity: 1
            }
        }
    ]

    transitions: Transition {
        objectName: "checkTransition"
        enabled: control.isAnimationEnabled && control.firstStateShown

        NumberAnimation {
            properties: "opacity"
            duration: 180
        }
        NumberAnimation {
            target: zoffedLook
            property: "scale"
            duration: 320
            easing.type: Easing.OutBack
        }
    }
}
