/*
 * Turns table mappings and entities into SQL text with bound values and runs it on one Qt
 * connection. The statements pass through Execute, which throws Qt's error as a StorageException,
 * while Failure keeps SQLite's result code for the callers that sort failures by it. Reading goes
 * from a row through the mapping into a new entity; writing goes the other way. The transaction
 * depth belongs to this object, so nested work joins a running transaction when it uses the same
 * session.
 */
#include "Infrastructure/Storage/SqlSession.h"

#include "Infrastructure/Storage/StorageException.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace Orzola {

namespace {

// The native code arrives as text; text that is no number gives 0, which StorageException takes as
// a failure from outside SQLite.
StorageException Failure(const QSqlError &error)
{
    return StorageException(error.text(), error.nativeErrorCode().toInt());
}

// Prepares statement, binds values in order and runs it.
QSqlQuery Execute(const QSqlDatabase &database, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery query(database);
    // Rows are read once from first to last, so Qt need not cache them; this has to be set before
    // the query runs.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw Failure(query.lastError());
    // Binding is by position, so the values must come in the order of the question marks in the
    // statement.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw Failure(query.lastError());
    return query;
}

// Serves both SET and WHERE: two columns A and B joined with " AND " give "A" = ? AND "B" = ?. In
// a WHERE, a NULL value matches no row, since SQL's = does not hold for NULL.
QString AssignmentList(const QList<TableMapping::Column> &columns, const QString &separator)
{
    QStringList assignments;
    for (const TableMapping::Column &column : columns)
        assignments.append(TableMapping::Quoted(column.Name) + QStringLiteral(" = ?"));
    return assignments.join(separator);
}

} // namespace

SqlSession::SqlSession(QSqlDatabase database)
    : m_database(std::move(database))
{
}

// An existing table is left with the columns it has: a column added to the mapping later is not
// added here.
void SqlSession::CreateTable(const TableMapping &mapping)
{
    QStringList definitions;
    for (const TableMapping::Column &column : mapping.Columns()) {
        QString definition = TableMapping::Quoted(column.Name) + QLatin1Char(' ') + column.SqlType;
        if (column.Name == mapping.PrimaryKey().Name)
            definition += QStringLiteral(" primary key");
        // SQLite takes autoincrement only directly after "integer primary key", so such a key
        // needs a property type that maps to integer, not bigint.
        if (mapping.IsAutoIncrement(column))
            definition += QStringLiteral(" autoincrement");
        definitions.append(definition);
    }
    Execute(m_database, QStringLiteral("CREATE TABLE IF NOT EXISTS %1(%2)")
                            .arg(TableMapping::Quoted(mapping.Table()), definitions.join(QStringLiteral(", "))));
}

QList<QVariant> SqlSession::Select(const TableMapping &mapping, const QList<ColumnEquals> &where, int limit)
{
    // Columns are named rather than taken with *, so result column i is mapping column i whatever
    // their order in the file.
    QStringList names;
    for (const TableMapping::Column &column : mapping.Columns())
        names.append(TableMapping::Quoted(column.Name));
    QString statement = QStringLiteral("SELECT %1 FROM %2")
                            .arg(names.join(QStringLiteral(", ")), TableMapping::Quoted(mapping.Table()));
    QList<TableMapping::Column> tested;
    QVariantList values;
    for (const ColumnEquals &test : where) {
        // A name that is not a column throws here, before a statement runs.
        tested.append(mapping.ColumnNamed(test.Column));
        values.append(test.Value);
    }
    if (!tested.isEmpty())
        statement += QStringLiteral(" WHERE ") + AssignmentList(tested, QStringLiteral(" AND "));
    statement += QStringLiteral(" ORDER BY ") + TableMapping::Quoted(mapping.PrimaryKey().Name);
    // The limit's question mark stands last in the statement, so its value is appended after the
    // tested ones. A limit of 0 reads no rows.
    if (limit >= 0) {
        statement += QStringLiteral(" LIMIT ?");
        values.append(limit);
    }

    QSqlQuery query = Execute(m_database, statement, values);
    QList<QVariant> rows;
    while (query.next()) {
        QVariant entity = mapping.NewEntity();
        for (int i = 0; i < mapping.Columns().size(); ++i)
            mapping.SetValue(entity, mapping.Columns().at(i), query.value(i));
        rows.append(entity);
    }
    // next() returns false at the end and on an error alike; without this test a read that broke
    // off would pass for a complete result.
    if (query.lastError().isValid())
        throw Failure(query.lastError());
    return rows;
}

