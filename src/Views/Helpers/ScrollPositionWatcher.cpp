/*
 * Follows the item and each of its ancestors by signal connections that all lead to one callback.
 * rewire() builds the set, at construction and again after a change of parent or window, and the
 * callback then runs once the new set is in place. Only y is followed, so a sideways move does not
 * call back. The static functions read the live position and height and keep no state.
 */
#include "Views/Helpers/ScrollPositionWatcher.h"

#include <QQuickWindow>

#include <utility>

namespace Orzola::Views::Helpers {

ScrollPositionWatcher::ScrollPositionWatcher(QQuickItem *item, std::function<void()> moved, QObject *parent)
    : QObject(parent)
    , m_item(item)
    , m_moved(std::move(moved))
{
    rewire();
}

ScrollPositionWatcher::~ScrollPositionWatcher()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
}

qreal ScrollPositionWatcher::WindowTop(const QQuickItem *item)
{
    return item ? item->mapToScene(QPointF(0, 0)).y() : 0;
}

qreal ScrollPositionWatcher::WindowHeight(const QQuickItem *item)
{
    const QQuickWindow *window = item ? item->window() : nullptr;
    return window ? window->contentItem()->height() : 0;
}

void ScrollPositionWatcher::rewire()
{
    // The old set goes first: an ancestor that stays in the chain would otherwise call back twice
    // for each move.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    if (!m_item) {
        return;
    }
    const auto moved = [this] {
        if (m_moved) {
            m_moved();
        }
    };
    // A new parent anywhere up the chain means other ancestors to follow.
    const auto reparented = [this, moved] {
        // Queued, so that rewire() does not drop the connection whose signal is still being
        // delivered. With this object as the context, the call is discarded if the watcher is
        // destroyed before it runs.
        QMetaObject::invokeMethod(
            this,
            [this, moved] {
                rewire();
                moved();
            },
            Qt::QueuedConnection);
    };
    for (QQuickItem *ancestor = m_item; ancestor; ancestor = ancestor->parentItem()) {
        m_connections.append(connect(ancestor, &QQuickItem::parentChanged, this, reparented));
        m_connections.append(connect(ancestor, &QQuickItem::yChanged, this, moved));
    }
    m_connections.append(connect(m_item, &QQuickItem::windowChanged, this, reparented));
    if (QQuickWindow *window = m_item->window()) {
        m_connections.append(connect(window->contentItem(), &QQuickItem::heightChanged, this, moved));
    }
}

} // namespace Orzola::Views::Helpers
