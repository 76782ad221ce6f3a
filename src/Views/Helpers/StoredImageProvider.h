#pragma once

#include <QQuickImageProvider>

namespace Orzola::Views {

/// Decodes the image bytes of ViewModels::StoredImages for "image://stored/<key>".
class StoredImageProvider : public QQuickImageProvider
{
public:
    /// The most a decoded stored image may take; larger ones are refused by the reader.
    static constexpr int AllocationLimitMegabytes = 64;

    StoredImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace Orzola::Views
