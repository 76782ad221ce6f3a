/*
 * One recursive search serves both lookups, which differ only in the test they pass to it. The
 * match comes back through the reference parameter, which is null whenever the result is false,
 * also for a null parent. TypeName() supplies the name for the lookup by type.
 */
#include "Views/Helpers/VisualTreeHelperExtensions.h"

#include <QMetaClassInfo>
#include <QQuickItem>

#include <functional>

namespace Orzola::Views::Helpers {

namespace {

bool findChild(const QQuickItem *parent, const std::function<bool(const QQuickItem *)> &matches, QQuickItem *&child)
{
    child = nullptr;
    if (!parent) {
        return false;
    }
    const QList<QQuickItem *> children = parent->childItems();
    for (QQuickItem *candidate : children) {
        if (matches(candidate)) {
            child = candidate;
            return true;
        }
        // The whole subtree of a candidate is searched before its next sibling, so a deep match
        // under the first child wins over a shallow one under the second.
        if (findChild(candidate, matches, child)) {
            return true;
        }
    }
    child = nullptr;
    return false;
}

} // namespace

QString VisualTreeHelperExtensions::TypeName(const QQuickItem *item)
{
    // The item must not be null here, unlike the parent given to the searches.
    const QMetaObject *meta = item->metaObject();
    QString name = QString::fromLatin1(meta->className());
    // A type written in QML is named "<Type>_QMLTYPE_<n>" (or "_QML_<n>" when inline).
    for (const QLatin1StringView marker : {QLatin1StringView("_QMLTYPE_"), QLatin1StringView("_QML_")}) {
        // "ImageButton_QMLTYPE_12" becomes "ImageButton". A marker at position 0 is passed over,
        // since cutting there would leave an empty name.
        if (const qsizetype at = name.indexOf(marker); at > 0) {
            return name.left(at);
        }
    }
    // A C++ type registered for QML answers by its QML name.
    const int info = meta->indexOfClassInfo("QML.Element");
    // The lookup also finds entries of base classes, and gives -1 when there is none. Indexes
    // below the offset are inherited; accepting them would let a derived class answer by the QML
    // name of its base.
    if (info >= meta->classInfoOffset()) {
        const QString element = QString::fromLatin1(meta->classInfo(info).value());
        // "auto" and "anonymous" are registration markers, not names, so these types keep their
        // C++ class name.
        if (!element.isEmpty() && element != QLatin1String("auto") && element != QLatin1String("anonymous")) {
            return element;
        }
    }
    return name;
}

bool VisualTreeHelperExtensions::FindChildByType(const QQuickItem *parent, const QString &typeName, QQuickItem *&child)
{
    return findChild(
        parent, [&typeName](const QQuickItem *item) { return TypeName(item) == typeName; }, child);
}

bool VisualTreeHelperExtensions::FindChildByName(const QQuickItem *parent, const QString &name, QQuickItem *&child)
{
    return findChild(
        parent, [&name](const QQuickItem *item) { return item->objectName() == name; }, child);
}

} // namespace Orzola::Views::Helpers
