/*
 * Slides a picture inside its frame according to where that frame stands in the window. The
 * watcher's callback, a new picture and a changed movement range all lead to reposition(), which
 * takes the offset from PictureTop(). The range is one value for the whole process: an image
 * entering its first window recomputes it, and a change is passed to the live images through the
 * instance list.
 */
#include "Views/Controls/ParallaxScrollingImage.h"

#include "Services/Platform/PlatformService.h"
#include "Views/Helpers/ScrollPositionWatcher.h"

#include <QQuickWindow>

namespace Orzola::Views::Controls {

namespace {

int movementRange = 0;
QList<QPointer<ParallaxScrollingImage>> instances;

} // namespace

ParallaxScrollingImage::ParallaxScrollingImage(QQuickItem *parent)
    : QQuickItem(parent)
    , _watcher(new Helpers::ScrollPositionWatcher(
          this, [this] { reposition(); }, this))
{
    instances.append(this);
}

ParallaxScrollingImage::~ParallaxScrollingImage()
{
    // This object's own QPointer is not yet null here, as ~QObject clears it later, hence the
    // comparison with `this`.
    instances.removeIf([this](const QPointer<ParallaxScrollingImage> &image) { return !image || image == this; });
}

QUrl ParallaxScrollingImage::Source() const
{
    return _source;
}

void ParallaxScrollingImage::SetSource(const QUrl &source)
{
    if (_source != source) {
        _source = source;
        Q_EMIT SourceChanged();
    }
}

int ParallaxScrollingImage::Size() const
{
    return _size;
}

void ParallaxScrollingImage::SetSize(int size)
{
    if (_size != size) {
        _size = size;
        Q_EMIT SizeChanged();
    }
}

int ParallaxScrollingImage::MovementRange()
{
    return movementRange;
}

QQuickItem *ParallaxScrollingImage::Image() const
{
    return _image;
}

void ParallaxScrollingImage::SetImage(QQuickItem *image)
{
    if (_image != image) {
        _image = image;
        // Before the signal, so that its listeners find the picture already placed.
        reposition();
        Q_EMIT ImageChanged();
    }
}

std::optional<qreal> ParallaxScrollingImage::PictureTop(int range, qreal y, qreal windowHeight)
{
    // The height test also guards the division below.
    if (y > windowHeight || windowHeight <= 0) {
        return std::nullopt;
    }
    const int half = range / 2;
    // With range 100 and height 800, y = 800 gives 0, y = 400 gives -25 and y = -800 gives -100,
    // the full range. An odd range loses its last pixel: 101 also halves to 50.
    return half * y / windowHeight - half;
}

QList<ParallaxScrollingImage *> ParallaxScrollingImage::Instances()
{
    QList<ParallaxScrollingImage *> alive;
    for (const QPointer<ParallaxScrollingImage> &image : std::as_const(instances)) {
        if (image) {
            alive.append(image);
        }
    }
    return alive;
}

void ParallaxScrollingImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Each image measures the window it first appears in; all of them then use its range.
    if (change == ItemSceneChange && value.window && !_measured) {
        _measured = true;
        setMovementRange(PlatformService::ParallaxEffectSize(value.window->width()));
    }
}

void ParallaxScrollingImage::setMovementRange(int range)
{
    if (movementRange == range) {
        return;
    }
    movementRange = range;
    for (ParallaxScrollingImage *image : Instances()) {
        // The value is shared but the signal belongs to each object, so bindings on every image
        // need their own.
        Q_EMIT image->MovementRangeChanged();
        image->reposition();
    }
}

void ParallaxScrollingImage::reposition()
{
    if (!_image || !window()) {
        return;
    }
    // The frame's place, not the picture's: the picture's own offset must not feed back.
    const std::optional<qreal> top = PictureTop(movementRange, Helpers::ScrollPositionWatcher::WindowTop(this),
                                                Helpers::ScrollPositionWatcher::WindowHeight(this));
    if (top) {
        _image->setY(*top);
    }
}

} // namespace Orzola::Views::Controls
