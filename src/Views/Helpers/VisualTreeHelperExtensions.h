#pragma once

#include <QString>

class QQuickItem;

namespace Orzola::Views::Helpers {

/// Searches of the item tree below an element, depth first in pre-order; the element
/// itself is never tested.
class VisualTreeHelperExtensions
{
public:
    /// The first item whose exact type is `typeName`: its QML type ("Button", "ImageButton")
    /// or its C++ class; an item of a derived type does not match.
    static bool FindChildByType(const QQuickItem *parent, const QString &typeName, QQuickItem *&child);
    /// The first item whose objectName is `name` (case-sensitive).
    static bool FindChildByName(const QQuickItem *parent, const QString &name, QQuickItem *&child);

    /// The exact type name that FindChildByType compares.
    static QString TypeName(const QQuickItem *item);
};

} // namespace Orzola::Views::Helpers
