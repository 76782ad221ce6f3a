import QtQuick

// A picture that fills its item, cropped to its middle and read at the item's size. A picture
// from a web address goes through the picture provider, which reads no more pixels than the
// item has whatever the picture's aspect: Qt's own reading scales a thin picture up until it
// covers the item, a picture of 2000 by 1 pixels to hundreds of megabytes.
Image {
    id: picture

    // The picture's address: a web address, or one of the application's own.
    property string address

    // Only web addresses start so among the addresses given (the provider takes no other).
    source: picture.address.startsWith("http") ? "image://picture/" + encodeURIComponent(picture.address) : picture.address
    fillMode: Image.PreserveAspectCrop
    asynchronous: true
    sourceSize.width: Math.ceil(width)
    sourceSize.height: Math.ceil(height)
}
