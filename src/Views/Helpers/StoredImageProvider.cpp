#include "Views/Helpers/StoredImageProvider.h"

#include "ViewModels/StoredImages.h"
#include "Views/ViewsLogging.h"

#include <QBuffer>
#include <QImageReader>

namespace Orzola::Views {

StoredImageProvider::StoredImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
    // Stored bytes came from the network once: a forged header must not claim gigabytes.
    // The limit is the process's, for every image it reads.
    QImageReader::setAllocationLimit(AllocationLimitMegabytes);
}

QImage StoredImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QByteArray bytes = ViewModels::StoredImages::Get(id);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    if (requestedSize.isValid() && reader.size().isValid()) {
        reader.setScaledSize(reader.size().scaled(requestedSize, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcImages) << "Stored image unreadable:" << reader.errorString();
    }
    if (size) {
        *size = image.size();
    }
    return image;
}

} // namespace Orzola::Views
