import QtQuick
import QtQuick.Controls.Material

// A button that shows an image. `fillMode` follows Image (PreserveAspectFit unless set).
// No page places it now; it stays on purpose, as the button for the application's own
// pictures beside IconButton's font icons (LayoutControlsTest covers it).
Button {
    id: button

    property url source
    property int fillMode: Image.PreserveAspectFit

    Accessible.name: text
    contentItem: Image {
        source: button.source
        fillMode: button.fillMode
        asynchronous: true
        sourceSize.width: button.availableWidth
        sourceSize.height: button.availableHeight
    }
}
