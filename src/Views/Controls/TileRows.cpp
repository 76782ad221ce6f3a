/*
 * Maps the flat items of a source model onto list rows and turns its signals into changes of those
 * rows. Insertions and removals go through Defer to a queued ApplyChanges, while a source reset or
 * a new column count is handled at once; these paths meet in Recut, which adds or drops rows at
 * the end and marks the rest as changed. Moves, layout changes and the model's destruction go
 * through Reset instead. m_count is what the views have been told, so it can differ from the
 * model's own row count while a change waits.
 */
#include "Views/Controls/TileRows.h"

#include <algorithm>
#include <utility>

namespace Orzola::Views::Controls {

QAbstractItemModel *TileRows::Model() const
{
    return m_model;
}

void TileRows::SetModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // Without this the former model's signals would go on changing rows that now belong to another
    // model.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);

    beginResetModel();
    m_model = model;
    m_count = model ? model->rowCount() : 0;
    // A change still waiting speaks of the former model's items; the queued ApplyChanges then
    // finds nothing to do.
    m_changedFrom.reset();
    endResetModel();

    if (model) {
        const auto changedFrom = [this](const QModelIndex &parent, int first) {
            if (!parent.isValid())
                Defer(first);
        };
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [changedFrom](const QModelIndex &parent, int first, int) { changedFrom(parent, first); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [changedFrom](const QModelIndex &parent, int first, int) { changedFrom(parent, first); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    // Clamped to the rows already told to the views, as the model may hold items
                    // whose insertion still waits. With 3 columns and 7 items told, a change of
                    // items 4 to 9 gives rows 1 to 2, not 3. Without rows both ends are -1 and
                    // nothing is emitted.
                    const int rows = RowsFor(m_count);
                    const int first = std::min(topLeft.row() / m_columns, rows - 1);
                    const int last = std::min(bottomRight.row() / m_columns, rows - 1);
                    if (!topLeft.parent().isValid() && first >= 0)
                        Q_EMIT dataChanged(index(first), index(last), {ItemsRole});
                });
        // A reset reaches the rows at once: the view asks for more right after it, and
        // must ask while the model still tells what it told its own views. Shown rows given
        // other items keep their delegates: the rows change in place.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            m_changedFrom.reset();
            // With rows on show no reset is begun here, and the flag tells the modelReset handler
            // so.
            m_resettingShownRows = m_count > 0;
            if (!m_resettingShownRows)
                beginResetModel();
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (std::exchange(m_resettingShownRows, false)) {
                // The new items are cut from 0 on. This is emitted before Recut, so a handler
                // still sees the former count and rows.
                if (m_model->rowCount() > 0) {
                    Q_EMIT itemsReplaced();
                    Recut(0, m_model->rowCount(), m_columns);
                    return;
                }
                // The model came back empty, so the rows go by a plain reset after all; its begin
                // was held back above and must come before endResetModel.
                beginResetModel();
            }
            const int countBefore = std::exchange(m_count, m_model->rowCount());
            endResetModel();
            if (m_count != countBefore)
                Q_EMIT CountChanged();
        });
        connect(model, &QAbstractItemModel::rowsMoved, this, &TileRows::Reset);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TileRows::Reset);
        connect(model, &QObject::destroyed, this, &TileRows::Reset);
    }
    Q_EMIT ModelChanged();
    Q_EMIT CountChanged();
}

int TileRows::Columns() const
{
    return m_columns;
}

// Recuts the items already told, by m_count and not the model's row count, so a waiting insertion
// or removal is still left to ApplyChanges.
void TileRows::SetColumns(int columns)
{
    columns = std::max(1, columns);
    if (m_columns == columns)
        return;
    // Rows come or go at the end and the others change: a reset would have the view ask
    // the model for more at once.
    Recut(0, m_count, columns);
    Q_EMIT ColumnsChanged();
}

int TileRows::Count() const
{
    return m_count;
}

int TileRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowsFor(m_count);
}

