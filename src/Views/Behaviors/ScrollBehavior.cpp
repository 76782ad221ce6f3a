/*
 * Shifts an Image vertically in step with its parent's place in the window. The first change of
 * `enabled` on such an item creates a watcher whose callback is reposition(); later changes keep
 * that watcher. Each change also adds a weak entry to a file-wide list, which Images() reads.
 */
#include "Views/Behaviors/ScrollBehavior.h"

#include "Views/Helpers/ScrollPositionWatcher.h"

namespace Orzola::Views::Behaviors {

namespace {

QList<QPointer<QQuickItem>> images;

} // namespace

ScrollBehavior::ScrollBehavior(QObject *parent)
    : QObject(parent)
{
}

ScrollBehavior::~ScrollBehavior() = default;

ScrollBehavior *ScrollBehavior::qmlAttachedProperties(QObject *object)
{
    return new ScrollBehavior(object);
}

bool ScrollBehavior::Enabled() const
{
    return _enabled;
}

void ScrollBehavior::SetEnabled(bool enabled)
{
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    auto *item = qobject_cast<QQuickItem *>(parent());
    // Tested by class name, since Qt keeps QQuickImage in its private headers.
    if (item && item->inherits("QQuickImage")) {
        images.append(item);
        if (!_watcher) {
            _image = item;
            // The parent's place, not the picture's: the picture's own offset must not feed back.
            _watcher = std::make_unique<Helpers::ScrollPositionWatcher>(item->parentItem() ? item->parentItem() : item,
                                                                        [this] { reposition(); });
            // Places the picture now, without waiting for the watcher's callback.
            reposition();
        }
    }
    Q_EMIT EnabledChanged();
}

QList<QQuickItem *> ScrollBehavior::Images()
{
    // Items destroyed since the last call have left null entries.
    images.removeIf([](const QPointer<QQuickItem> &image) { return !image; });
    QList<QQuickItem *> alive;
    for (const QPointer<QQuickItem> &image : std::as_const(images)) {
        alive.append(image);
    }
    return alive;
}

void ScrollBehavior::reposition()
{
    const QQuickItem *frame = _image ? _image->parentItem() : nullptr;
    const qreal height = Helpers::ScrollPositionWatcher::WindowHeight(frame);
    if (frame && height > 0) {
        // A parent top of 200 in a window 800 high gives 60 * 200 / 800 = 15.
        _image->setY(Travel * Helpers::ScrollPositionWatcher::WindowTop(frame) / height);
    }
}

} // namespace Orzola::Views::Behaviors
