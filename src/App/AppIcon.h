#pragma once

#include <QIcon>
#include <QQuickImageProvider>

#include <array>

namespace Orzola {

/// The application's icon as bitmaps rendered from its SVG when the program is built: the
/// window's icon, and the splash's picture as "image://appicon/". Qt's own PNG reader loads
/// them, so the first frame waits neither for an SVG renderer nor for the image-format plugins
/// that Qt Quick's image loading brings in.
class AppIcon : public QQuickImageProvider
{
public:
    static const QString ProviderId;
    /// The renditions, in pixels a side, as the build makes them.
    static constexpr std::array<int, 4> Sizes = {48, 64, 128, 256};

    AppIcon();

    /// Every rendition, each decoded when a size of it is asked for.
    static QIcon WindowIcon();
    /// The smallest rendition at least as large as the larger side asked for (the largest if
    /// none is), scaled to that side; the largest rendition when no size is asked for.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace Orzola
