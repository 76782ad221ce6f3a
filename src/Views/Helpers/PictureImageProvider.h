#pragma once

#include <QImage>
#include <QQuickAsyncImageProvider>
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

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    /// The picture of the bytes filling requestedSize, cropped to its middle; a side of 0 or
    /// less takes the other's length, and no side at all the picture's own size. A null image
    /// where the bytes are no picture that can be read (errorString says why).
    static QImage Filling(QByteArray bytes, const QSize &requestedSize, QString *errorString);
};

} // namespace Orzola::Views
