/*
 * Feeds ExceptionHandler one exception per kind of failure and checks two outcomes: the alerts
 * published through the event aggregator and the number of reports the analytics service receives.
 * init() gives each test a new container with recording services, and AlertRecorder turns the
 * messages into short words that the data rows can name. The full-disk tests mount a small file
 * system inside a temporary home and skip where that is not possible. Failures from hooks, workers
 * and detached coroutines arrive through the event loop, so those tests wait for them. Hooks set
 * by Install() outlast a test, which is why the tests that call it reset hooks at their end.
 */
#include "Infrastructure/Exceptions/ExceptionHandler.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/NetworkException.h"
#include "Infrastructure/Exceptions/RefusedException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Models/Messages/DisplayErrorMessage.h"
#include "Models/Messages/NetworkErrorMessage.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Mvvm/StartUpStage.h"
#include "Platform/LocalFiles.h"
#include "Platform/LocalSettings.h"
#include "Services/Analytics/FailurePolicyHooks.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"
#include "support/RecordingAnalyticsService.h"
#include "support/SmallDisk.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <QCoroTask>
#include <QCoroTimer>

#include <memory>
#include <stdexcept>

#include <unistd.h>

using namespace Orzola;

namespace {

// Stands in for a screen. It keeps the alerts in order of arrival, so a test can check which came,
// how many and in what order.
class AlertRecorder : public QObject,
                      public Mvvm::IHandle<ServerErrorMessage>,
                      public Mvvm::IHandle<NetworkErrorMessage>,
                      public Mvvm::IHandle<DisplayErrorMessage>
{
public:
    void Handle(const ServerErrorMessage &) override { Messages.append(QStringLiteral("server")); }
    void Handle(const NetworkErrorMessage &) override { Messages.append(QStringLiteral("network")); }

    // Storage, settings and refusal alerts share one message type and differ in their text alone,
    // so the text is matched against the handler's constants. A text that matches none is kept as
    // it is and shows up in the failed comparison.
    void Handle(const DisplayErrorMessage &message) override
    {
        if (message.ExceptionMessage == ExceptionHandler::StorageFullMessage)
            Messages.append(QStringLiteral("storage full"));
        else if (message.ExceptionMessage == ExceptionHandler::StorageBusyMessage)
            Messages.append(QStringLiteral("storage busy"));
        else if (message.ExceptionMessage == ExceptionHandler::StorageReadOnlyMessage)
            Messages.append(QStringLiteral("storage read-only"));
        else if (message.ExceptionMessage == ExceptionHandler::StorageDamagedMessage)
            Messages.append(QStringLiteral("storage damaged"));
        else if (message.ExceptionMessage == ExceptionHandler::SettingsNotKeptMessage)
            Messages.append(QStringLiteral("settings not kept"));
        else if (message.ExceptionMessage == ExceptionHandler::ChangeRefusedMessage)
            Messages.append(QStringLiteral("change refused"));
        else
            Messages.append(message.ExceptionMessage);
    }

    QStringList Messages;
};

// Turns the kind named in a data row into an exception. A name that matches no branch, "other"
// among them, gives a plain runtime_error, so a misspelt kind does not fail here but is tested as
// "other".
std::exception_ptr failureOfKind(const QString &kind)
{
    if (kind == QLatin1String("server")) {
        return std::make_exception_ptr(ServerException(ServerException::RetrieveMessage));
    }
    if (kind == QLatin1String("refused")) {
        return std::make_exception_ptr(RefusedException(ServerException::SendMessage));
    }
    if (kind == QLatin1String("json")) {
        return std::make_exception_ptr(JsonException(JsonException::ParseMessage));
    }
    // The storage kinds pair SQLite's message text with its result code, so the handler can be
    // tested without a real database in that state.
    if (kind == QLatin1String("storage full")) {
        return std::make_exception_ptr(StorageException(QStringLiteral("database or disk is full"), 13));
    }
    if (kind == QLatin1String("storage")) {
        return std::make_exception_ptr(StorageException(QStringLiteral("database disk image is malformed"), 11));
    }
    if (kind == QLatin1String("busy")) {
        return std::make_exception_ptr(StorageException(QStringLiteral("database is locked"), 5));
    }
    // 1544 is an extended SQLite code: 1544 = 6 * 256 + 8, and its low byte 8 is the primary code
    // for a read-only database. The matching row expects the read-only alert, so a comparison with
    // plain 8 would not be enough.
    if (kind == QLatin1String("read-only")) {
        // SQLITE_READONLY_DIRECTORY: the data folder cannot be written.
        return std::make_exception_ptr(StorageException(QStringLiteral("attempt to write a readonly database"), 1544));
    }
    // Code 1 is SQLite's general error, which by itself tells nothing about the disk. With room on
    // the disk it is expected to be treated like "other": the server alert and one report.
    if (kind == QLatin1String("missing table")) {
        return std::make_exception_ptr(StorageException(QStringLiteral("no such table: Recipe"), 1));
    }
    if (kind == QLatin1String("network")) {
        return std::make_exception_ptr(NetworkException(QStringLiteral("lost")));
    }
    return std::make_exception_ptr(std::runtime_error("other"));
}

} // namespace

class ExceptionHandlerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Everything is made anew, so alerts and report counts start from zero in each test. The
    // handler finds its services through the IoC container, which therefore has to be in place
    // before a test hands over a failure.
    void init()
    {
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_platform = std::make_shared<Testing::FixedPlatformService>();
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        m_aggregator = std::make_shared<Mvvm::EventAggregator>();
        m_container->Instance<IPlatformService>(m_platform);
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<Mvvm::EventAggregator>(m_aggregator);
        Mvvm::IoC::SetContainer(m_container);
        ExceptionHandler::SetHooks(FailurePolicyHooks());
        m_alerts = std::make_unique<AlertRecorder>();
        m_aggregator->Subscribe(m_alerts.get());
    }

    void failureTurnsIntoAlertAndReport_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<int>("reports");

        // Online, these kinds share the server alert and differ in the report: a failed server is
        // not reported, while an unreadable answer or an unknown exception is, once.
        QTest::newRow("server, online") << "server" << true << "server" << 0;
        QTest::newRow("json, online") << "json" << true << "server" << 1;
        QTest::newRow("other, online") << "other" << true << "server" << 1;
        QTest::newRow("network, online") << "network" << true << "network" << 0;
        // Offline, the same kinds are put down to the missing connection: the alert changes from
        // "server" to "network", and the single report of "json" and "other" falls to none.
        QTest::newRow("server, offline") << "server" << false << "network" << 0;
        QTest::newRow("json, offline") << "json" << false << "network" << 0;
        QTest::newRow("other, offline") << "other" << false << "network" << 0;
        QTest::newRow("network, offline") << "network" << false << "network" << 0;
        // No service failed: the user learns what to do about it, whether online or not.
        QTest::newRow("storage full, online") << "storage full" << true << "storage full" << 0;
        QTest::newRow("storage full, offline") << "storage full" << false << "storage full" << 0;
        // Nor did it fail when the database on this device is damaged, busy or read-only; a
        // damaged one may come of a fault of ours, and is reported.
        QTest::newRow("storage, online") << "storage" << true << "storage damaged" << 1;
        QTest::newRow("storage, offline") << "storage" << false << "storage damaged" << 1;
        QTest::newRow("busy, online") << "busy" << true << "storage busy" << 0;
        QTest::newRow("busy, offline") << "busy" << false << "storage busy" << 0;
        QTest::newRow("read-only, online") << "read-only" << true << "storage read-only" << 0;
        QTest::newRow("missing table, online") << "missing table" << true << "server" << 1;
        // The service answered and did not take the change: not an answer that never came.
        QTest::newRow("refused, online") << "refused" << true << "change refused" << 0;
        QTest::newRow("refused, offline") << "refused" << false << "change refused" << 0;
    }

    void failureTurnsIntoAlertAndReport()
    {
        QFETCH(QString, kind);
        QFETCH(bool, online);
        QFETCH(QString, alert);
        QFETCH(int, reports);
        // Has to be set before the failure is handed over, since the alert depends on whether the
        // device is online at that time.
        m_platform->Online = online;

        ExceptionHandler::HandleException(failureOfKind(kind));

        // The whole list is compared, so a second alert for the same failure fails the test as
        // well as a wrong one.
        QCOMPARE(m_alerts->Messages, QStringList{alert});
        QCOMPARE(m_analytics->Exceptions, reports);
    }

    // At start no screen listens yet: the first alert waits for the first screen, once.
    void anAlertWaitsForTheFirstScreen()
    {
        // Without a subscriber both failures below go untold. The first is kept and the network
        // failure after it is dropped, so "storage full" is the one alert told later.
        m_aggregator->Unsubscribe(m_alerts.get());
        ExceptionHandler::HandleException(failureOfKind(QStringLiteral("storage full")));
        ExceptionHandler::HandleException(failureOfKind(QStringLiteral("network")));

        m_aggregator->Subscribe(m_alerts.get());
        ExceptionHandler::TellUntold();
        // The second call must find nothing left; otherwise the list would hold "storage full"
        // twice.
        ExceptionHandler::TellUntold();

        QCOMPARE(m_alerts->Messages, QStringList{QStringLiteral("storage full")});
        // With a screen listening and nothing waiting, a new failure is told at once. The network
        // failure dropped earlier does not come back, so the list grows by one entry and not by
        // two.
        ExceptionHandler::HandleException(failureOfKind(QStringLiteral("network")));
        QCOMPARE(m_alerts->Messages, (QStringList{QStringLiteral("storage full"), QStringLiteral("network")}));
    }

    void aFullDiskIsToldOnceAndAloneOfWhatComesOfIt_data()
    {
        // Says whether the disk really is full while the failures are decided on. The same pair,
        // full and then busy, gives one alert when it still is and two when there is room.
        QTest::addColumn<bool>("stillFull");
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<QStringList>("alerts");

        // A first start: the database cannot be made, and the screens' reads find no tables.
        QTest::newRow("tables missing around the full disk")
            << true
            << QStringList{QStringLiteral("missing table"), QStringLiteral("storage full"),
                           QStringLiteral("missing table")}
            << QStringList{QStringLiteral("storage full")};
        QTest::newRow("full again") << true
                                    << QStringList{QStringLiteral("storage full"), QStringLiteral("storage full")}
                                    << QStringList{QStringLiteral("storage full")};
        // A full disk explains the damaged database but not the server's failure, so the middle
        // entry goes untold and the last one is told.
        QTest::newRow("a service failure is still told")
            << true << QStringList{QStringLiteral("storage full"), QStringLiteral("storage"), QStringLiteral("server")}
            << QStringList{QStringLiteral("storage full"), QStringLiteral("server")};
        QTest::newRow("busy while full") << true << QStringList{QStringLiteral("storage full"), QStringLiteral("busy")}
                                         << QStringList{QStringLiteral("storage full")};
        // Once there is room again, nothing follows from the full disk any more.
        QTest::newRow("room made: a busy database")
            << false << QStringList{QStringLiteral("storage full"), QStringLiteral("busy")}
            << QStringList{QStringLiteral("storage full"), QStringLiteral("storage busy")};
        // With room on the disk each failure stands for itself, and even the second "storage full"
        // is told again: four failures, four alerts.
        QTest::newRow("room made: damaged, read-only, full again")
            << false
            << QStringList{QStringLiteral("storage full"), QStringLiteral("storage"), QStringLiteral("read-only"),
                           QStringLiteral("storage full")}
            << QStringList{QStringLiteral("storage full"), QStringLiteral("storage damaged"),
                           QStringLiteral("storage read-only"), QStringLiteral("storage full")};
        QTest::newRow("room made: tables missing")
            << false << QStringList{QStringLiteral("storage full"), QStringLiteral("missing table")}
            << QStringList{QStringLiteral("storage full"), QStringLiteral("server")};
    }

    // At start every decision waits for the first screen, in the order the failures came.
    void aFullDiskIsToldOnceAndAloneOfWhatComesOfIt()
    {
        QFETCH(bool, stillFull);
        QFETCH(QStringList, failures);
        QFETCH(QStringList, alerts);
        // Declared before the disk, so it is destroyed after it: the small file system goes away
        // before the folder it is mounted in is removed.
        const Testing::TemporaryHome home;
        QVERIFY(home.IsValid());
        std::unique_ptr<Testing::SmallDisk> disk;
        // The rows with room need no mount and use the temporary home as it is. They still run
        // where mounting is not allowed, since QSKIP passes over the current row alone.
        if (stillFull) {
            disk = std::make_unique<Testing::SmallDisk>(
                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
            if (!disk->IsMounted())
                QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
            QVERIFY(disk->Fill());
        }
        Mvvm::StartUpStage::Instance().Begin();
        for (const QString &kind : failures)
            ExceptionHandler::HandleException(failureOfKind(kind));

        // The alerts are compared right after this call without waiting, so the decisions held
        // back since Begin() must have been carried out by the time it returns.
        Mvvm::StartUpStage::Instance().MarkFirstScreenShown();

        QCOMPARE(m_alerts->Messages, alerts);
    }

    void aFullDiskMetByASettingsOrFileWriteIsToldOnce_data()
    {
        // Chooses both the folder that fills up and the writer that meets it: AppSettings in the
        // configuration folder, or LocalFiles in the data folder.
        QTest::addColumn<bool>("settings");
        QTest::newRow("settings in a full configuration folder") << true;
        QTest::newRow("saved filters in a full data folder") << false;
    }

    void aFullDiskMetByASettingsOrFileWriteIsToldOnce()
    {
        QFETCH(bool, settings);
        const Testing::TemporaryHome home;
        QVERIFY(home.IsValid());
        // Mounted before the first write, so the file comes to lie on the small disk and not in
        // the folder beneath it.
        Testing::SmallDisk disk(QStandardPaths::writableLocation(settings ? QStandardPaths::AppConfigLocation
                                                                          : QStandardPaths::AppLocalDataLocation));
        if (!disk.IsMounted())
            QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
        const QString filters = Platform::LocalFiles::PathOf(Constants::SEARCH_FILTER_FILE);
        // Gives both writers one shape: true when the value was kept, false when not. The setting
        // holds a double, hence the cast.
        const auto write = [settings, &filters](int value) {
            return settings ? AppSettings::SetValue(QStringLiteral("prepTimeValue"), double(value))
                            : Platform::LocalFiles::WriteAtomically(filters, QByteArray::number(value));
        };
        // From here on the writers' failures reach the handler through its hooks; the loop below
        // makes no call to the handler itself.
        ExceptionHandler::Install();
        // This write has to succeed, so that the refusals below can be put down to the full disk
        // and not to a wrong path or missing rights.
        QVERIFY(write(1));
        QVERIFY(disk.Fill());

        // Three writes fail, with the values 2, 3 and 4, yet a single alert is expected.
        for (int value = 2; value < 5; ++value)
            QVERIFY(!write(value));
        // A writer that fails in turn (the reminder's) hands its own failure over at once.
        ExceptionHandler::HandleException(failureOfKind(QStringLiteral("storage")));

        QTRY_COMPARE(m_alerts->Messages, QStringList{QStringLiteral("storage full")});
        // QTRY_COMPARE stops as soon as the list matches, so a second alert still in the event
        // queue would be missed. Handling the pending events and comparing again brings it to
        // light.
        QCoreApplication::processEvents();
        QCOMPARE(m_alerts->Messages, QStringList{QStringLiteral("storage full")});
        // The hooks belong to the whole process. Left in place, they would act on failures in the
        // tests that follow.
        Mvvm::Execute::SetFailureHook({});
        Mvvm::Execute::SetReportHook({});
        Platform::LocalFiles::SetStorageFullHook({});
        Platform::LocalSettings::SetNotKeptHook({});
    }

    void settingsThatCannotBeKeptAreToldOnce_data()
    {
        QTest::addColumn<bool>("folderInItsPlace");
        QTest::newRow("a file of mode 000") << false;
        QTest::newRow("a folder where the file belongs") << true;
    }

    // The file stays as it was and the defaults are used, but the user knows that changes go.
    void settingsThatCannotBeKeptAreToldOnce()
    {
        QFETCH(bool, folderInItsPlace);
        // Root passes over file modes, so the write would succeed and the row would prove nothing.
        // The folder row does not depend on rights.
        if (!folderInItsPlace && geteuid() == 0)
            QSKIP("Root reads a file of any mode; the folder row stands for it.");
        const Testing::TemporaryHome home;
        QVERIFY(home.IsValid());
        const QString file =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.json");
        if (folderInItsPlace) {
            // Makes a folder named settings.json, which can be neither read nor replaced as a
            // file.
            QVERIFY(QDir().mkpath(file));
        } else {
            // Puts a known value into the file before its rights are taken away; the end of the
            // test looks for this 20 to show that nothing was overwritten.
            QVERIFY(AppSettings::SetValue(QStringLiteral("prepTimeValue"), 20.0));
            QVERIFY(QFile::setPermissions(file, {}));
        }
        ExceptionHandler::Install();

        // The mode of the file alone would not stop a new file from being renamed over it, as that
        // takes rights on the folder. The writes must be refused all the same, or defaults would
        // replace settings that could not be read.
        for (int value = 1; value < 4; ++value)
            QVERIFY(!AppSettings::SetValue(QStringLiteral("prepTimeValue"), double(value)));

        QTRY_COMPARE(m_alerts->Messages, QStringList{QStringLiteral("settings not kept")});
        QCoreApplication::processEvents();
        QCOMPARE(m_alerts->Messages, QStringList{QStringLiteral("settings not kept")});
        QCOMPARE(QFileInfo(file).isDir(), folderInItsPlace);
        if (!folderInItsPlace) {
            // The rights must come back before the file can be read. It is then opened by its path
            // and not through AppSettings, to see what was really kept: 20, not 1, 2 or 3.
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(Platform::LocalSettings(file).Get<double>(QStringLiteral("prepTimeValue")), 20.0);
        }
        Mvvm::Execute::SetFailureHook({});
        Mvvm::Execute::SetReportHook({});
        Platform::LocalFiles::SetStorageFullHook({});
        Platform::LocalSettings::SetNotKeptHook({});
    }

    // The thread runs one call and ends. QTRY_VERIFY keeps the main event loop turning meanwhile,
    // which the handed-over decision needs in order to run. The alert may arrive after the thread
    // has finished, so it is waited for separately.
    void decisionFromAWorkerRunsOnTheUIThread()
    {
        QThread *worker =
            QThread::create([] { ExceptionHandler::HandleException(failureOfKind(QStringLiteral("other"))); });
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QTRY_COMPARE(m_alerts->Messages, QStringList{QStringLiteral("server")});
        QCOMPARE(m_analytics->Exceptions, 1);
    }

    void installedHooksHandleAndReportDetachedFailures()
    {
        ExceptionHandler::Install();
        // The sleep lets FireAndForget return before the exception is thrown, so no caller is left
        // to catch it and the hook has to. The lambda captures nothing, and must not: it is
        // destroyed at the end of this statement while its coroutine is still suspended.
        Mvvm::Execute::FireAndForget([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("click handler failed");
        }());
        QTRY_COMPARE(m_alerts->Messages, QStringList{QStringLiteral("server")});
        QCOMPARE(m_analytics->Exceptions, 1);

        // The report-only path turns the usual outcome of a ServerException around. Handled
        // normally it gives an alert and no report; here the reports go from 1 to 2 and the alerts
        // stay at one.
        Mvvm::Execute::FireAndForgetReportOnly([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw ServerException(ServerException::SendMessage);
        }());
        QTRY_COMPARE(m_analytics->Exceptions, 2);
        QCOMPARE(m_alerts->Messages.size(), 1);
        Mvvm::Execute::SetFailureHook({});
        Mvvm::Execute::SetReportHook({});
    }

    // Tests the report by itself: one report must arrive, with a property map equal to the one
    // passed in.
    void sendExceptionPassesPropertiesOn()
    {
        const QMap<QString, QString> properties{
            {QStringLiteral("message"), QStringLiteral("Google Authnetication Client login")}};
        ExceptionHandler::SendException(failureOfKind(QStringLiteral("other")), properties);
        QCOMPARE(m_analytics->Exceptions, 1);
        QCOMPARE(m_analytics->LastProperties, properties);
    }

    void withoutAContainerAFailureIsLoggedAndDropped()
    {
        Mvvm::IoC::SetContainer(nullptr);
        // ignoreMessage() has to come before the call that logs. It also makes the warning
        // compulsory, since the test fails if no message matches the pattern.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No application container: the report")));
        ExceptionHandler::SendException(failureOfKind(QStringLiteral("other")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No application container: the alert")));
        ExceptionHandler::HandleException(failureOfKind(QStringLiteral("other")));
        // The test still holds the services that left with the container, so it can check that
        // neither of them was reached.
        QCOMPARE(m_analytics->Exceptions, 0);
        QVERIFY(m_alerts->Messages.isEmpty());
    }

private:
    // Shared with the container, so a test can switch Online or read the counts on the very
    // objects the handler finds there.
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Testing::FixedPlatformService> m_platform;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::shared_ptr<Mvvm::EventAggregator> m_aggregator;
    // The aggregator is given the bare pointer; the recorder itself is owned here.
    std::unique_ptr<AlertRecorder> m_alerts;
};

// Creates a QCoreApplication without a GUI. Its event loop is what the QTRY macros, the coroutine
// timers and the calls handed over from the worker run on.
QTEST_GUILESS_MAIN(ExceptionHandlerTest)
#include "ExceptionHandlerTest.moc"
