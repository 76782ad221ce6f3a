#include "Services/Platform/PlatformService.h"

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Entities/User.h"
#include "Platform/LocalFiles.h"
#include "Platform/LocalSettings.h"
#include "Platform/TileUpdater.h"
#include "Services/LocalStorage/Repository.h"
#include "Settings/AppSettings.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/TemporaryHome.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using Orzola::AppSettings;
using Orzola::Db;
using Orzola::PlatformService;
using Orzola::Platform::LocalFiles;
using Orzola::Platform::LocalSettings;
using Orzola::Platform::TileUpdater;
using Orzola::Testing::Await;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using StorageTesting::Raw;

// Start-up preparation: which database work each installation state leads to, and the
// installation and session identifiers with the one install ping.
class AppSetupTest : public QObject
{
    Q_OBJECT

    enum class Installation { New, NewAgain, SameVersion, ChangedRevision, VersionWithoutMajor };
    // None leaves the database alone and RecipeTableDropped changes it in place. The other kinds
    // delete it first and, except for Missing, put something else in its place.
    enum class Damage { None, RandomBytes, Missing, NoTables, RecipeTableDropped, Truncated, PagesOverwritten };

    // Writes the version parts straight into the settings, as quint16, the type they are read back
    // with. Without a major the key is not written, but an existing one is not removed either, so
    // the caller has to clear the container first.
    static void storeVersion(std::optional<quint16> major, quint16 revision)
    {
        LocalSettings version = LocalSettings::Default().Container(QStringLiteral("AppVersion"));
        if (major)
            version.SetValue(QStringLiteral("Major"), *major);
        version.SetValue(QStringLiteral("Minor"), quint16(0));
        version.SetValue(QStringLiteral("Build"), quint16(0));
        version.SetValue(QStringLiteral("Revision"), revision);
    }

    // The marker is a recipe row that the setup itself does not create. If it is still there after
    // a second setup, the table was kept; an empty list means the table was made anew.
    static QStringList markerRows() { return Raw(Db::FullPath(), QStringLiteral("SELECT ServerId FROM Recipe")); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<Orzola::Testing::TemporaryHome>();
        QVERIFY(m_home->IsValid());
        // The folder lies inside the temporary home, so the home has to exist first.
        Db::SetFolder(m_home->FilePath(QStringLiteral("db")));
        // The tokens' key goes to a key file in the test's home, never to a keyring.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QByteArray("unix:path=") + QFile::encodeName(m_home->FilePath(QStringLiteral("no-bus"))));
        m_deepLink = std::make_unique<StandInServer>();
        QVERIFY(m_deepLink->Start());
        m_deepLink->Route("POST", "/v1/install", StandInResponse::Json(QByteArrayLiteral("{}"), 200));
        // Set before a test builds its service, so that the ping goes to the local server. The
        // address is read from the server after it has started.
        qputenv("ORZOLA_DEEP_LINK_SERVICE_URL", m_deepLink->BaseUrl().toUtf8());
    }

    void cleanup()
    {
        // The database file lies in the home, so it is deleted while that folder still exists.
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_DEEP_LINK_SERVICE_URL");
        m_deepLink.reset();
        m_home.reset();
    }

    void setupDoesTheDatabaseWorkOfTheInstallationState_data()
    {
        QTest::addColumn<Installation>("installation");
        // Tells whether the marker row must survive the tested setup. For the new installation no
        // marker is inserted, so false means just an empty table there.
        QTest::addColumn<bool>("markerKept");

        QTest::newRow("new installation creates and seeds") << Installation::New << false;
        QTest::newRow("still new: tables stay, seed not repeated") << Installation::NewAgain << true;
        QTest::newRow("same version: no database work") << Installation::SameVersion << true;
        QTest::newRow("changed revision: rebuilt") << Installation::ChangedRevision << false;
        QTest::newRow("version without Major: rebuilt") << Installation::VersionWithoutMajor << false;
    }

