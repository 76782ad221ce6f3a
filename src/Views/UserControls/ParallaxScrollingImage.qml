import QtQuick
import Orzola.Views

// A picture that moves at its own pace behind a square frame as the page scrolls.
ParallaxScrollingImageBase {
    id: frame

    width: size
    height: size
    clip: true
    image: picture

    Image {
        id: picture

        objectName: "Image"
        x: -frame.MovementRange / 2
        width: frame.MovementRange + frame.size
        height: frame.MovementRange + frame.size
        source: frame.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        Accessible.ignored: true
    }
}
