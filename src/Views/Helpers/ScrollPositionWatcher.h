#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <functional>

namespace Orzola::Views::Helpers {

/// Calls back whenever an item may have moved within its window: when one of its ancestors
/// moves (a Flickable scrolls by moving its content item), when the chain of ancestors changes
/// or when the window's height changes. The parallax effects recompute only then, instead of
/// on every rendered frame.
class ScrollPositionWatcher : public QObject
{
    Q_OBJECT

public:
    ScrollPositionWatcher(QQuickItem *item, std::function<void()> moved, QObject *parent = nullptr);
    ~ScrollPositionWatcher() override;

    /// The item's top in its window's coordinates and the height of the window's content.
    static qreal WindowTop(const QQuickItem *item);
    static qreal WindowHeight(const QQuickItem *item);

private:
    void rewire();

    QPointer<QQuickItem> m_item;
    std::function<void()> m_moved;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace Orzola::Views::Helpers
