/*
 * Makes, checks, renews and deletes the local SQLite database, and seeds its diet and allergy
 * tables. File moves run as jobs on DbThread, which close the open database before its files are
 * touched. Damage is remembered by an empty marker file beside the database: CheckDamageAsync
 * leaves it, IsUsableAsync then answers false, and the next creation sets the old file aside and
 * starts a new one. The folder is the state shared by the methods, so SetFolder has to come before
 * the calls that should use it.
 */
#include "Infrastructure/Storage/Db.h"

#include "Infrastructure/InfrastructureLogging.h"
#include "Infrastructure/Storage/SqlSession.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Models/Entities/Allergy.h"
#include "Models/Entities/Diet.h"
#include "Models/Entities/Recipe.h"
#include "Models/Entities/User.h"
#include "Platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace Orzola {

namespace {

const QString databaseName = QStringLiteral("orzola.db");
// The database as it was, while its successor is made.
const QString previousSuffix = QStringLiteral(".previous");
// Beside a file that a statement found damaged: it outlives the process (a background task may
// meet the damage), and the next start makes the file anew.
const QString damagedSuffix = QStringLiteral(".damaged");
// The empty suffix stands for the database file itself; the others are SQLite's side files, found
// by name next to it.
constexpr const char *fileSuffixes[] = {"", "-journal", "-wal", "-shm"};

void RemoveDatabaseFiles(const QString &path)
{
    for (const char *suffix : fileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

// Moves the file with its journals, which belong to it by their names.
bool MoveDatabaseFiles(const QString &from, const QString &to)
{
    // QFile::rename does not overwrite, so the target names are cleared first. With no source
    // files, this still empties the target and returns true.
    RemoveDatabaseFiles(to);
    for (const char *suffix : fileSuffixes) {
        const QString source = from + QLatin1String(suffix);
        if (QFile::exists(source) && !QFile::rename(source, to + QLatin1String(suffix)))
            return false;
    }
    return true;
}

QString &Folder()
{
    // Looked up at the first call and kept until SetFolder replaces it through the returned
    // reference.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return folder;
}

struct CatalogueRow
{
    int Index;
    const char *ResourceKey;
    const char *ServerGetName;
    const char *ServerPostName;
};

// In insertion order: a new database gives them the Id values 1, 2, ... in this order.
constexpr CatalogueRow diets[] = {
    {388, "LactoVegetarian", "lacto-vegetarian", "Lacto vegetarian"},
    {387, "Vegetarian", "vegetarian", "Lacto-ovo vegetarian"},
    {389, "OvoVegetarian", "ovo-vegetarian", "Ovo vegetarian"},
    {403, "Paleo", "paleo", "Paleo"},
    {390, "Pescetarian", "pescetarian", "Pescetarian"},
    {386, "Vegan", "vegan", "Vegan"},
};

// These Ids count in a table of their own: DairyFree is 1 and WheatFree 10 in a new database. A
// row put in the middle would shift the Ids after it there, but not in databases seeded earlier.
constexpr CatalogueRow allergies[] = {
    {396, "DairyFree", "dairy-free", "Dairy-Free"},
    {397, "EggFree", "egg-free", "Egg-Free"},
    {393, "GlutenFree", "gluten-free", "Gluten-Free"},
    {394, "PeanutFree", "peanut-free", "Peanut-Free"},
    {398, "SeafoodFree", "seafood-free", "Seafood-Free"},
    {399, "SesameFree", "sesame-free", "Sesame-Free"},
    {400, "SoyFree", "soy-free", "Soy-Free"},
    {401, "SulfiteFree", "sulfite-free", "Sulfite-Free"},
    {395, "TreeNutFree", "tree-nut-free", "Tree Nut-Free"},
    {392, "WheatFree", "wheat-free", "Wheat-Free"},
};

// Seeds the table of T unless it holds rows already, so a repeated start adds none.
template <typename T, std::size_t N>
void SeedWhenEmpty(SqlSession &session, const CatalogueRow (&rows)[N])
{
    const TableMapping mapping = TableMapping::Of<T>();
    // One row is enough to know. A table with any row is left alone, so an entry added to the
    // arrays reaches only databases whose table is still empty.
    if (!session.Select(mapping, {}, 1).isEmpty())
        return;
    QList<QVariant> entities;
    for (const CatalogueRow &row : rows) {
        T entry;
        entry.Index = row.Index;
        entry.ResourceKey = QString::fromUtf8(row.ResourceKey);
        entry.ServerGetName = QString::fromUtf8(row.ServerGetName);
        entry.ServerPostName = QString::fromUtf8(row.ServerPostName);
        entities.append(QVariant::fromValue(entry));
    }
    session.InsertAll(mapping, entities);
}

} // namespace

QString Db::FullPath()
{
    // Built anew at each call, so it follows SetFolder: the folder /data gives /data/orzola.db.
    return QDir(Folder()).filePath(databaseName);
}

void Db::SetFolder(const QString &folder)
{
    Folder() = folder;
}

DbConnection Db::GetConnection()
{
    // Asks for no creation, unlike the connection in CreateDbReplacingUnreadableAsync: making the
    // file is left to that method.
    return DbConnection(FullPath(), DbConnection::OpenMode::ReadWrite);
}

QCoro::Task<> Db::CreateDbAsync()
{
    QCoro::Task<bool> created = CreateDbReplacingUnreadableAsync();
    co_await created;
}

// Gives true when an unreadable or damaged file was replaced, so its data is no longer in use, and
// false when the tables were made or found in place.
QCoro::Task<bool> Db::CreateDbReplacingUnreadableAsync()
{
    // SQLite creates a missing file but not a missing folder, so this comes first.
    if (!Platform::LocalFiles::MakePrivateFolder(Folder()))
        throw StorageException(QStringLiteral("The local data folder cannot be created."));
    DbConnection connection(FullPath(), DbConnection::OpenMode::ReadWriteCreate);
    // Its tables may still open while what they hold does not.
    if (IsKnownDamaged()) {
        qCWarning(lcDb) << "The database file was found unreadable and is created anew";
        QCoro::Task<> keptAside = KeepCorruptFileAsideAsync();
        co_await keptAside;
        const QFuture<void> created = connection.RunAsync(&Db::CreateTablesAndSeed);
        co_await created;
        co_return true;
    }
    // Temporaries never span a suspension here (see "Coroutines" in CONTRIBUTING.md).
    try {
        const QFuture<void> created = connection.RunAsync(&Db::CreateTablesAndSeed);
        co_await created;
        co_return false;
    } catch (const StorageException &error) {
        // Only an unreadable file is worth replacing. For other failures, such as a full disk, the
        // existing file may be good and stays where it is.
        if (!error.IsUnreadableFile()) {
            qCWarning(lcDb).noquote() << "The database cannot be created:" << error.Message();
            throw;
        }
        qCWarning(lcDb) << "The database file is unreadable and is created anew:" << error.Message();
    }
    // Done after the handler because co_await is not allowed inside a catch block. A failure of
    // this second attempt goes to the caller.
    QCoro::Task<> keptAside = KeepCorruptFileAsideAsync();
    co_await keptAside;
    const QFuture<void> created = connection.RunAsync(&Db::CreateTablesAndSeed);
    co_await created;
    co_return true;
}

// False for a file that is missing, marked damaged, unreadable or lacking one of the four tables.
// Other storage failures are thrown, as they say nothing about the file's content.
QCoro::Task<bool> Db::IsUsableAsync()
{
    if (!QFileInfo::exists(FullPath()) || IsKnownDamaged())
        co_return false;
    try {
        const QFuture<QStringList> read =
            GetConnection().RunAsync([](SqlSession &session) { return session.TableNames(); });
        const QStringList tables = co_await read;
        for (const QString &table : {TableMapping::Of<Recipe>().Table(), TableMapping::Of<User>().Table(),
                                     TableMapping::Of<Diet>().Table(), TableMapping::Of<Allergy>().Table()}) {
            if (!tables.contains(table))
                co_return false;
        }
        co_return true;
    } catch (const StorageException &error) {
        if (!error.IsUnreadableFile())
            throw;
    }
    co_return false;
}

QCoro::Task<bool> Db::CheckDamageAsync()
{
    // No file means no damage, and nothing to mark.
    if (!QFileInfo::exists(FullPath()))
        co_return false;
    try {
        // Noted on the database thread, so that every statement after it knows.
        const QFuture<bool> checked = GetConnection().RunAsync([path = FullPath()](SqlSession &session) {
            // SQLite's quick check answers with the single row "ok" when it finds nothing; any
            // other list, even one finding, counts as damage.
            const QStringList findings = session.QuickCheck();
            if (findings == QStringList{QStringLiteral("ok")})
                return false;
            qCWarning(lcDb) << "The database file is damaged (" << findings.size()
                            << "findings); it is made anew at the next start";
            NoteDamaged(path);
            return true;
        });
        const bool damaged = co_await checked;
        co_return damaged;
    } catch (const StorageException &error) {
        // A damaged file is noted by the failed statement itself.
        if (!error.IsUnreadableFile())
            throw;
    }
    co_return true;
}

bool Db::IsKnownDamaged()
{
    return QFileInfo::exists(FullPath() + damagedSuffix);
}

void Db::NoteDamaged(const QString &path)
{
    // The marker's existence is the whole message; nothing is written into it. Returning early
    // when it exists makes repeated calls harmless.
    QFile marker(path + damagedSuffix);
    if (marker.exists())
        return;
    if (marker.open(QIODevice::WriteOnly, Platform::LocalFiles::PrivateFile))
        marker.close();
    else
        qCWarning(lcDb) << "A damaged database cannot be marked for renewal:" << marker.errorString();
}

QCoro::Task<bool> Db::HoldsUserAsync()
{
    const QFuture<bool> held = GetConnection().RunAsync(
        [](SqlSession &session) { return !session.Select(TableMapping::Of<User>(), {}, 1).isEmpty(); });
    co_return co_await held;
}

QCoro::Task<> Db::KeepCorruptFileAsideAsync()
{
    // What the user had stays for a later rescue, as the settings file's does; one copy only.
    const QFuture<void> keptAside = DbThread::Instance().RunAsync([path = FullPath()] {
        // Closed within the same job as the rename, since an open handle would go on using the
        // renamed file, or block the rename on Windows.
        DbThread::Instance().Close(path);
        // Removed before the early return below, or the database made next would be taken for
        // damaged at the following start.
        QFile::remove(path + damagedSuffix);
        // A file marked damaged may be gone since (deleted by hand): nothing to keep then.
        if (!QFile::exists(path))
            return;
        const QString aside = path + QStringLiteral(".corrupt");
        QFile::remove(aside);
        if (!QFile::rename(path, aside))
            throw StorageException(QStringLiteral("The unreadable database file cannot be kept aside."));
        // Left in place, an old journal would carry the new database's name and SQLite could try
        // to apply it to that file.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        qCWarning(lcDb).noquote() << "The unreadable database file is kept as" << QFileInfo(aside).fileName();
    });
    co_await keptAside;
}

QCoro::Task<> Db::DeleteDbAsync()
{
    const QFuture<void> deleted = DbThread::Instance().RunAsync([path = FullPath()] {
        DbThread::Instance().Close(path);
        for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
            QFile file(path + QLatin1String(suffix));
            if (file.exists() && !file.remove())
                throw StorageException(QStringLiteral("The database file cannot be deleted: ") + file.errorString());
        }
        // Reached only when the files are gone; if one cannot be deleted, the exception leaves the
        // marker standing.
        QFile::remove(path + damagedSuffix);
    });
    co_await deleted;
}

// Works in three steps: the old files become orzola.db.previous, a new database is made, then
// either the old copy is dropped or it is moved back and the failure rethrown.
QCoro::Task<> Db::RecreateDbAsync()
{
    const QString path = FullPath();
    const QFuture<void> setAside = DbThread::Instance().RunAsync([path] {
        DbThread::Instance().Close(path);
        // A file set aside by an attempt that was cut short stays where there is no other.
        if (QFile::exists(path) && !MoveDatabaseFiles(path, path + previousSuffix))
            throw StorageException(QStringLiteral("The database file cannot be set aside."));
        // The new file is made whole; damage of the old one is found again if it comes back.
        QFile::remove(path + damagedSuffix);
    });
    co_await setAside;

    // Held in a variable because the restoring job has to be awaited, which a catch block does not
    // permit.
    std::exception_ptr failure;
    try {
        QCoro::Task<> created = CreateDbAsync();
        co_await created;
    } catch (...) {
        failure = std::current_exception();
    }
    const QFuture<void> settled = DbThread::Instance().RunAsync([path, failed = bool(failure)] {
        if (!failed) {
            RemoveDatabaseFiles(path + previousSuffix);
            QFile::remove(path + damagedSuffix);
            return;
        }
        // The half-made database may still be open, and its files must give up their names before
        // the previous ones can return.
        DbThread::Instance().Close(path);
        RemoveDatabaseFiles(path);
        if (!MoveDatabaseFiles(path + previousSuffix, path))
            qCWarning(lcDb).noquote() << "The previous database is kept as"
                                      << QFileInfo(path).fileName() + previousSuffix;
    });
    co_await settled;
    // Thrown only after the files are settled, so the caller meets the original cause with the
    // restore already tried.
    if (failure) {
        qCWarning(lcDb) << "The database was not made anew; the previous one is kept";
        std::rethrow_exception(failure);
    }
}

void Db::CreateTablesAndSeed(SqlSession &session)
{
    // One transaction covers tables and seed rows: a failure midway rolls both back, so no table
    // is left created but unseeded.
    session.InTransaction([&] {
        session.CreateTable(TableMapping::Of<Recipe>());
        session.CreateTable(TableMapping::Of<User>());
        session.CreateTable(TableMapping::Of<Diet>());
        session.CreateTable(TableMapping::Of<Allergy>());
        SeedData(session);
    });
}

void Db::SeedData(SqlSession &session)
{
    // Needs both tables to exist already. Recipe and User get no rows here.
    SeedWhenEmpty<Diet>(session, diets);
    SeedWhenEmpty<Allergy>(session, allergies);
}

} // namespace Orzola