    void setupDoesTheDatabaseWorkOfTheInstallationState()
    {
        QFETCH(Installation, installation);
        QFETCH(bool, markerKept);

        PlatformService platform;
        // Every state but New needs an earlier start to build on: a full setup, then a marker to
        // recognise its database by.
        if (installation != Installation::New) {
            Await(platform.SetupAppAsync());
            Raw(Db::FullPath(), QStringLiteral("INSERT INTO Recipe (ServerId) VALUES ('marker')"));
            QCOMPARE(markerRows(), QStringList{QStringLiteral("marker")});
        }
        // These three states lie past the first run. NewAgain skips this and so meets the second
        // setup still marked as new, with its tables already there.
        if (installation == Installation::SameVersion || installation == Installation::ChangedRevision ||
            installation == Installation::VersionWithoutMajor)
            platform.SetIsNewApp(false);
        if (installation == Installation::ChangedRevision)
            storeVersion(quint16(1), 1);
        if (installation == Installation::VersionWithoutMajor) {
            // The first setup has stored a Major, and storeVersion without one would leave it in
            // place, so the container is removed first.
            LocalSettings::Default().Remove(QStringLiteral("AppVersion"));
            storeVersion(std::nullopt, 0);
        }

        // This is the setup under test; what came before only arranged the state.
        Await(platform.SetupAppAsync());

        QCOMPARE(markerRows(), markerKept ? QStringList{QStringLiteral("marker")} : QStringList{});
        // Six rows in every state show two things: a rebuild seeds again, and a setup that keeps
        // the tables does not add a second set.
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT COUNT(*) FROM Diet")), QStringList{QStringLiteral("6")});
        const LocalSettings version = LocalSettings::Default().Container(QStringLiteral("AppVersion"));
        // Whatever was stored before, the setup must leave the current version behind. The parts
        // are dereferenced unchecked, so this relies on all four having been written.
        QCOMPARE(QStringLiteral("%1.%2.%3.%4")
                     .arg(*version.Get<quint16>(QStringLiteral("Major")))
                     .arg(*version.Get<quint16>(QStringLiteral("Minor")))
                     .arg(*version.Get<quint16>(QStringLiteral("Build")))
                     .arg(*version.Get<quint16>(QStringLiteral("Revision"))),
                 platform.AppVersion());
    }

    void unusableDatabaseIsMadeAnewAtAnyStart_data()
    {
        QTest::addColumn<bool>("welcomeClosed");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("signedIn");
        // True where a signed-in user's row is lost with the file. It stays false when nobody was
        // signed in or when the User table survives.
        QTest::addColumn<bool>("signInLost");

        QTest::newRow("after the welcome: random bytes") << true << Damage::RandomBytes << true << true;
        QTest::newRow("after the welcome: random bytes, nobody signed in")
            << true << Damage::RandomBytes << false << false;
        QTest::newRow("after the welcome: file gone") << true << Damage::Missing << true << true;
        QTest::newRow("after the welcome: tables gone") << true << Damage::NoTables << true << true;
        QTest::newRow("after the welcome: recipe table dropped, user kept")
            << true << Damage::RecipeTableDropped << true << false;
        QTest::newRow("after the welcome: pages 2-18 overwritten") << true << Damage::PagesOverwritten << true << true;
        QTest::newRow("after the welcome: sound file kept") << true << Damage::None << true << false;
        QTest::newRow("still new: random bytes") << false << Damage::RandomBytes << true << true;
        QTest::newRow("still new: truncated to 0 bytes") << false << Damage::Truncated << true << true;
        QTest::newRow("still new: truncated, nobody signed in") << false << Damage::Truncated << false << false;
    }

