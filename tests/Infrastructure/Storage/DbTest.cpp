/*
 * Exercises the creation, seeding, rebuilding, deletion and damage handling of an SQLite file
 * through Db, and checks the outcome in the file itself. Before a test, init points Db at an empty
 * temporary folder; the test then calls Db or runs statements through
 * Db::GetConnection().RunAsync, blocking in Await until they finish. Results are read back with
 * Raw, which has a connection of its own, so a fault in Db's reading cannot hide one in its
 * writing. The folder is state of Db shared by the whole process, so cleanup has to delete the
 * database before init or a test moves on to another folder.
 */
#include "Infrastructure/Storage/Db.h"

#include "Infrastructure/Storage/SqlSession.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Models/Entities/Diet.h"
#include "Models/Entities/Recipe.h"
#include "StorageTesting.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoroFuture>

#include <memory>
#include <utility>

#include <unistd.h>

using namespace Orzola;
using Orzola::Testing::Await;
using StorageTesting::Raw;

namespace {

// One string is one row as Raw renders it: Id, Index, ResourceKey, ServerGetName and
// ServerPostName joined by "|". The Ids run from 1 in seeding order, while Index does not: row 1
// has 388 and row 2 has 387. Changing the order of the seeds therefore breaks the comparison even
// if the values stay the same.
const QStringList dietRows = {
    QStringLiteral("1|388|LactoVegetarian|lacto-vegetarian|Lacto vegetarian"),
    QStringLiteral("2|387|Vegetarian|vegetarian|Lacto-ovo vegetarian"),
    QStringLiteral("3|389|OvoVegetarian|ovo-vegetarian|Ovo vegetarian"),
    QStringLiteral("4|403|Paleo|paleo|Paleo"),
    QStringLiteral("5|390|Pescetarian|pescetarian|Pescetarian"),
    QStringLiteral("6|386|Vegan|vegan|Vegan"),
};

// Same layout as dietRows. The order is that of the keys, DairyFree to WheatFree, and again not
// that of Index, which starts at 396 and ends at 392.
const QStringList allergyRows = {
    QStringLiteral("1|396|DairyFree|dairy-free|Dairy-Free"),
    QStringLiteral("2|397|EggFree|egg-free|Egg-Free"),
    QStringLiteral("3|393|GlutenFree|gluten-free|Gluten-Free"),
    QStringLiteral("4|394|PeanutFree|peanut-free|Peanut-Free"),
    QStringLiteral("5|398|SeafoodFree|seafood-free|Seafood-Free"),
    QStringLiteral("6|399|SesameFree|sesame-free|Sesame-Free"),
    QStringLiteral("7|400|SoyFree|soy-free|Soy-Free"),
    QStringLiteral("8|401|SulfiteFree|sulfite-free|Sulfite-Free"),
    QStringLiteral("9|395|TreeNutFree|tree-nut-free|Tree Nut-Free"),
    QStringLiteral("10|392|WheatFree|wheat-free|Wheat-Free"),
};

// The table name is put in by arg, so one query serves both catalogue tables. The sort by Id
// matters because SQLite promises no row order without it, and the lists above are compared
// position by position.
const QString selectCatalogue = QStringLiteral(
    "SELECT \"Id\", \"Index\", \"ResourceKey\", \"ServerGetName\", \"ServerPostName\" FROM \"%1\" ORDER BY \"Id\"");

const QStringList catalogueColumns = {
    QStringLiteral("Id|integer|1"),
    QStringLiteral("Index|integer|0"),
    QStringLiteral("ResourceKey|varchar|0"),
    QStringLiteral("ServerGetName|varchar|0"),
    QStringLiteral("ServerPostName|varchar|0"),
};

// Reads the diets through the application's connection, not through Raw, so it fails where Db
// cannot open or read its file. Tests use it to provoke exactly that failure, or to make sure a
// connection is open.
QCoro::Task<QList<QVariant>> SelectDiets()
{
    const QFuture<QList<QVariant>> rows =
        Db::GetConnection().RunAsync([](SqlSession &session) { return session.Select(TableMapping::Of<Diet>()); });
    co_return co_await rows;
}

// Counterpart of SelectDiets for the table that StorageTesting::DamagedInside fills with 200 rows,
// so this is the statement that runs into the overwritten pages.
QCoro::Task<QList<QVariant>> SelectRecipes()
{
    const QFuture<QList<QVariant>> rows =
        Db::GetConnection().RunAsync([](SqlSession &session) { return session.Select(TableMapping::Of<Recipe>()); });
    co_return co_await rows;
}

// Gives an empty array both for a file that cannot be opened and for one without content, so a
// caller that must tell the two apart has to check for the file as well.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns a QFuture into a coroutine that Await can run. The future is taken by value, so the
// coroutine holds its own handle while it is suspended; an exception stored in the future is
// thrown again at the co_await.
template <typename T>
QCoro::Task<T> AwaitFuture(QFuture<T> future)
{
    co_return co_await future;
}

} // namespace

