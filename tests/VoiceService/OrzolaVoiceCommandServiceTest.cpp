/*
 * Drives the voice command service with hand-made triggers and checks what it launches and what it
 * notifies. Each test gives the service a launcher that only records its arguments, starts Run
 * through a small coroutine that raises a flag at the end, and turns the event loop until that
 * flag is up. The recorded launches and the notification server are members shared by the tests,
 * so both are renewed before each one.
 */
#include "VoiceService/OrzolaVoiceCommandService.h"

#include "support/NotificationsStandIn.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Orzola;
using Orzola::Platform::AppServiceTriggerDetails;
using Orzola::Platform::BackgroundTaskInstance;
using Orzola::VoiceService::OrzolaVoiceCommandService;

namespace {

// Holds references across the suspension, so the service, the instance and the flag must outlive
// the run; the tests declare them before the task.
QCoro::Task<> RunToTheEnd(OrzolaVoiceCommandService &service, BackgroundTaskInstance &instance, bool &done)
{
    co_await service.Run(instance);
    done = true;
}

} // namespace

// Runs on a private session bus (dbus-run-session); the notification server is our stand-in.
class OrzolaVoiceCommandServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs under dbus-run-session");
    }

    void init()
    {
        // Runs before every data row too, so three rows of one test each start from an empty list.
        m_launches.clear();
        m_server = std::make_unique<NotificationsStandIn>();
        QVERIFY(m_server->Start());
    }

    void cleanup() { m_server.reset(); }

    void anyCommandLaunchesTheApplication_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("a command of ours") << "showRecipes";
        QTest::newRow("a command nobody knows") << "frobnicate";
        QTest::newRow("no command name") << "";
    }

    void anyCommandLaunchesTheApplication()
    {
        QFETCH(QString, command);
        OrzolaVoiceCommandService service(Launcher());
        BackgroundTaskInstance instance(AppServiceTriggerDetails{QStringLiteral("OrzolaVoiceCommandService"), command});
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(service, instance, done);

        QTRY_VERIFY(done);
        // An ordinary launch: no argument at all.
        QCOMPARE(m_launches, QList<QStringList>{QStringList()});
        // One launch brings exactly one notification, whatever the command's name, even an empty
        // one.
        QCOMPARE(m_server->Received.size(), 1);
        QCOMPARE(m_server->Received.constFirst().Body, QStringLiteral("Launching Orzola"));
        QVERIFY(m_server->Received.constFirst().Actions.isEmpty());
    }

    void nothingIsLaunchedUntilCancelled_data()
    {
        QTest::addColumn<std::optional<AppServiceTriggerDetails>>("trigger");
        QTest::newRow("another service") << std::optional(
            AppServiceTriggerDetails{QStringLiteral("OtherService"), QStringLiteral("x")});
        // An empty optional is a trigger without app service details, so there is no service name
        // to compare.
        QTest::newRow("a time trigger") << std::optional<AppServiceTriggerDetails>();
    }

    void nothingIsLaunchedUntilCancelled()
    {
        QFETCH(std::optional<AppServiceTriggerDetails>, trigger);
        OrzolaVoiceCommandService service(Launcher());
        BackgroundTaskInstance instance(trigger);
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(service, instance, done);
        // Gives a wrong launch its chance to happen and shows that Run is still waiting, so that
        // its end below is due to the cancellation.
        QCoreApplication::processEvents();
        QVERIFY(!done);

        instance.Cancel();

        QTRY_VERIFY(done);
        QVERIFY(m_launches.isEmpty());
        QVERIFY(m_server->Received.isEmpty());
    }

    void cancelledBeforeTheCommandArrivesLaunchesNothing()
    {
        OrzolaVoiceCommandService service(Launcher());
        BackgroundTaskInstance instance(
            AppServiceTriggerDetails{QStringLiteral("OrzolaVoiceCommandService"), QStringLiteral("x")});
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(service, instance, done);

        // No event is processed between the start and this call, so the cancellation comes ahead
        // of a command still waiting in the event loop.
        instance.Cancel();

        QTRY_VERIFY(done);
        // The command would have been handed over by now.
        QCoreApplication::processEvents();
        QVERIFY(m_launches.isEmpty());
        QVERIFY(m_server->Received.isEmpty());
    }

    void withoutANotificationServerTheLaunchStillHappens()
    {
        // Only the server stops; the object stays until cleanup. The launch must not depend on the
        // notification being delivered.
        m_server->Stop();
        OrzolaVoiceCommandService service(Launcher());
        BackgroundTaskInstance instance(
            AppServiceTriggerDetails{QStringLiteral("OrzolaVoiceCommandService"), QStringLiteral("x")});
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(service, instance, done);

        QTRY_VERIFY(done);
        QCOMPARE(m_launches, QList<QStringList>{QStringList()});
    }

private:
    Platform::ApplicationLauncher::Launch Launcher()
    {
        // Starts no process: the arguments are kept for the checks and the service is told that
        // the launch succeeded.
        return [this](const QStringList &arguments) {
            m_launches.append(arguments);
            return true;
        };
    }

    std::unique_ptr<NotificationsStandIn> m_server;
    QList<QStringList> m_launches;
};

QTEST_GUILESS_MAIN(OrzolaVoiceCommandServiceTest)
#include "OrzolaVoiceCommandServiceTest.moc"
