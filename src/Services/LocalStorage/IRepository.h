#pragma once

#include "Infrastructure/Storage/ColumnEquals.h"
#include "Infrastructure/Storage/TableMapping.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariant>

#include <optional>

namespace Orzola {

/// Generic asynchronous access to the local tables; T is a table type (Recipe, User, Diet or
/// Allergy) and its table the one named after it. Reads come in ascending Id order, so "first"
/// is the row with the smallest Id; a missing row is none, not a failure. A failure of the
/// database reaches the awaiting caller as StorageException.
class IRepository
{
public:
    virtual ~IRepository() = default;

    // No temporary spans a suspension in these coroutines (see "Coroutines" in CONTRIBUTING.md).

    template <typename T>
    QCoro::Task<std::optional<T>> FirstOrDefaultAsync()
    {
        QCoro::Task<QList<QVariant>> rows = Select(TableMapping::Of<T>(), {}, 1);
        co_return First<T>(co_await rows);
    }

    template <typename T>
    QCoro::Task<QList<T>> GetAllAsync()
    {
        QCoro::Task<QList<QVariant>> selected = Select(TableMapping::Of<T>(), {}, -1);
        const QList<QVariant> rows = co_await selected;
        QList<T> entities;
        for (const QVariant &row : rows)
            entities.append(row.value<T>());
        co_return entities;
    }

    template <typename T>
    QCoro::Task<std::optional<T>> GetByIdAsync(int id)
    {
        const TableMapping mapping = TableMapping::Of<T>();
        QCoro::Task<QList<QVariant>> rows = Select(mapping, {{mapping.PrimaryKey().Name, id}}, 1);
        co_return First<T>(co_await rows);
    }

    /// The first row whose columns hold all the given values. A name that is not a stored
    /// column, or a protected one, throws std::invalid_argument.
    template <typename T>
    QCoro::Task<std::optional<T>> FindAsync(QList<ColumnEquals> predicate)
    {
        QCoro::Task<QList<QVariant>> rows = Select(TableMapping::Of<T>(), std::move(predicate), 1);
        co_return First<T>(co_await rows);
    }

    /// Inserts t as a new row and writes its new Id into t, which must outlive the task.
    template <typename T>
    QCoro::Task<> InsertAsync(T &t)
    {
        QList<T> single{t};
        QCoro::Task<> inserted = InsertAllAsync(single);
        co_await inserted;
        t = single.first();
    }

    /// Inserts every element, all or none, and writes each one's new Id into it; listOfT must
    /// outlive the task.
    template <typename T>
    QCoro::Task<> InsertAllAsync(QList<T> &listOfT)
    {
        const TableMapping mapping = TableMapping::Of<T>();
        QCoro::Task<QList<QVariant>> keys = InsertAll(mapping, Rows(listOfT));
        SetKeys(mapping, listOfT, co_await keys);
    }

    /// Writes every stored column of t into the row with t's Id.
    template <typename T>
    QCoro::Task<> UpdateAsync(const T &t)
    {
        QCoro::Task<> updated = Update(TableMapping::Of<T>(), QVariant::fromValue(t));
        co_await updated;
    }

    /// Replaces all rows of the table by listOfT in one transaction: when an insert fails, the
    /// old rows stay. Writes each element's new Id into it; listOfT must outlive the task.
    template <typename T>
    QCoro::Task<> OverwriteAsync(QList<T> &listOfT)
    {
        const TableMapping mapping = TableMapping::Of<T>();
        QCoro::Task<QList<QVariant>> keys = Overwrite(mapping, Rows(listOfT));
        SetKeys(mapping, listOfT, co_await keys);
    }

    /// Deletes the row with t's Id.
    template <typename T>
    QCoro::Task<> DeleteAsync(const T &t)
    {
        QCoro::Task<> deleted = Delete(TableMapping::Of<T>(), QVariant::fromValue(t));
        co_await deleted;
    }

    /// Deletes every row; the table's Id counter keeps counting.
    template <typename T>
    QCoro::Task<> DeleteAllAsync()
    {
        QCoro::Task<> deleted = DeleteAll(TableMapping::Of<T>());
        co_await deleted;
    }

protected:
    // Rows travel as QVariants that hold the entity.
    virtual QCoro::Task<QList<QVariant>> Select(TableMapping mapping, QList<ColumnEquals> where, int limit) = 0;
    /// Returns the key that each row received, in order.
    virtual QCoro::Task<QList<QVariant>> InsertAll(TableMapping mapping, QList<QVariant> rows) = 0;
    virtual QCoro::Task<QList<QVariant>> Overwrite(TableMapping mapping, QList<QVariant> rows) = 0;
    virtual QCoro::Task<> Update(TableMapping mapping, QVariant row) = 0;
    virtual QCoro::Task<> Delete(TableMapping mapping, QVariant row) = 0;
    virtual QCoro::Task<> DeleteAll(TableMapping mapping) = 0;

private:
    template <typename T>
    static std::optional<T> First(const QList<QVariant> &rows)
    {
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().value<T>();
    }

    template <typename T>
    static QList<QVariant> Rows(const QList<T> &entities)
    {
        QList<QVariant> rows;
        for (const T &entity : entities)
            rows.append(QVariant::fromValue(entity));
        return rows;
    }

    template <typename T>
    static void SetKeys(const TableMapping &mapping, QList<T> &entities, const QList<QVariant> &keys)
    {
        for (qsizetype i = 0; i < entities.size() && i < keys.size(); ++i)
            mapping.PrimaryKey().Property.writeOnGadget(&entities[i], keys.at(i));
    }
};

} // namespace Orzola