    // A signed-in user's row that goes with the file: the user is to be asked once, and told why.
    void unusableDatabaseIsMadeAnewAtAnyStart()
    {
        QFETCH(bool, welcomeClosed);
        QFETCH(Damage, damage);
        QFETCH(bool, signedIn);
        QFETCH(bool, signInLost);

        PlatformService platform;
        // Makes the sound database that is damaged further down.
        Await(platform.SetupAppAsync());
        platform.SetIsNewApp(!welcomeClosed);
        Raw(Db::FullPath(), QStringLiteral("INSERT INTO Recipe (ServerId) VALUES ('marker')"));
        if (signedIn) {
            Orzola::User user;
            user.Email = QStringLiteral("cook@example.org");
            user.Token = QStringLiteral("stored-token");
            Await(Orzola::Repository().InsertAsync(user));
        }
        QByteArray damagedBytes;
        if (damage == Damage::PagesOverwritten) {
            // Taken now, while the sound file still exists; the deletion below removes it. The
            // bytes are written back later and compared with the copy set aside.
            damagedBytes = StorageTesting::DamagedInside(Db::FullPath());
            QVERIFY(!damagedBytes.isEmpty());
        }
        QByteArray randomBytes(8192, Qt::Uninitialized);
        // Only this table goes. The file stays readable and the User table keeps its row, which is
        // why the sign-in is expected to survive.
        if (damage == Damage::RecipeTableDropped) {
            Raw(Db::FullPath(), QStringLiteral("DROP TABLE Recipe"));
        } else if (damage != Damage::None) {
            // Removes the old database before a replacement is written. For Missing nothing
            // follows, so the setup finds no file.
            Await(Db::DeleteDbAsync());
            QFile file(Db::FullPath());
            if (damage == Damage::RandomBytes) {
                // fillRange counts 32-bit words, not bytes: 8192 / 4 = 2048 words fill the whole
                // array.
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(randomBytes.data()),
                                                      randomBytes.size() / int(sizeof(quint32)));
                QVERIFY(file.open(QIODevice::WriteOnly));
                QCOMPARE(file.write(randomBytes), randomBytes.size());
                // An announced message that never arrives fails the test, so these two lines also
                // check that both warnings are given.
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable")));
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as orzola.db.corrupt")));
            } else if (damage == Damage::PagesOverwritten) {
                QVERIFY(file.open(QIODevice::WriteOnly));
                QCOMPARE(file.write(damagedBytes), damagedBytes.size());
            } else if (damage == Damage::Truncated) {
                // Opening for writing is enough to create a file of 0 bytes.
                QVERIFY(file.open(QIODevice::WriteOnly));
            } else if (damage == Damage::NoTables) {
                // Leaves a valid database that has none of the application's tables.
                Raw(Db::FullPath(), QStringLiteral("CREATE TABLE Other (Value integer)"));
            }
            // Closing writes out buffered bytes before the setup reads the file. It does nothing
            // where the file was not opened.
            file.close();
        }

