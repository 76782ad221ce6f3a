import QtQuick

// What the window shows while the start is prepared: the icon on the page background. It
// takes nothing from this module (the theme among it), whose loading would hold back the
// window's first frame; its colours are the theme's page background.
Rectangle {
    readonly property SystemPalette systemPalette: SystemPalette {}

    color: systemPalette.window.hslLightness < 0.5 ? "#151515" : "#FAF8F5"

    Image {
        anchors.centerIn: parent
        source: "image://appicon/splash"
        sourceSize.width: 128
        sourceSize.height: 128
        Accessible.ignored: true
    }
}
