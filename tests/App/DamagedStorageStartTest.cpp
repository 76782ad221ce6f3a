// Starts on local storage that is damaged or full: the application comes up on Home, tells the
// user once what happened, and works from there.

#include "App/App.h"
#include "App/GuardedApplication.h"
#include "KeptOnThisMachine.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Entities/User.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/StartUpStage.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Platform/PlatformService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Orzola;
using Testing::Await;
using ViewModels::AlertBaseViewModel;
using ViewModels::DialogManager;
using ViewModels::Partials::Alerts::DisplayErrorAlertViewModel;
using ViewModels::Partials::Alerts::SessionEndedAlertViewModel;

namespace {

const QByteArray feedPath = "/mapi/v6/homefeed";
// The upper limit of each single wait, not of a whole test. The waits poll and go on as soon as
// their condition holds.
constexpr int startTimeoutMs = 20000;

// Two frames are nested: the root frame's content is a page that offers an inner frame through its
// "frame" property, and that one must show HomePage with its content loaded. Each step allows for
// null, so this can be polled while the application is still starting.
bool ShowsHome(const App &app)
{
    QQuickItem *content = app.RootFrame() ? app.RootFrame()->Content() : nullptr;
    const auto *frame = content ? content->property("frame").value<Mvvm::Frame *>() : nullptr;
    return frame && frame->SourcePageType() == QLatin1String("Orzola.Views.HomePage") && frame->Content();
}

// What the open alerts say, oldest first: an error alert's text, a sign-in notice's text, else
// the alert's type.
QStringList OpenAlerts()
{
    QStringList alerts;
    // IsOpen serves as a walk over the open alerts: the function is called for one alert after
    // another until it returns true.
    DialogManager::IsOpen([&alerts](const AlertBaseViewModel &alert) {
        if (const auto *error = dynamic_cast<const DisplayErrorAlertViewModel *>(&alert))
            alerts.append(error->ExceptionMessage());
        else if (const auto *ended = dynamic_cast<const SessionEndedAlertViewModel *>(&alert))
            alerts.append(ended->Message());
        else
            alerts.append(QString::fromLatin1(alert.metaObject()->className()).section(QLatin1Char(':'), -1));
        // Returning false keeps the walk going to the last alert. In the branch above, a class
        // name such as A::B::LoginAlertViewModel is cut to what follows the last colon,
        // LoginAlertViewModel.
        return false;
    });
    return alerts;
}

// Finds an alert by its place in the list OpenAlerts gives, counting from 0, or returns null when
// fewer are open. The caller does not own the result and must not keep it after the alert closes.
AlertBaseViewModel *OpenAlert(int index)
{
    AlertBaseViewModel *found = nullptr;
    int seen = 0;
    DialogManager::IsOpen([&](const AlertBaseViewModel &alert) {
        if (seen++ == index)
            found = const_cast<AlertBaseViewModel *>(&alert);
        // Ends the walk at the wanted alert. The constness is cast away above because the caller
        // invokes a method on the alert, which takes a non-const object.
        return found != nullptr;
    });
    return found;
}

} // namespace

