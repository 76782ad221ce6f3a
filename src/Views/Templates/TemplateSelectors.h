#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Templates {

/// The template keys of the grouped and typed lists: a DelegateChooser shows the delegate
/// whose role value is the key. No key (empty) means the item is shown without a template.
class TemplateSelectors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// The simple name of the item's type, without namespace: "RecipeViewModel", "Filter".
    Q_INVOKABLE static QString TypeName(const QVariant &item);
    /// The default selector: the item's type name; empty for no item.
    Q_INVOKABLE static QString SelectTemplate(const QVariant &item);
    /// The header template of a ListViewGroupItem, by the type of its content.
    Q_INVOKABLE static QString SelectHeaderTemplate(const QVariant &item);
    /// The content template of a ListViewGroupChildItem: its key.
    Q_INVOKABLE static QString SelectItemContentTemplate(const QVariant &item);

    /// For a template's data: true when `item` is of `typeName`; false for none; for any
    /// other type it raises `message` as an error in the calling QML.
    /// The text of `member` of a template's data, empty for none. Reads properties, and
    /// the catalogue's display names, which are no stored column and so no property.
    Q_INVOKABLE static QString MemberText(const QVariant &item, const QString &member);

    Q_INVOKABLE bool RequireType(const QVariant &item, const QString &typeName, const QString &message);
};

} // namespace Orzola::Views::Templates
