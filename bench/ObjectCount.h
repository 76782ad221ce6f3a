#pragma once

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QSet>

namespace OrzolaBench {

struct ObjectCount
{
    int Objects = 0;
    int Items = 0;
};

/// The objects under `root` and `root` itself, each once: its QObject children (attached
/// objects, states, animations, loaders' items) and its child items (a view's delegates are
/// children of its content item only), down to the leaves.
inline ObjectCount CountObjects(QObject *root)
{
    ObjectCount count;
    QSet<QObject *> seen;
    QList<QObject *> pending{root};
    while (!pending.isEmpty()) {
        QObject *object = pending.takeLast();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        ++count.Objects;
        pending += object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            ++count.Items;
            const QList<QQuickItem *> children = item->childItems();
            for (QQuickItem *child : children)
                pending.append(child);
        }
    }
    return count;
}

} // namespace OrzolaBench