        Await(platform.SetupAppAsync());
        if (damage == Damage::PagesOverwritten) {
            // The tables still open: the damage is found once the whole file is read, after the
            // first screen, and the file is made anew at the next start.
            QTRY_VERIFY(Db::IsKnownDamaged());
            // Finding the damage does not end the sign-in yet; the notice is due once the file has
            // been replaced.
            QVERIFY(!AppSettings::SignInEndedNotice());
            Await(platform.SetupAppAsync());
        }

        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT COUNT(*) FROM Diet")), QStringList{QStringLiteral("6")});
        // With the recipe table dropped, a signed-in user gives a count of 1 although the marker
        // is gone. With random bytes both are gone and the count is 0.
        const bool userKept = signedIn && (damage == Damage::None || damage == Damage::RecipeTableDropped);
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT COUNT(*) FROM User")),
                 QStringList{QString::number(userKept ? 1 : 0)});
        QCOMPARE(markerRows(), damage == Damage::None ? QStringList{QStringLiteral("marker")} : QStringList{});
        QFile aside(Db::FullPath() + QStringLiteral(".corrupt"));
        // A copy is set aside for the two kinds that leave damaged content. A missing or empty
        // file, or one merely without tables, leaves no copy.
        QCOMPARE(aside.exists(), damage == Damage::RandomBytes || damage == Damage::PagesOverwritten);
        if (damage == Damage::RandomBytes || damage == Damage::PagesOverwritten) {
            QVERIFY(aside.open(QIODevice::ReadOnly));
            // The copy must match byte for byte, so nothing may write to the damaged file before
            // it is set aside.
            QCOMPARE(aside.readAll(), damage == Damage::RandomBytes ? randomBytes : damagedBytes);
        }
        // Making the file anew must also clear the damage mark, or the next start would replace a
        // sound database.
        QVERIFY(!Db::IsKnownDamaged());
        QCOMPARE(AppSettings::SignInEndedNotice(), signInLost);
        QCOMPARE(AppSettings::SignInLostWithDatabase(), signInLost);
    }

    void prepareAppStartKeepsOneInstallationAndPingsOnce()
    {
        PlatformService platform;
        QVERIFY(!platform.InstallationGuid());

        platform.PrepareAppStart();
        const auto installation = platform.InstallationGuid();
        const auto firstSession = platform.SessionGuid();
        QVERIFY(installation && firstSession);
        // The ping can arrive after PrepareAppStart has returned, so it is waited for before its
        // body is read.
        QVERIFY(m_deepLink->WaitForRequests(1));
        QVERIFY(m_deepLink->Requests().first().Body.contains(installation->toByteArray(QUuid::WithoutBraces)));

        // A second instance plays the next start. It can know the installation only from the
        // stored settings, and it must begin a new session.
        PlatformService().PrepareAppStart();
        QCOMPARE(platform.InstallationGuid(), installation);
        QVERIFY(platform.SessionGuid() && platform.SessionGuid() != firstSession);
        // Gives an unwanted second ping time to arrive; without the pause the count could be
        // checked too early.
        QTest::qWait(300);
        QCOMPARE(m_deepLink->Requests().size(), 1);
    }

    void firstStartLeavesPrivateFoldersAndFiles()
    {
        PlatformService platform;
        Await(platform.SetupAppAsync());
        platform.PrepareAppStart();
        QVERIFY(m_deepLink->WaitForRequests(1));
        // Adds two data files and, below, a tile document, so that the walk covers these ways of
        // writing as well.
        for (const QString &name : {QStringLiteral("sf.dat"), QStringLiteral("rr.zof")})
            QVERIFY(LocalFiles::WriteAtomically(LocalFiles::PathOf(name), "[]"));
        QVERIFY(TileUpdater::CreateTileUpdaterForApplication().Update(QStringLiteral("<tile/>")));
        // A write through a second connection leaves the journal behind for a moment at most.
        Raw(Db::FullPath(), QStringLiteral("INSERT INTO Recipe (ServerId) VALUES ('marker')"));

        QStringList checked;
        // Hidden entries are included, so a file with a leading dot is checked too.
        QDirIterator entries(m_home->FilePath(QString()), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QFileInfo entry(entries.next());
            // The lock beside the settings holds a process id only.
            if (entry.fileName().endsWith(QLatin1String(".lock")))
                continue;
            const QFileDevice::Permissions expected =
                entry.isDir() ? LocalFiles::PrivateFolder : LocalFiles::PrivateFile;
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
            // The mask keeps the expected bits and those for group and others. A missing expected
            // bit changes the result, and so does a single extra one such as ReadGroup; bits
            // outside the mask are ignored.
            QVERIFY2((entry.permissions() & (expected | others)) == expected, qPrintable(entry.filePath()));
            checked.append(entry.fileName());
        }
        // Guards against a walk that passes because it found nothing: these four files must have
        // been among those checked.
        for (const QString &name : {QStringLiteral("orzola.db"), QStringLiteral("settings.json"),
                                    QStringLiteral("sf.dat"), QStringLiteral("rr.zof")})
            QVERIFY2(checked.contains(name), qPrintable(checked.join(u',')));
    }

private:
    std::unique_ptr<Orzola::Testing::TemporaryHome> m_home;
    std::unique_ptr<StandInServer> m_deepLink;
};

// The generated moc file is included below because the class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(AppSetupTest)
#include "AppSetupTest.moc"
