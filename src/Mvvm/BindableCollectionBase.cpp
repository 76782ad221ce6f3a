#include "Mvvm/BindableCollectionBase.h"

namespace Orzola::Mvvm {

BindableCollectionBase::BindableCollectionBase(QObject *parent)
    : QAbstractListModel(parent)
{
}

int BindableCollectionBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Size());
}

QVariant BindableCollectionBase::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role != ItemRole) {
        return {};
    }
    return ItemAt(index.row());
}

QHash<int, QByteArray> BindableCollectionBase::roleNames() const
{
    return {{ItemRole, QByteArrayLiteral("item")}};
}

} // namespace Orzola::Mvvm
