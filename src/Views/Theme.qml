pragma Singleton
import QtQuick

// The application's colours, spacing and type sizes; pages take every colour from here.
QtObject {
    id: theme

    readonly property SystemPalette palette: SystemPalette {
        id: desktopPalette
    }
    // Follows the desktop's light or dark scheme, as the Material style does.
    readonly property bool dark: desktopPalette.window.hslLightness < 0.5

    readonly property color accent: "#E4572E"
    readonly property color accentForeground: "#FFFFFF"
    readonly property color pageBackground: dark ? "#151515" : "#FAF8F5"
    readonly property color surface: dark ? "#222222" : "#FFFFFF"
    readonly property color foreground: dark ? "#F2F2F2" : "#212121"
    readonly property color secondaryForeground: dark ? "#B0B0B0" : "#6B6B6B"
    readonly property color divider: dark ? "#3A3A3A" : "#E4E0DA"
    readonly property color shade: "#000000"
    // Behind the open dialog.
    readonly property color dialogShade: Qt.rgba(0, 0, 0, 180 / 255)
    // The accent, faintly: a chosen row, a hint's background, every other row of a table.
    readonly property color accentTint: Qt.rgba(accent.r, accent.g, accent.b, 0.12)
    readonly property color accentSelectedTint: Qt.rgba(accent.r, accent.g, accent.b, 0.16)
    readonly property color accentRowTint: Qt.rgba(accent.r, accent.g, accent.b, 0.05)
    // Over a recipe's picture: the gradient that darkens its lower part, the texts and icons
    // on it, and the round buttons' backgrounds.
    readonly property color imageScrim: Qt.rgba(0, 0, 0, 0.55)
    readonly property color imageScrimDeep: Qt.rgba(0, 0, 0, 0.75)
    readonly property color onImage: "#FFFFFF"
    readonly property color onImageSecondary: "#E0E0E0"
    readonly property color onImageButton: Qt.rgba(0, 0, 0, 0.35)
    // Menu entries: chosen, under the pointer, pressed.
    readonly property color selectedBackground: dark ? "#3A2A24" : "#FBE6DF"
    readonly property color hoverBackground: dark ? "#2C2C2C" : "#F1EDE8"
    readonly property color pressedBackground: dark ? "#343434" : "#E8E3DC"
    // The sign-in buttons wear their providers' colours.
    readonly property color facebook: "#1877F2"
    readonly property color facebookForeground: "#FFFFFF"
    // The tour's slide dots: the others and the one shown.
    readonly property color pageIndicator: dark ? "#5A5A5A" : "#D8D2CA"
    readonly property color pageIndicatorSelected: accent
    // The keyboard focus ring: a light line inside a dark one, so it shows on the accent, on
    // the surfaces and on the dark gradient over a recipe's picture alike.
    readonly property color focusRing: "#FFFFFF"
    readonly property color focusRingOutline: "#1B1B1B"
    readonly property int focusRingWidth: 2

    readonly property int spacingSmall: 4
    readonly property int spacing: 8
    readonly property int spacingLarge: 16
    readonly property int spacingExtraLarge: 24
    readonly property int cornerRadius: 4

    readonly property int fontSmall: 12
    readonly property int fontBody: 14
    readonly property int fontSubtitle: 16
    readonly property int fontTitle: 20
    readonly property int fontHeader: 28

    readonly property int iconSize: 24
    readonly property int topBarHeight: 56
    readonly property int paneWidth: 256

    // Window widths where the layout changes.
    readonly property int narrowBelow: 720
    readonly property int mediumBelow: 1024
    readonly property int wideBelow: 1600

    readonly property string assets: "qrc:/qt/qml/Orzola/Views/Assets/"
}
