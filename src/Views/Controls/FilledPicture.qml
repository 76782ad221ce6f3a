import QtQuick

// A picture that fills its item, cropped to its middle and read at the item's size. A picture
// from a web address goes through the picture provider, which reads no more pixels than the
// item has whatever the picture's aspect: Qt's own reading scales a thin picture up until it
// covers the item, a picture of 2000 by 1 pixels to hundreds of megabytes.
// Each size asked is a new read of the picture, so the size asked follows the item only when the
// item outgrows it or takes another shape, and never before the item has a size (a picture
// asked at no size would be read whole).
Image {
    id: picture

    // The picture's address: a web address, or one of the application's own.
    property string address
    // The size the picture is read at; empty until the item has a size.
    property size readSize: Qt.size(0, 0)

    // Only web addresses start so among the addresses given (the provider takes no other).
    readonly property bool fromTheWeb: picture.address.startsWith("http")
    readonly property bool hasReadSize: picture.readSize.width > 0 && picture.readSize.height > 0

    function fitReadSize() {
        const width = Math.ceil(picture.width);
        const height = Math.ceil(picture.height);
        if (width <= 0 || height <= 0)
            return;
        const outgrown = width > picture.readSize.width || height > picture.readSize.height;
        const reshaped = picture.hasReadSize && Math.abs(width / height - picture.readSize.width / picture.readSize.height) > 0.1 * width / height;
        if (picture.hasReadSize && !outgrown && !reshaped)
            return;
        // Read first at the item's size; an item that grows is read again with a quarter more
        // room, so that growing by steps reads it a few times only. The longer side is bounded.
        const bound = 2048;
        const room = Math.min(picture.hasReadSize && !reshaped ? 1.25 : 1, bound / Math.max(width, height));
        picture.readSize = Qt.size(Math.max(1, Math.ceil(width * room)), Math.max(1, Math.ceil(height * room)));
    }

    source: !picture.fromTheWeb ? picture.address : (picture.hasReadSize ? "image://picture/" + encodeURIComponent(picture.address) : "")
    fillMode: Image.PreserveAspectCrop
    asynchronous: true
    sourceSize.width: picture.readSize.width
    sourceSize.height: picture.readSize.height

    onWidthChanged: picture.fitReadSize()
    onHeightChanged: picture.fitReadSize()
    Component.onCompleted: picture.fitReadSize()
}