QVariant TileRows::data(const QModelIndex &index, int role) const
{
    if (role != ItemsRole || !m_model || index.parent().isValid() || index.row() < 0 || index.row() >= RowsFor(m_count))
        return {};

    const int itemRole = ItemRole();
    const int first = index.row() * m_columns;
    // Bounded by both counts: the last row may be short, and the model may have lost items that
    // m_count still includes until the waiting change is applied. With 7 items in 3 columns, row 2
    // starts at item 6 and ends before 7, so it holds one item.
    const int last = std::min({first + m_columns, m_count, m_model->rowCount()});
    QVariantList items;
    items.reserve(last - first);
    for (int row = first; row < last; ++row)
        items.append(m_model->index(row, 0).data(itemRole));
    return items;
}

QHash<int, QByteArray> TileRows::roleNames() const
{
    return {{ItemsRole, QByteArrayLiteral("items")}};
}

bool TileRows::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_model && m_model->canFetchMore({});
}

void TileRows::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_model->fetchMore({});
}

void TileRows::RowShown(int row)
{
    if (row == RowsFor(m_count) - 1)
        fetchMore({});
}

int TileRows::RowsFor(int items) const
{
    // Rounds up, so a part-filled last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows,
    // and no items give 0.
    return (items + m_columns - 1) / m_columns;
}

int TileRows::ItemRole() const
{
    // A model that names no role "item" is read through its display role.
    return m_model ? m_model->roleNames().key(QByteArrayLiteral("item"), Qt::DisplayRole) : Qt::DisplayRole;
}

// The first change queues one ApplyChanges; later ones before it runs just lower the index.
// Insertions at 40, 41 and 12 end as one recut from 12.
void TileRows::Defer(int first)
{
    if (!m_changedFrom)
        QMetaObject::invokeMethod(this, &TileRows::ApplyChanges, Qt::QueuedConnection);
    m_changedFrom = std::min(m_changedFrom.value_or(first), first);
}

void TileRows::ApplyChanges()
{
    // Emptied before Recut emits, so a change made by a slot queues a new call. A reset in the
    // meantime leaves nothing here, and the call does nothing.
    if (const std::optional<int> first = std::exchange(m_changedFrom, std::nullopt); first && m_model)
        Recut(*first, m_model->rowCount(), m_columns);
}

void TileRows::Recut(int first, int count, int columns)
{
    const int countBefore = m_count;
    const int rowsBefore = RowsFor(m_count);
    // Worked out by hand because RowsFor still divides by the old m_columns, which rowsBefore
    // needs.
    const int rowsAfter = (count + columns - 1) / columns;
    if (rowsAfter > rowsBefore)
        beginInsertRows({}, rowsBefore, rowsAfter - 1);
    else if (rowsAfter < rowsBefore)
        beginRemoveRows({}, rowsAfter, rowsBefore - 1);
    // Both fields change between the begin and end calls: views must find the old row count at the
    // first and the new one at the second.
    m_count = count;
    m_columns = columns;
    if (rowsAfter > rowsBefore)
        endInsertRows();
    else if (rowsAfter < rowsBefore)
        endRemoveRows();
    // The rows that were there before and hold other items now; new rows are read afresh.
    const int firstChanged = first / m_columns;
    // Stops at the last row that exists both before and after. Going from 7 to 10 items in 3
    // columns with first = 7 inserts row 3 and reports row 2, which was part-filled. From 6 items
    // with first = 6, firstChanged is 2 and lastChanged 1, so no row is reported.
    const int lastChanged = std::min(rowsBefore, rowsAfter) - 1;
    if (firstChanged <= lastChanged)
        Q_EMIT dataChanged(index(firstChanged), index(lastChanged), {ItemsRole});
    if (m_count != countBefore)
        Q_EMIT CountChanged();
}

// Rereads everything, for changes with no single first item. When the model is destroyed, QPointer
// is already null as the signal arrives, so the count falls to 0.
void TileRows::Reset()
{
    m_changedFrom.reset();
    const int countBefore = m_count;
    beginResetModel();
    m_count = m_model ? m_model->rowCount() : 0;
    endResetModel();
    if (m_count != countBefore)
        Q_EMIT CountChanged();
}

} // namespace Orzola::Views::Controls
