#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Orzola {

/// Makes the sized address of a resizable recipe image: the image address followed by "=s"
/// and the edge length in pixels.
class ImageDownloadUriBuilder
{
public:
    /// Throws ArgumentNullException naming "imageUrl" when the address is empty.
    explicit ImageDownloadUriBuilder(const QString &imageUrl);

    /// None leaves the address unsized.
    ImageDownloadUriBuilder &WithSize(std::optional<int> size);
    /// Characters that may not appear in an address are percent-encoded; reserved ones and
    /// existing escapes stay. Throws std::invalid_argument when the result is not absolute.
    QUrl Build() const;

private:
    QString _imageUrl;
    std::optional<int> _size;
};

} // namespace Orzola
