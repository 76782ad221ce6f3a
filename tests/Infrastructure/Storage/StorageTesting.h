#pragma once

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

} // namespace StorageTesting
