#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Mvvm {

/// The list-model side of BindableCollection<T>: the role "item" holds the element (a
/// QObject for collections of view models, the value otherwise), and "typeName" the simple
/// name of its type, on which a DelegateChooser picks a delegate.
class BindableCollectionBase : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { ItemRole = Qt::UserRole + 1, TypeNameRole };

    explicit BindableCollectionBase(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    virtual qsizetype Size() const = 0;
    virtual QVariant ItemAt(qsizetype index) const = 0;
};

} // namespace Orzola::Mvvm
