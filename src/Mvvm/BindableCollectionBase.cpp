/*
 * Maps a derived collection's Size and ItemAt onto Qt's flat list model, so that views read
 * elements by row and role.
 */
#include "Mvvm/BindableCollectionBase.h"

#include "Mvvm/TypeNames.h"

namespace Orzola::Mvvm {

BindableCollectionBase::BindableCollectionBase(QObject *parent)
    : QAbstractListModel(parent)
{
}

int BindableCollectionBase::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows here have no children.
    return parent.isValid() ? 0 : static_cast<int>(Size());
}

QVariant BindableCollectionBase::data(const QModelIndex &index, int role) const
{
    // ItemAt is reached only with a row in range; another role, such as Qt::DisplayRole, gets an
    // invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != ItemRole && role != TypeNameRole)) {
        return {};
    }
    return role == ItemRole ? ItemAt(index.row()) : QVariant(SimpleTypeName(ItemAt(index.row())));
}

QHash<int, QByteArray> BindableCollectionBase::roleNames() const
{
    return {{ItemRole, QByteArrayLiteral("item")}, {TypeNameRole, QByteArrayLiteral("typeName")}};
}

} // namespace Orzola::Mvvm
