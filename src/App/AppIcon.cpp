#include "App/AppIcon.h"

#include "App/AppLogging.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace Orzola {

namespace {

QImage ReadRendition(int pixels)
{
    QImageReader reader(QStringLiteral(":/orzola/icons/orzola-%1.png").arg(pixels), "png");
    // Otherwise the reader loads every image-format plugin to ask it about PNG first.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcProgram) << "The icon's" << pixels << "pixel rendition is unreadable:" << reader.errorString();
    return image;
}

/// The icon at a side of `pixels`: the smallest rendition at least that large (the largest if
/// none is), scaled to it; the largest when no side is asked for (0 or less).
QImage Rendition(int pixels)
{
    const auto rendition = std::ranges::find_if(AppIcon::Sizes, [pixels](int side) { return side >= pixels; });
    const int side = rendition == AppIcon::Sizes.end() || pixels <= 0 ? AppIcon::Sizes.back() : *rendition;
    QImage image = ReadRendition(side);
    if (!image.isNull() && pixels > 0 && side != pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

/// The icon is square: a size asks for its larger side.
int Side(const QSize &size)
{
    return std::max(size.width(), size.height());
}

/// Decodes a rendition only when the platform asks for the icon at some size, as an SVG icon
/// is rendered only then: QIcon's own files are all read when they are added.
class RenditionIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(Rendition(Side(size)));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({size.width(), size.height(), AppIcon::Sizes.back()});
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int pixels : AppIcon::Sizes)
            sizes.append(QSize(pixels, pixels));
        return sizes;
    }

    QIconEngine *clone() const override { return new RenditionIconEngine; }
};

} // namespace

const QString AppIcon::ProviderId = QStringLiteral("appicon");

AppIcon::AppIcon()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QIcon AppIcon::WindowIcon()
{
    return QIcon(new RenditionIconEngine);
}

QImage AppIcon::requestImage(const QString &, QSize *size, const QSize &requestedSize)
{
    QImage image = Rendition(Side(requestedSize));
    if (size)
        *size = image.size();
    return image;
}

} // namespace Orzola
