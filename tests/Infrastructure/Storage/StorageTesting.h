#pragma once

#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QUuid>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// Helpers that the storage and repository tests share.
namespace StorageTesting {

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T>
QCoro::Task<> Settle(QCoro::Task<T> task, std::optional<Stored<T>> &result, std::exception_ptr &failure)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result.emplace();
        } else {
            result = co_await std::move(task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
}

// Runs task to its end in a local event loop, then gives its result or throws its exception.
template <typename T>
T Await(QCoro::Task<T> task)
{
    std::optional<Stored<T>> result;
    std::exception_ptr failure;
    QCoro::waitFor(Settle(std::move(task), result, failure));
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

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

} // namespace StorageTesting