// Qt Test calls init and cleanup around every test function and around each of its data rows, so a
// test starts without a database and may leave its own file damaged or locked out.
class DbTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Assigning the new folder destroys the previous QTemporaryDir, which removes that folder
        // from disk. By then cleanup has deleted the database in it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Db::SetFolder(m_dir->path());
    }

    void cleanup()
    {
        // Deletion comes before the unmount: it closes the application's connection, and a file
        // system with an open file on it is busy and refuses umount. Tests that never created a
        // database rely on deletion succeeding without one.
        Await(Db::DeleteDbAsync());
        // The exchange empties m_mount as it hands the path over, so the next cleanup does not try
        // to unmount it a second time.
        if (!m_mount.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {std::exchange(m_mount, QString())});
    }

    void newDatabaseHasTheFourTablesWithTheirColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("Recipe") << QStringLiteral("Recipe")
                                << QStringList{
                                       QStringLiteral("Id|integer|1"),         QStringLiteral("ServerId|varchar|0"),
                                       QStringLiteral("Name|varchar|0"),       QStringLiteral("GroupName|varchar|0"),
                                       QStringLiteral("SourceName|varchar|0"), QStringLiteral("ImagePath|varchar|0"),
                                       QStringLiteral("Zofs|integer|0"),       QStringLiteral("IsZoffed|integer|0"),
                                       QStringLiteral("Json|varchar|0"),       QStringLiteral("ImageBytes|blob|0")};
        QTest::newRow("User") << QStringLiteral("User")
                              << QStringList{QStringLiteral("Id|integer|1"),
                                             QStringLiteral("IsNewUser|integer|0"),
                                             QStringLiteral("IsDietaryPreferencesChanged|integer|0"),
                                             QStringLiteral("Email|varchar|0"),
                                             QStringLiteral("Username|varchar|0"),
                                             QStringLiteral("FirstName|varchar|0"),
                                             QStringLiteral("LastName|varchar|0"),
                                             QStringLiteral("PictureUrl|varchar|0"),
                                             QStringLiteral("DislikedIngredients|varchar|0"),
                                             QStringLiteral("Diets|varchar|0"),
                                             QStringLiteral("Allergies|varchar|0"),
                                             QStringLiteral("AuthenticationProviderName|varchar|0"),
                                             QStringLiteral("Token|varchar|0"),
                                             QStringLiteral("TokenExpiration|bigint|0"),
                                             QStringLiteral("ExternalToken|varchar|0"),
                                             QStringLiteral("ExternalTokenExpiration|bigint|0")};
        QTest::newRow("Diet") << QStringLiteral("Diet") << catalogueColumns;
        QTest::newRow("Allergy") << QStringLiteral("Allergy") << catalogueColumns;
    }

    // Checks the schema in three steps: the set of tables, the columns of one table, and the key's
    // definition. The first step repeats for each row, since a row has its own new database.
    void newDatabaseHasTheFourTablesWithTheirColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        Await(Db::CreateDbAsync());

        // Tables named sqlite_ are left out because SQLite adds sqlite_sequence by itself once a
        // table uses autoincrement. Sorting by rowid gives the order in which the tables were
        // created, which the expected list fixes too.
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                    "AND name NOT LIKE 'sqlite_%' ORDER BY rowid")),
                 (QStringList{QStringLiteral("Recipe"), QStringLiteral("User"), QStringLiteral("Diet"),
                              QStringLiteral("Allergy")}));
        // The type is put in lower case, so the comparison does not depend on how the CREATE
        // statement spells it.
        QCOMPARE(
            Raw(Db::FullPath(), QStringLiteral("SELECT name, lower(type), pk FROM pragma_table_info('%1')").arg(table)),
            columns);
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT sql LIKE '%\"Id\" integer primary key autoincrement%' "
                                                    "FROM sqlite_master WHERE name = '%1'")
                                         .arg(table)),
                 QStringList{QStringLiteral("1")});
    }

    void newDatabaseHoldsTheCatalogueInOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("Diet") << QStringLiteral("Diet") << dietRows;
        QTest::newRow("Allergy") << QStringLiteral("Allergy") << allergyRows;
    }

    // Ids are part of the comparison, so this proves the seeding order as well as the values.
    void newDatabaseHoldsTheCatalogueInOrder()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        Await(Db::CreateDbAsync());
        QCOMPARE(Raw(Db::FullPath(), selectCatalogue.arg(table)), rows);
    }

    void creatingAgainKeepsRowsAndSeedsNothingTwice()
    {
        Await(Db::CreateDbAsync());
        Raw(Db::FullPath(), QStringLiteral("INSERT INTO \"Recipe\"(\"Name\") VALUES ('Soup')"));

        // The second creation meets filled tables. Had it deleted and seeded the diets again,
        // autoincrement would go on counting and their Ids would be 7 to 12, so comparing with
        // dietRows rules that out as well as doubled rows.
        Await(Db::CreateDbAsync());

        QCOMPARE(Raw(Db::FullPath(), selectCatalogue.arg(QStringLiteral("Diet"))), dietRows);
        QCOMPARE(Raw(Db::FullPath(), selectCatalogue.arg(QStringLiteral("Allergy"))), allergyRows);
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT \"Name\" FROM \"Recipe\"")),
                 QStringList{QStringLiteral("Soup")});
    }

    void seedingFailureFailsCreationAndStoresNoCatalogue()
    {
        Await(Db::CreateDbAsync());
        // Both tables are emptied because a catalogue that is already there is not seeded again;
        // only with empty tables does the next creation reach the trigger.
        Raw(Db::FullPath(), QStringLiteral("DELETE FROM \"Diet\""));
        Raw(Db::FullPath(), QStringLiteral("DELETE FROM \"Allergy\""));
        Raw(Db::FullPath(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Allergy\" "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

        QVERIFY_THROWS_EXCEPTION(StorageException, Await(Db::CreateDbAsync()));

        // The trigger refuses allergies only, so diets alone could have been stored. Zero rows
        // show that the two catalogues are stored together or not at all, whichever is written
        // first.
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT count(*) FROM \"Diet\"")),
                 QStringList{QStringLiteral("0")});
    }

    void recreatingReplacesTheDatabaseAndLeavesNothingAside()
    {
        Await(Db::CreateDbAsync());
        Raw(Db::FullPath(), QStringLiteral("INSERT INTO \"Recipe\"(\"Name\") VALUES ('Soup')"));

        Await(Db::RecreateDbAsync());

        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT count(*) FROM \"Recipe\"")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(Raw(Db::FullPath(), selectCatalogue.arg(QStringLiteral("Diet"))), dietRows);
        // The exact list of files also rules out a journal or a set-aside copy of the old database
        // next to the new one.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("orzola.db")});
    }

    // A rebuild for a new version on a full disk: the old database stays as it was.
    void fullDiskKeepsTheDatabaseThatWasToBeRecreated()
    {
        // The small file system is mounted inside the temporary folder, so that filling it up
        // leaves the real disk alone.
        const QString mount = m_dir->filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mount));
        QProcess mounting;
        mounting.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                 QStringLiteral("size=1m"), QStringLiteral("tmpfs"), mount});
        // A mount that is refused, killed or slower than ten seconds ends the test as skipped, not
        // failed, since it says nothing about Db.
        if (!mounting.waitForFinished(10000) || mounting.exitStatus() != QProcess::NormalExit ||
            mounting.exitCode() != 0)
            QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
        // Noted only once the mount has succeeded, so cleanup does not try to unmount a plain
        // folder; and noted before any further check, so a failing one still leaves the unmount to
        // cleanup.
        m_mount = mount;
        Db::SetFolder(mount);
        Await(Db::CreateDbAsync());
        Raw(Db::FullPath(), QStringLiteral("INSERT INTO \"Recipe\"(\"Name\") VALUES ('Soup')"));
        // Taken after the row was added and before the disk is filled: this is the state the
        // failed rebuild has to preserve.
        const QByteArray before = FileBytes(Db::FullPath());
        QFile filler(QDir(mount).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4096 bytes at a time until no more fit, at most 256 blocks on 1 MiB. QFile
        // buffers, so without the flush a write could report success although the disk is already
        // full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();

        // ignoreMessage has to precede the call that logs. It also makes the message compulsory:
        // Qt Test fails the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be created.*full")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("previous one is kept")));
        bool full = false;
        try {
            Await(Db::RecreateDbAsync());
        } catch (const StorageException &error) {
            full = error.IsStorageFull();
        }

        QVERIFY(full);
        // Comparing bytes is stricter than comparing rows: a file rebuilt with the same content
        // would not pass. The row read afterwards shows that the file still opens.
        QCOMPARE(FileBytes(Db::FullPath()), before);
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT \"Name\" FROM \"Recipe\"")),
                 QStringList{QStringLiteral("Soup")});
        QVERIFY(!QFile::exists(Db::FullPath() + QStringLiteral(".previous")));
    }

    void statementOnMissingFileFailsAndCreatesNoFile()
    {
        // SQLite by default creates a missing file when it opens one. The check that follows shows
        // that a mere read does not leave an empty database behind, which would later look like a
        // created one.
        QVERIFY_THROWS_EXCEPTION(StorageException, Await(SelectDiets()));
        QVERIFY(!QFile::exists(Db::FullPath()));
    }

    void deletingMissingDatabaseSucceeds()
    {
        // Deleting is thus repeatable, which cleanup depends on after tests that have deleted
        // their database themselves.
        Await(Db::DeleteDbAsync());
        QVERIFY(!QFile::exists(Db::FullPath()));
    }

    void deletingClosesTheOpenConnectionAndRemovesTheFile()
    {
        Await(Db::CreateDbAsync());
        // The read makes sure that a connection is open when the deletion comes; without it the
        // test would say nothing about closing.
        QCOMPARE(Await(SelectDiets()).size(), dietRows.size());

        Await(Db::DeleteDbAsync());

        QVERIFY(!QFile::exists(Db::FullPath()));
        QVERIFY(!QFile::exists(Db::FullPath() + QStringLiteral("-journal")));
        // An unlinked file stays readable through an open handle on Unix. If the old connection
        // survived the deletion, this read would still find the six diets instead of failing.
        QVERIFY_THROWS_EXCEPTION(StorageException, Await(SelectDiets()));
        QVERIFY(!QFile::exists(Db::FullPath()));
    }

    void fileThatIsNoDatabaseIsKeptAsideAndCreatedAnew_data()
    {
        QTest::addColumn<bool>("olderCopy");
        QTest::newRow("first time") << false;
        QTest::newRow("an older copy is replaced") << true;
    }

    void fileThatIsNoDatabaseIsKeptAsideAndCreatedAnew()
    {
        QFETCH(bool, olderCopy);
        // 4096 letters x have the size of a page but lack the header that every SQLite file begins
        // with, so opening them as a database fails on the first read.
        const QByteArray content(4096, 'x');
        QFile file(Db::FullPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QString aside = Db::FullPath() + QStringLiteral(".corrupt");
        // The older copy has other content and another length than the new one. It is written out
        // and closed when older leaves this block, before the creation starts.
        if (olderCopy) {
            QFile older(aside);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older");
        }

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable and is created anew")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as orzola.db.corrupt")));
        Await(Db::CreateDbAsync());

        QCOMPARE(Raw(Db::FullPath(), selectCatalogue.arg(QStringLiteral("Diet"))), dietRows);
        QFile keptAside(aside);
        QVERIFY(keptAside.open(QIODevice::ReadOnly));
        // Equal to the content just written, so in the second row the "older" copy has been
        // replaced, not kept or added to.
        QCOMPARE(keptAside.readAll(), content);
    }

    // A file written by SQLite whose first page is sound: its tables open, what they hold does not.
    void damageMetByAStatementMarksTheFileForItsRenewal()
    {
        Await(Db::CreateDbAsync());
        // Only the returned bytes are damaged; the file on disk gets 200 recipes and stays sound.
        // The test has to write the bytes back itself.
        const QByteArray bytes = StorageTesting::DamagedInside(Db::FullPath());
        QVERIFY(!bytes.isEmpty());
        // Closes the connection before the file is replaced. Otherwise pages it had already cached
        // could answer the later statement, and the damage would go unnoticed.
        Await(Db::DeleteDbAsync());
        QFile file(Db::FullPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // The damaged file still counts as usable here, because the damage lies behind the first
        // page. This is what makes the later change to unusable the work of the statement.
        QVERIFY(Await(Db::IsUsableAsync()));

        bool damaged = false;
        try {
            // Reading the recipes walks into the overwritten pages; the error must say that the
            // file is unreadable, and on its way it marks the file as damaged.
            Await(SelectRecipes());
        } catch (const StorageException &error) {
            damaged = error.IsUnreadableFile();
        }

        QVERIFY(damaged);
        QVERIFY(Db::IsKnownDamaged());
        // The same call gave true before the statement ran. The bytes have not changed since, only
        // the mark has.
        QVERIFY(!Await(Db::IsUsableAsync()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable and is created anew")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as orzola.db.corrupt")));
        QVERIFY(Await(Db::CreateDbReplacingUnreadableAsync()));
        // The damaged file is kept byte for byte, while its mark must go: a mark left behind would
        // condemn the new, sound file.
        QCOMPARE(FileBytes(Db::FullPath() + QStringLiteral(".corrupt")), bytes);
        QVERIFY(!Db::IsKnownDamaged());
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT count(*) FROM Recipe")), QStringList{QStringLiteral("0")});
        QCOMPARE(Raw(Db::FullPath(), selectCatalogue.arg(QStringLiteral("Diet"))), dietRows);
    }

    // A new version rebuilds the file anyway: its damage goes with it.
    void recreatingADatabaseMarkedDamagedMakesItAnew()
    {
        Await(Db::CreateDbAsync());
        // Sets the mark by hand on a sound file, so the test covers the mark alone and needs no
        // damaged pages.
        Db::NoteDamaged(Db::FullPath());

        Await(Db::RecreateDbAsync());

        QVERIFY(!Db::IsKnownDamaged());
        QCOMPARE(Raw(Db::FullPath(), selectCatalogue.arg(QStringLiteral("Diet"))), dietRows);
        // Unlike the creation that replaces an unreadable file, a rebuild keeps no ".corrupt"
        // copy: one file is left.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("orzola.db")});
    }

    void wholeFileCheckFindsDamageTheTablesDoNotShow()
    {
        Await(Db::CreateDbAsync());
        // First shows that a sound database passes, so the later result cannot come from a check
        // that reports damage everywhere.
        QVERIFY(!Await(Db::CheckDamageAsync()));
        const QByteArray bytes = StorageTesting::DamagedInside(Db::FullPath());
        QVERIFY(!bytes.isEmpty());
        Await(Db::DeleteDbAsync());
        QFile file(Db::FullPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        // No statement has read the recipes since the bytes were written, so the damage is found
        // by the check itself, which then marks the file as a failing statement would.
        QVERIFY(Await(Db::CheckDamageAsync()));

        QVERIFY(Db::IsKnownDamaged());
        QVERIFY(!Await(Db::IsUsableAsync()));
    }

    // A data folder that cannot be written is told as such, not as a service failure.
    void writeInAReadOnlyFolderFailsAsReadOnly()
    {
        Await(Db::CreateDbAsync());
        // The database is made in a writable folder and carried over as bytes, since the folder it
        // goes to will refuse its creation.
        const QByteArray bytes = FileBytes(Db::FullPath());
        Await(Db::DeleteDbAsync());
        const QString folder = m_dir->filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        // Permissions do not bind root, so the two cases need different means to make a folder
        // refuse writes.
        const bool root = geteuid() == 0;
        if (root) {
            // Root writes in any folder: a file system mounted read-only stands for it.
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder}) != 0)
                QSKIP("A file system cannot be mounted here.");
            m_mount = folder;
        }
        Db::SetFolder(folder);
        QFile file(Db::FullPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        if (root) {
            QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                       {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}),
                     0);
        } else {
            // The right to enter the folder stays, or the file could not be reached at all. The
            // file itself remains writable, but SQLite keeps its journal beside it, and a folder
            // without write permission refuses that.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        // Writable again for the cleanup, which deletes the file.
        const auto restore = qScopeGuard([folder, root] {
            // The guard runs when the function returns, so after a failed check too, and still
            // before Qt Test calls cleanup.
            if (root)
                QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-o"), QStringLiteral("remount,rw"), folder});
            else
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        bool readOnly = false;
        try {
            const QFuture<void> inserted = Db::GetConnection().RunAsync([](SqlSession &session) {
                QVariant recipe = QVariant::fromValue(Recipe());
                session.Insert(TableMapping::Of<Recipe>(), recipe);
            });
            // The insert fails on another thread; its exception travels in the future and is
            // thrown here, where it can be caught.
            Await(AwaitFuture(inserted));
        } catch (const StorageException &error) {
            readOnly = error.IsReadOnly();
        }

        QVERIFY(readOnly);
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT count(*) FROM Recipe")), QStringList{QStringLiteral("0")});
    }

    void lockedDatabaseFailsAfterABriefWaitAndKeepsItsRows()
    {
        Await(Db::CreateDbAsync());
        Raw(Db::FullPath(), QStringLiteral("INSERT INTO Recipe (ServerId) VALUES ('kept')"));
        const QString name = QStringLiteral("locking-process");
        {
            // The inner block ends the life of this handle before removeDatabase is called, since
            // Qt warns about removing a connection that is still in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(Db::FullPath());
            QVERIFY(other.open());
            // An exclusive lock keeps other connections from reading as well as writing, so the
            // creation cannot get by even if it has nothing to write.
            QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE"));

            QElapsedTimer waited;
            waited.start();
            bool busy = false;
            try {
                Await(Db::CreateDbAsync());
            } catch (const StorageException &error) {
                // Told as the device's storage being busy, not as a service failure.
                busy = error.IsBusy();
            }
            QVERIFY(busy);
            // The creation may wait for the lock, but the wait must have an end: ten seconds is
            // the most this test accepts.
            QVERIFY2(waited.elapsed() < 10000, QByteArray::number(waited.elapsed()).constData());

            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
        // A locked file must not be taken for an unreadable one. That mistake would move it aside
        // and lose the user's rows, here the one named 'kept'.
        QVERIFY(!QFile::exists(Db::FullPath() + QStringLiteral(".corrupt")));
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT ServerId FROM Recipe")),
                 QStringList{QStringLiteral("kept")});
    }

    // Another process (a background task, or the application beside one) holds the write lock
    // while a transaction here reads and then writes: it waits instead of failing "locked".
    void transactionWaitsForAnotherProcessesWrite()
    {
        Await(Db::CreateDbAsync());
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-process"));
            other.setDatabaseName(Db::FullPath());
            // The commit needs the file to itself and may meet a reader from the other side. With
            // this timeout it waits up to ten seconds for the reader instead of failing.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            QVERIFY(other.open());
            QSqlQuery query(other);
            // IMMEDIATE takes the write lock at once but still lets others read, which is the case
            // in which a transaction can start reading and get stuck at its first write.
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(query.exec(QStringLiteral("DELETE FROM \"Allergy\" WHERE \"Id\" = 1")));

            const QFuture<qsizetype> written = Db::GetConnection().RunAsync([](SqlSession &session) {
                qsizetype diets = 0;
                // If the transaction first took a read lock only, the change to a write lock at
                // DeleteAll could fail at once: SQLite does not wait where two connections would
                // block each other.
                session.InTransaction([&] {
                    diets = session.Select(TableMapping::Of<Diet>()).size();
                    session.DeleteAll(TableMapping::Of<Recipe>());
                });
                return diets;
            });
            // No signal tells when the other side is waiting for the lock: the holder lets go a
            // moment later, as a short write of another process would.
            QTimer::singleShot(300, this, [&other] { QSqlQuery(other).exec(QStringLiteral("COMMIT")); });

            // Blocks until the transaction is through. The timer above fires on this thread, so it
            // depends on the event loop running during the wait.
            QCOMPARE(Await(AwaitFuture(written)), qsizetype(6));
            // One of ten allergies was deleted by the other connection, so nine show that its
            // commit went through as well.
            QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT COUNT(*) FROM \"Allergy\"")),
                     QStringList{QStringLiteral("9")});
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-process"));
    }

    void statementsRunOffTheCallingThreadAndResultsComeBackToIt()
    {
        Await(Db::CreateDbAsync());
        QThread *const caller = QThread::currentThread();
        QThread *ranOn = nullptr;
        QThread *resumedOn = nullptr;
        const DbConnection connection = Db::GetConnection();
        // The coroutine uses the captures of a temporary lambda. That holds because the temporary
        // lives until the end of the full expression, and Await returns only when the coroutine
        // has finished.
        Await([&]() -> QCoro::Task<> {
            const QFuture<QThread *> thread =
                connection.RunAsync([](SqlSession &) { return QThread::currentThread(); });
            ranOn = co_await thread;
            // Taken after the co_await, so it names the thread on which the coroutine went on, not
            // the one that ran the statement.
            resumedOn = QThread::currentThread();
        }());
        QVERIFY(ranOn != nullptr);
        QVERIFY(ranOn != caller);
        QCOMPARE(resumedOn, caller);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the file system a test has mounted, for cleanup to unmount; empty when there is
    // none.
    QString m_mount;
};

// Provides a QCoreApplication without a display, which the event loop, the timers and the SQL
// drivers need.
QTEST_GUILESS_MAIN(DbTest)
#include "DbTest.moc"
