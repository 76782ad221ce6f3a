#pragma once

#include "Infrastructure/Storage/ColumnEquals.h"
#include "Infrastructure/Storage/TableMapping.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace Orzola {

/// The object-relational operations on one open database, run on the database thread.
/// Every statement is built from the table mapping; every value is a bound parameter.
/// Failures throw StorageException.
class SqlSession
{
public:
    explicit SqlSession(QSqlDatabase database);

    /// Creates the table when it is missing; an existing table keeps its rows.
    void CreateTable(const TableMapping &mapping);
    /// The rows that pass every test, by ascending primary key; limit < 0 reads all.
    QList<QVariant> Select(const TableMapping &mapping, const QList<ColumnEquals> &where = {}, int limit = -1);
    /// Inserts entity as a new row and writes the assigned key back into it.
    void Insert(const TableMapping &mapping, QVariant &entity);
    /// Inserts every entity, all or none.
    void InsertAll(const TableMapping &mapping, QList<QVariant> &entities);
    void Update(const TableMapping &mapping, const QVariant &entity);
    void Delete(const TableMapping &mapping, const QVariant &entity);
    void DeleteAll(const TableMapping &mapping);
    /// The names of the tables the database holds.
    QStringList TableNames();
    /// SQLite's quick check of every page: "ok" alone for a sound file, else what is wrong.
    QStringList QuickCheck();

    /// Runs work in one transaction: committed when it returns, rolled back when it throws.
    /// Inside another transaction it joins that one.
    void InTransaction(const std::function<void()> &work);

private:
    QSqlDatabase m_database;
    int m_transactionDepth = 0;
};

} // namespace Orzola