// Each test prepares the storage, activates an App as a launch would, waits for Home and the first
// screen, and then compares the open alerts. The alerts are kept by the static DialogManager and
// not by the App, so a test closes them before it ends, or the next one would count them as its
// own.
class DamagedStorageStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_systemd.IsValid());
        // The server has to run before its address is put into the environment below, and both
        // come before the first App is built.
        QVERIFY(m_service.Start());
        ShellTesting::KeepOnThisMachine(m_home, m_runtime);
        qputenv("ORZOLA_SERVER_API_BASE_URL", m_service.Url("/mapi/v6/").toString().toUtf8());
        // An empty feed is still a valid answer, so Home can load without a failed request adding
        // an alert of its own.
        m_service.Route("GET", feedPath, Testing::StandInResponse::Json(R"({"feed": []})"));
        // This token differs from the one stored by SignedInAfterTheWelcome, which lets a test
        // tell a new sign-in from a leftover user.
        m_service.Route("GET", "/mapi/v6/auth",
                        Testing::StandInResponse::Json(R"({"access_token":"new-token","expires":900})"));
        m_service.Route(
            "GET", "/mapi/v6/user",
            Testing::StandInResponse::Json(Testing::Fixture(QStringLiteral("Authentication/profile.json"))));
    }

    void unreadableDatabaseAfterTheWelcomeIsMadeAnewAndTheUserSignsInAgain()
    {
        // What earlier sessions left: the welcome closed, a signed-in user, and then a file that
        // reads as no database any more.
        SignedInAfterTheWelcome();
        // Awaited, so that a deletion still under way cannot take the file written next.
        Await(Db::DeleteDbAsync());
        // The buffer starts uninitialized and is filled completely: 16384 bytes are 4096 values of
        // 4 bytes. Random bytes have practically no chance of starting with the header SQLite
        // looks for.
        QByteArray noise(16384, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()),
                                              noise.size() / int(sizeof(quint32)));
        QFile file(Db::FullPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(noise), noise.size());
        // Closing flushes the bytes to disk before the application opens the file.
        file.close();

        App app;
        app.Activate(Mvvm::ActivatedEventArgs{});
        QTRY_VERIFY_WITH_TIMEOUT(ShowsHome(app), startTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(Mvvm::StartUpStage::Instance().FirstScreenShown(), startTimeoutMs);

        // Told why, and nothing of a service that could not answer.
        QTRY_COMPARE_WITH_TIMEOUT(OpenAlerts(), QStringList{SessionEndedAlertViewModel::LostWithDatabaseMessage},
                                  startTimeoutMs);
        // The stored notice must be down once the alert is open.
        QVERIFY(!AppSettings::SignInEndedNotice());
        QFile aside(Db::FullPath() + QStringLiteral(".corrupt"));
        // The unreadable file is set aside under a second name, byte for byte, and not thrown
        // away.
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), noise);

        // The comparison above has established that exactly one alert is open, so index 0 exists.
        // The call goes by name and returns false if the alert has no such invokable method.
        QVERIFY(QMetaObject::invokeMethod(OpenAlert(0), "SignIn"));
        QTRY_COMPARE_WITH_TIMEOUT(OpenAlerts(), QStringList{QStringLiteral("LoginAlertViewModel")}, startTimeoutMs);
        const auto authentication = Mvvm::IoC::Get<IAuthenticationService>();
        QVERIFY(
            Await(authentication->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("pw"))).IsSuccessful);
        const QList<User> users = Await(Repository().GetAllAsync<User>());
        // One user with the new token shows both that the new database can be written and that the
        // earlier user did not come back with it.
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.constFirst().Token, QStringLiteral("new-token"));
        // Closes one alert per round until there is none left to close.
        while (DialogManager::TryCloseDialog()) {
        }
    }

    // A file written by SQLite whose first page is sound: its tables open, what they hold does not.
    void databaseDamagedInsideIsToldAndMadeAnewAtTheNextStart()
    {
        SignedInAfterTheWelcome();
        // Works from the database just filled, so it has to come before the deletion. An empty
        // result means that no damaged copy could be made.
        const QByteArray bytes = StorageTesting::DamagedInside(Db::FullPath());
        QVERIFY(!bytes.isEmpty());
        Await(Db::DeleteDbAsync());
        QFile file(Db::FullPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        {
            // The block ends this App before the next one is built, as a restart would. The damage
            // is noticed during this run, and the file is replaced only at the following start.
            App app;
            app.Activate(Mvvm::ActivatedEventArgs{});
            QTRY_VERIFY_WITH_TIMEOUT(ShowsHome(app), startTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(Mvvm::StartUpStage::Instance().FirstScreenShown(), startTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(Db::IsKnownDamaged(), startTimeoutMs);
            // What fails on it is told as the device's data, not as a service that could not answer.
            QTRY_VERIFY_WITH_TIMEOUT(OpenAlerts().contains(ExceptionHandler::StorageDamagedMessage), startTimeoutMs);
            // Only the presence and absence of particular alerts is checked here, not the whole
            // list as in the other tests, so further alerts do not fail this run.
            QVERIFY(!OpenAlerts().contains(QStringLiteral("ServerErrorAlertViewModel")));
            while (DialogManager::TryCloseDialog()) {
            }
        }

        App app;
        app.Activate(Mvvm::ActivatedEventArgs{});
        QTRY_VERIFY_WITH_TIMEOUT(ShowsHome(app), startTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(Mvvm::StartUpStage::Instance().FirstScreenShown(), startTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(OpenAlerts(), QStringList{SessionEndedAlertViewModel::LostWithDatabaseMessage},
                                  startTimeoutMs);
        QFile aside(Db::FullPath() + QStringLiteral(".corrupt"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // Equality with the bytes written at the beginning also shows that the first run left the
        // damaged file as it was.
        QCOMPARE(aside.readAll(), bytes);
        QVERIFY(!Db::IsKnownDamaged());
        // The new database starts empty: the stored user is not carried over, which is why the
        // alert asks for a new sign-in.
        QCOMPARE(Await(Repository().GetAllAsync<User>()).size(), 0);
        while (DialogManager::TryCloseDialog()) {
        }
    }

    void firstStartOnAFullDiskTellsOnlyThatTheStorageIsFull()
    {
        // The database and the settings file are both removed, so nothing of the earlier tests
        // remains and this counts as a first start. It happens before the small disk is mounted
        // over the database's folder, since the mount hides what lies beneath.
        Await(Db::DeleteDbAsync());
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                      QStringLiteral("/settings.json"));
        // Declared outside the block below, so the App is gone before the disk is.
        Testing::SmallDisk disk(QFileInfo(Db::FullPath()).absolutePath());
        if (!disk.IsMounted())
            QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
        QVERIFY(disk.Fill());

        {
            App app;
            app.Activate(Mvvm::ActivatedEventArgs{});
            QTRY_VERIFY_WITH_TIMEOUT(ShowsHome(app), startTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(Mvvm::StartUpStage::Instance().FirstScreenShown(), startTimeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(OpenAlerts(), QStringList{ExceptionHandler::StorageFullMessage}, startTimeoutMs);

            // The home's reads of the tables that could not be made fail meanwhile; none of
            // that is told. Nothing signals that no more will come: a while without them.
            QTest::qWait(1500);
            // Compared once more after the wait: the list was already right before it, and a late
            // alert would show up here.
            QCOMPARE(OpenAlerts(), QStringList{ExceptionHandler::StorageFullMessage});
            while (DialogManager::TryCloseDialog()) {
            }
        }
        // Done while the disk is still mounted, as it is destroyed only when the function returns.
        Await(Db::DeleteDbAsync());
    }

private:
    // What earlier sessions leave: the welcome closed and a signed-in user.
    static void SignedInAfterTheWelcome()
    {
        // Awaited before the platform service is used on the next line. That service is a
        // temporary object, so the flag set through it has to be kept elsewhere to reach the App.
        Await(App::initPlatformService());
        PlatformService().SetIsNewApp(false);
        User user;
        user.Email = QStringLiteral("cook@example.org");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("stored-token");
        // Awaited, so the user is in the file before a caller copies or deletes it.
        Await(Repository().InsertAsync(user));
    }

    Testing::TemporaryHome m_home;
    QTemporaryDir m_runtime;
    // The launch registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    Testing::StandInServer m_service;
};

// Written out in place of a QTEST_MAIN macro because the tests run under GuardedApplication. The
// name is set before the test object exists, as QStandardPaths builds the application's folders
// from it, among them the one holding settings.json.
int main(int argc, char *argv[])
{
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    DamagedStorageStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DamagedStorageStartTest.moc"
