import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orzola.Views

// The thin bar over the home feed: it tells when the recommendations were last personalised,
// spins while new ones load and refreshes them when tapped. It slides down from behind its top
// edge when it shows and back up when it hides; its parent clips it.
Item {
    id: bar

    property bool isVisible: false
    property bool isLoading: false
    property string text: ""
    readonly property alias offset: slide.y
    readonly property bool sliding: slideAnimation.running
    readonly property bool spinning: spinningAnimation.running

    signal refreshed

    implicitHeight: 40
    implicitWidth: row.implicitWidth + 2 * Theme.spacingLarge
    // Hidden at first: collapsed, and at minus its height.
    visible: false
    transform: Translate {
        id: slide
        y: -bar.implicitHeight
    }

    function slideTo(shown: bool) {
        const target = shown ? 0 : -bar.height;
        if (slide.y === target) {
            // Already there, though a slide the other way may have just begun.
            slideAnimation.stop();
            bar.visible = shown;
            return;
        }
        slideAnimation.stop();
        slideAnimation.from = slide.y;
        slideAnimation.to = target;
        slideAnimation.collapseAtEnd = !shown;
        if (shown)
            bar.visible = true;
        slideAnimation.start();
    }

    onIsVisibleChanged: slideTo(isVisible)
    onIsLoadingChanged: {
        if (isLoading) {
            spinningAnimation.start();
        } else {
            spinningAnimation.stop();
            spinner.rotation = 0;
        }
    }

    NumberAnimation {
        id: slideAnimation

        property bool collapseAtEnd: false

        target: slide
        property: "y"
        duration: 650
        easing.type: Easing.Linear
        onFinished: {
            if (collapseAtEnd)
                bar.visible = false;
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.selectedBackground

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.divider
        }
    }

    AbstractButton {
        id: tapArea

        objectName: "refreshTapArea"
        anchors.fill: parent
        hoverEnabled: true
        Accessible.name: "Refresh the recommendations"
        onClicked: bar.refreshed()

        FocusRing {
        }

        background: Rectangle {
            color: tapArea.pressed ? Theme.pressedBackground : (tapArea.hovered ? Theme.hoverBackground : "transparent")
            opacity: 0.6
        }

        // A child, not the content item: its ids are read from outside, which would make a
        // deferred content item immediate anyway.
        RowLayout {
            id: row

            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * Theme.spacingLarge)
            spacing: Theme.spacing

            Icon {
                id: spinner

                objectName: "spinner"
                name: "refresh"
                size: 20
                color: Theme.accent

                RotationAnimation {
                    id: spinningAnimation

                    target: spinner
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                }
            }

            Label {
                text: bar.text
                color: Theme.foreground
                font.pixelSize: Theme.fontBody
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
}
