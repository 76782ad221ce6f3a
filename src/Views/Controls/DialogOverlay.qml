import QtQuick
import Orzola.Views

// One overlay dialog on the window's dialog layer: a shade over the whole window with one
// alert view centred on it, sliding in from above and out below. Driven by the C++ Dialog,
// which also keeps Tab, Return and the focus inside the top one.
FocusScope {
    id: overlay

    // Vertical offset of the alert; 0 is centred.
    property real offset: 0
    // Only the top dialog takes input; the ones beneath only shade.
    property bool interactive: true
    // Set when its closing slide starts: the keyboard has gone back to the opener or below.
    property bool closing: false
    // The alert view; it is as wide as it asks to be, within the window's margins.
    property Item content: null
    readonly property Item contentHolder: box
    readonly property bool sliding: slide.running

    signal shadeTapped
    signal slideFinished
    signal backRequested

    // Starts a slide; one already running stops first, so the last target wins.
    // Untyped: the dialog calls it with QVariant arguments.
    function slideTo(from, to, showing) {
        const start = slide.running ? offset : from;
        slide.stop();
        slide.from = start;
        slide.to = to;
        slide.easing.type = showing ? Easing.OutQuad : Easing.InQuad;
        slide.start();
    }

    onContentChanged: {
        if (content) {
            content.parent = box;
            // Interpreted: 6.4 compiles no function value (arrow function or closure).
            content.width = Qt.binding(() => Math.min(overlay.content.implicitWidth > 0 ? overlay.content.implicitWidth : 440, overlay.width - 2 * 16));
            content.height = Qt.binding(() => Math.min(overlay.content.implicitHeight, overlay.height - 2 * 16));
        }
    }

    anchors.fill: parent
    enabled: interactive
    focus: interactive
    Accessible.role: Accessible.Dialog

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))) {
            overlay.backRequested();
            event.accepted = true;
        }
    }

    NumberAnimation {
        id: slide

        target: overlay
        property: "offset"
        duration: 300
        onFinished: overlay.slideFinished()
    }

    Rectangle {
        id: shade

        anchors.fill: parent
        color: Theme.dialogShade

        // Nothing below the shade is reached: taps, the wheel and hovering stop here.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: mouse => {
                if (mouse.button === Qt.BackButton) {
                    overlay.backRequested();
                } else if (mouse.button === Qt.LeftButton) {
                    overlay.shadeTapped();
                }
            }
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: holder

        anchors.fill: parent
        transform: Translate {
            y: overlay.offset
        }

        Item {
            id: box

            anchors.centerIn: parent
            width: overlay.content ? overlay.content.width : 0
            height: overlay.content ? overlay.content.height : 0

            // A tap on the alert itself never reaches the shade.
            MouseArea {
                anchors.fill: parent
            }
        }
    }
}
