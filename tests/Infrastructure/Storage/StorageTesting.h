#pragma once

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QUuid>

// Raw access to the database file, which the storage and repository tests share.
namespace StorageTesting {

// Runs statement on a connection of the test's own, beside the application's; rows as "a|b|c".
inline QStringList Raw(const QString &path, const QString &statement)
{
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(statement)) {
                while (query.next()) {
                    QStringList values;
                    for (int i = 0; i < query.record().count(); ++i)
                        values.append(query.value(i).toString());
                    rows.append(values.join(QLatin1Char('|')));
                }
            } else {
                qWarning() << "raw statement failed:" << query.lastError().text();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Makes every insert into table fail from now on, as a full or damaged disk would.
inline void RefuseInsertsInto(const QString &path, const QString &table)
{
    Raw(path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .arg(table));
}

// Makes every change of a row of table fail from now on, as a full or damaged disk would.
inline void RefuseUpdatesOf(const QString &path, const QString &table)
{
    Raw(path,
        QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON \"%1\" BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(table));
}

// Fills the database at path with recipes and returns its bytes with pages 2 to 18 overwritten:
// a file whose first page is sound, so its tables open while what they hold does not. Empty
// where the file cannot be read or stays too small for it.
inline QByteArray DamagedInside(const QString &path)
{
    Raw(path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                             "INSERT INTO Recipe (ServerId, Json) SELECT 'r' || i, hex(randomblob(500)) FROM n"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    constexpr int pageBytes = 4096;
    if (bytes.size() <= 30 * pageBytes)
        return {};
    bytes.replace(pageBytes, 17 * pageBytes, QByteArray(17 * pageBytes, '\x5a'));
    return bytes;
}

} // namespace StorageTesting
