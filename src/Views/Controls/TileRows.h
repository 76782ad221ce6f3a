#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Orzola::Views::Controls {

/// A list model's items cut into rows of `columns`, for a ListView of rows of tiles: a list
/// reuses the rows it scrolls past, where a grid makes a new cell for every item. The role
/// "items" holds a row's values of the model's role "item"; a change anywhere in the model
/// changes the rows from there on. Insertions and removals reach the rows together at the
/// next turn of the event loop, as a view takes them: a page added item by item is one
/// change of `count`, not one per item. Fetching more is the model's own.
class TileRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ Model WRITE SetModel NOTIFY ModelChanged FINAL)
    Q_PROPERTY(int columns READ Columns WRITE SetColumns NOTIFY ColumnsChanged FINAL)
    Q_PROPERTY(int count READ Count NOTIFY CountChanged FINAL)

public:
    enum Role { ItemsRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    QAbstractItemModel *Model() const;
    void SetModel(QAbstractItemModel *model);
    int Columns() const;
    /// Values below 1 become 1.
    void SetColumns(int columns);
    /// The items, all rows together.
    int Count() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    /// A view made `row` or took it back from its pool: at the last row the model is asked for
    /// more, as views ask when they make their last item (they do not for a pooled one).
    Q_INVOKABLE void RowShown(int row);

Q_SIGNALS:
    void ModelChanged();
    void ColumnsChanged();
    void CountChanged();
    /// The model's items were replaced by others while rows were shown: the rows that stay take
    /// the new items in place, as changes of their data, and no reset reaches the views. (In
    /// lower case: QML finds a handler onItemsReplaced only for a signal named so.)
    void itemsReplaced();

private:
    int RowsFor(int items) const;
    int ItemRole() const;
    void Defer(int first);
    void ApplyChanges();
    // Cuts `count` items into rows of `columns`, the items from `first` on being other than
    // the rows held; the rows that come or go are at the end.
    void Recut(int first, int count, int columns);
    void Reset();

    QPointer<QAbstractItemModel> m_model;
    int m_columns = 1;
    // The items the rows were last told about; the model may already hold more.
    int m_count = 0;
    // The first item changed since the rows were last told; none: no change waits.
    std::optional<int> m_changedFrom;
    // A reset of the model that began while rows were shown.
    bool m_resettingShownRows = false;
};

} // namespace Orzola::Views::Controls