// The list includes tables SQLite makes for itself, such as sqlite_sequence once a table uses
// autoincrement.
QStringList SqlSession::TableNames()
{
    QSqlQuery query = Execute(m_database, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    if (query.lastError().isValid())
        throw Failure(query.lastError());
    return names;
}

// Damage can show in two ways: as findings in the result, or as an exception when SQLite cannot
// run the check, so a caller has to handle both.
QStringList SqlSession::QuickCheck()
{
    QSqlQuery query = Execute(m_database, QStringLiteral("PRAGMA quick_check"));
    QStringList findings;
    while (query.next())
        findings.append(query.value(0).toString());
    if (query.lastError().isValid())
        throw Failure(query.lastError());
    return findings;
}

void SqlSession::Insert(const TableMapping &mapping, QVariant &entity)
{
    QStringList names;
    QStringList placeholders;
    QVariantList values;
    for (const TableMapping::Column &column : mapping.Columns()) {
        // The key is left out so that SQLite assigns it. A key without autoincrement is inserted
        // as the entity holds it, and a duplicate throws.
        if (mapping.IsAutoIncrement(column))
            continue;
        names.append(TableMapping::Quoted(column.Name));
        placeholders.append(QStringLiteral("?"));
        values.append(mapping.Value(entity, column));
    }
    const QSqlQuery query = Execute(m_database,
                                    QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                                        .arg(TableMapping::Quoted(mapping.Table()), names.join(QStringLiteral(", ")),
                                             placeholders.join(QStringLiteral(", "))),
                                    values);
    if (mapping.IsAutoIncrement(mapping.PrimaryKey()))
        mapping.SetValue(entity, mapping.PrimaryKey(), query.lastInsertId());
}

// When one insert throws, the rows are rolled back, but entities already inserted keep the keys
// written into them.
void SqlSession::InsertAll(const TableMapping &mapping, QList<QVariant> &entities)
{
    InTransaction([&] {
        for (QVariant &entity : entities)
            Insert(mapping, entity);
    });
}

void SqlSession::Update(const TableMapping &mapping, const QVariant &entity)
{
    QList<TableMapping::Column> assigned;
    QVariantList values;
    for (const TableMapping::Column &column : mapping.Columns()) {
        if (column.Name == mapping.PrimaryKey().Name)
            continue;
        assigned.append(column);
        values.append(mapping.Value(entity, column));
    }
    // The key is bound last because its question mark stands in the WHERE, after the assignments.
    // When no row has this key, nothing changes and nothing is thrown.
    values.append(mapping.Value(entity, mapping.PrimaryKey()));
    Execute(m_database,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                .arg(TableMapping::Quoted(mapping.Table()), AssignmentList(assigned, QStringLiteral(", ")),
                     TableMapping::Quoted(mapping.PrimaryKey().Name)),
            values);
}

void SqlSession::Delete(const TableMapping &mapping, const QVariant &entity)
{
    Execute(m_database,
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                .arg(TableMapping::Quoted(mapping.Table()), TableMapping::Quoted(mapping.PrimaryKey().Name)),
            {mapping.Value(entity, mapping.PrimaryKey())});
}

void SqlSession::DeleteAll(const TableMapping &mapping)
{
    Execute(m_database, QStringLiteral("DELETE FROM %1").arg(TableMapping::Quoted(mapping.Table())));
}

void SqlSession::InTransaction(const std::function<void()> &work)
{
    // The outer call alone commits or rolls back. An exception from joined work undoes its writes
    // when it leaves the outer work too.
    if (m_transactionDepth > 0) {
        work();
        return;
    }
    // Taking the write lock at the start lets a busy database be waited for; a deferred
    // transaction that reads first could only fail when it comes to write.
    Execute(m_database, QStringLiteral("BEGIN IMMEDIATE"));
    // Counted after BEGIN has succeeded, so a failed BEGIN leaves the depth at 0 and the next call
    // starts a transaction of its own.
    ++m_transactionDepth;
    try {
        work();
    } catch (...) {
        --m_transactionDepth;
        m_database.rollback();
        throw;
    }
    --m_transactionDepth;
    if (!m_database.commit()) {
        // The error is copied before the rollback, which can replace the connection's last error.
        const QSqlError error = m_database.lastError();
        m_database.rollback();
        throw Failure(error);
    }
}

} // namespace Orzola
