/*
 * Turns the data of a list item into the string that selects its QML template, and reads text from
 * that data by member name. The choice rests on the type name from TypeName, except for group
 * children, which carry their own key. Nothing is stored between calls, and apart from
 * RequireType, which can raise a QML error, a missing or unsuitable item gives an empty result.
 */
#include "Views/Templates/TemplateSelectors.h"

#include "Models/Entities/Allergy.h"
#include "Models/Entities/Diet.h"
#include "Mvvm/TypeNames.h"

#include <QJSEngine>
#include <QMetaProperty>

#include "Views/Data/ListViewGroupChildItem.h"
#include "Views/Data/ListViewGroupItem.h"

namespace Orzola::Views::Templates {

QString TemplateSelectors::TypeName(const QVariant &item)
{
    return Mvvm::SimpleTypeName(item);
}

QString TemplateSelectors::SelectTemplate(const QVariant &item)
{
    return TypeName(item);
}

QString TemplateSelectors::SelectHeaderTemplate(const QVariant &item)
{
    // Groups are C++ collections, not QML items; a QVariant holds them by pointer.
    const auto *group = dynamic_cast<const Data::ListViewGroupItem *>(item.value<QObject *>());
    if (!group)
        return {};
    const QString name = TypeName(group->Content());
    if (name == QLatin1String("String"))
        return QStringLiteral("ListViewEmptyHeaderTemplate");
    // "Tuple" matches in either case, "pair" only in lower case. Other names, an empty one
    // included, get the simple header.
    if (name.contains(QLatin1String("tuple"), Qt::CaseInsensitive) || name.contains(QLatin1String("pair")))
        return QStringLiteral("ListViewCollectionHeaderTemplate");
    return QStringLiteral("ListViewSimpleHeaderTemplate");
}

QString TemplateSelectors::SelectItemContentTemplate(const QVariant &item)
{
    const auto *child = qobject_cast<const Data::ListViewGroupChildItem *>(item.value<QObject *>());
    return child ? child->Key() : QString();
}

QString TemplateSelectors::MemberText(const QVariant &item, const QString &member)
{
    // These two types are matched exactly; an item of another type goes on to the property lookup
    // below.
    if (member == QLatin1String("NameFromResource")) {
        if (item.metaType() == QMetaType::fromType<Diet>())
            return item.value<Diet>().NameFromResource;
        if (item.metaType() == QMetaType::fromType<Allergy>())
            return item.value<Allergy>().NameFromResource;
    }
    // An object is asked through its property system, where an unknown name gives an invalid value
    // and so empty text.
    if (QObject *object = item.value<QObject *>())
        return object->property(member.toUtf8().constData()).toString();
    // Value types are read through their gadget meta-object. Types without one, such as int, have
    // none, and the index stays -1.
    const QMetaObject *meta = item.metaType().metaObject();
    const int index = meta ? meta->indexOfProperty(member.toUtf8().constData()) : -1;
    return index < 0 ? QString() : meta->property(index).readOnGadget(item.constData()).toString();
}

bool TemplateSelectors::RequireType(const QVariant &item, const QString &typeName, const QString &message)
{
    const QString actual = TypeName(item);
    // An item that has not arrived yet is no error, so it is refused quietly.
    if (actual.isEmpty())
        return false;
    if (actual == typeName)
        return true;
    // The error is only set on the engine and false is still returned. An object without an engine
    // just returns false.
    if (QJSEngine *engine = qjsEngine(this))
        engine->throwError(message);
    return false;
}

} // namespace Orzola::Views::Templates
