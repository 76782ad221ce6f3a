#pragma once

#include "Infrastructure/Storage/DbConnection.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace Orzola {

class SqlSession;

/// The application's one database file, "orzola.db" in the local data folder: where it lies,
/// its four tables, the diet and allergy catalogue it is seeded with, and its deletion.
class Db
{
public:
    static QString FullPath();
    /// Places the database in folder instead of the local data folder (tests).
    static void SetFolder(const QString &folder);

    /// A connection that opens the existing file only: statements on a missing file fail
    /// and create none.
    static DbConnection GetConnection();
    /// Creates the file when missing, the tables that are missing, and seeds catalogue tables
    /// that are empty, in one transaction. A file that is not a readable database is kept aside
    /// as "orzola.db.corrupt" (replacing an older one) and created anew (logged). A database
    /// that another process keeps locked is waited for briefly, then the failure is thrown.
    static QCoro::Task<> CreateDbAsync();
    /// As CreateDbAsync; true when a file that was not a readable database, or that was found
    /// damaged (IsKnownDamaged), was kept aside for the new one (whatever it held is gone from
    /// the application).
    static QCoro::Task<bool> CreateDbReplacingUnreadableAsync();
    /// Whether the file exists, was not found damaged and reads as a database that holds the
    /// four tables. A file that cannot be read as a database is not usable; any other failure
    /// is thrown. It reads the table names only: the whole file is read by CheckDamageAsync.
    static QCoro::Task<bool> IsUsableAsync();
    /// Reads every page of the file as SQLite's quick check does; it takes as long as the file
    /// is large, so it waits for nothing on screen. A damaged file is marked for renewal at the
    /// next start; true when it is damaged. A failure that says nothing of the file is thrown.
    static QCoro::Task<bool> CheckDamageAsync();
    /// Whether a statement or CheckDamageAsync met the file damaged (in this process or an
    /// earlier one) since it was made.
    static bool IsKnownDamaged();
    /// Database thread, or no statement running: the file at path was met damaged.
    static void NoteDamaged(const QString &path);
    /// Whether the user table holds a row.
    static QCoro::Task<bool> HoldsUserAsync();
    /// Closes the process's connection and deletes the file with its journal files; a missing
    /// file is no failure.
    static QCoro::Task<> DeleteDbAsync();
    /// Replaces the file by a new one, made as CreateDbAsync makes it. The old file is set aside
    /// and deleted only once the new one is made; when that fails (a full disk), the old file
    /// is put back, the failure logged and thrown.
    static QCoro::Task<> RecreateDbAsync();

private:
    static QCoro::Task<> KeepCorruptFileAsideAsync();
    static void CreateTablesAndSeed(SqlSession &session);
    static void SeedData(SqlSession &session);
};

} // namespace Orzola
