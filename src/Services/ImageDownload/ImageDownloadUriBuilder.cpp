/*
 * Keeps an image address, refused by the constructor when empty, and an optional size; the two are
 * put together and escaped only in Build.
 */
#include "Services/ImageDownload/ImageDownloadUriBuilder.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Services/Server/UriEncoding.h"

namespace Orzola {

ImageDownloadUriBuilder::ImageDownloadUriBuilder(const QString &imageUrl)
    : _imageUrl(ArgumentNullException::ThrowIfEmpty(imageUrl, QStringLiteral("imageUrl")))
{
}

// A later call replaces the earlier size, and an empty value removes it.
ImageDownloadUriBuilder &ImageDownloadUriBuilder::WithSize(std::optional<int> size)
{
    _size = size;
    return *this;
}

QUrl ImageDownloadUriBuilder::Build() const
{
    const QString address = _size ? QStringLiteral("%1=s%2").arg(_imageUrl).arg(*_size) : _imageUrl;
    return UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(address));
}

} // namespace Orzola
