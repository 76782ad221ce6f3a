#pragma once

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QRect>
#include <QSize>
#include <QString>

namespace Orzola::Views {

/// Pictures from web addresses for "image://picture/<percent-encoded address>", fetched
/// through the engines' network access and made to fill the size asked for: the middle of the
/// picture that covers it, read at that size. Qt's own reading scales a picture up until it
/// covers the size, so a picture one pixel high would take gigabytes; this one never makes
/// more pixels than the size, whatever the picture's aspect.
class PictureImageProvider : public QQuickAsyncImageProvider
{
public:
    static inline const QString ProviderId = QStringLiteral("picture");
    /// The longest side a picture is read at, whatever size is asked.
    static constexpr int MaximumEdge = 2048;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    /// The picture of the bytes filling requestedSize, cropped to its middle; a side of 0 or
    /// less takes the other's length, and no side at all the picture's own size; no side is
    /// longer than MaximumEdge. A null image where the bytes are no picture that can be read
    /// (errorString says why). An address asked at no size at all is answered with nothing.
    static QImage Filling(QByteArray bytes, const QSize &requestedSize, QString *errorString);

    /// The clip put on the 8-pixel grid of the picture (grown, or at the picture's edge cut
    /// back), on which libjpeg reads a part of a picture at a fraction of its size.
    static QRect AlignedClip(const QRect &clip, const QSize &pictureSize);
};

} // namespace Orzola::Views
