import QtQuick

// What the window shows while the start is prepared: the icon on the page background. It
// takes nothing from this module (the theme among it), whose loading would hold back the
// window's first frame; its colours are the theme's page background. While the keyring asks
// the person something, it says so and offers to go on without signing in.
Rectangle {
    id: splash

    // Set by the application while the keyring keeps the start waiting.
    property bool keyringWaiting: false
    readonly property SystemPalette systemPalette: SystemPalette {
        id: desktopPalette
    }
    readonly property bool dark: desktopPalette.window.hslLightness < 0.5

    signal goOnWithoutKeyring

    objectName: "splashView"
    color: dark ? "#151515" : "#FAF8F5"

    Image {
        id: icon

        anchors.centerIn: parent
        source: "image://appicon/splash"
        sourceSize.width: 128
        sourceSize.height: 128
        Accessible.ignored: true
    }

    Column {
        objectName: "keyringWait"
        anchors.top: icon.bottom
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(splash.width - 48, 420)
        spacing: 16
        visible: splash.keyringWaiting

        Text {
            width: parent.width
            text: "Waiting for your keyring…"
            color: splash.dark ? "#F2F2F2" : "#1F1F1F"
            font.pixelSize: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Text {
            width: parent.width
            text: "Orzola keeps your sign-in in the keyring. Answer its window to go on signed in."
            color: splash.dark ? "#BDBDBD" : "#5F5F5F"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Rectangle {
            id: goOn

            objectName: "goOnWithoutKeyring"
            anchors.horizontalCenter: parent.horizontalCenter
            width: goOnLabel.implicitWidth + 32
            height: 40
            radius: 4
            color: goOnTap.pressed ? (splash.dark ? "#3A3A3A" : "#E4E0DA") : "transparent"
            border.width: goOn.activeFocus ? 2 : 1
            border.color: goOn.activeFocus ? systemPalette.highlight : (splash.dark ? "#5F5F5F" : "#BDBDBD")
            activeFocusOnTab: true
            focus: splash.keyringWaiting
            Accessible.role: Accessible.Button
            Accessible.name: goOnLabel.text
            Accessible.onPressAction: splash.goOnWithoutKeyring()
            Keys.onReturnPressed: splash.goOnWithoutKeyring()
            Keys.onEnterPressed: splash.goOnWithoutKeyring()
            Keys.onSpacePressed: splash.goOnWithoutKeyring()

            Text {
                id: goOnLabel

                anchors.centerIn: parent
                text: "Continue without signing in"
                color: splash.dark ? "#F2F2F2" : "#1F1F1F"
                font.pixelSize: 14
            }

            TapHandler {
                id: goOnTap

                onTapped: splash.goOnWithoutKeyring()
            }
        }
    }
}
