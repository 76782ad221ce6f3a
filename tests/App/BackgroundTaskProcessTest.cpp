#include "Platform/LocalFiles.h"
#include "Platform/SingleInstance.h"
#include "Platform/VoiceCommandDefinitionManager.h"
#include "support/NotificationsStandIn.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Orzola;

namespace {

// An upper bound for slow machines; the waits return as soon as the signal or the end of the
// process comes.
constexpr int processTimeoutMs = 60000;

// waitForFinished alone is false for a process that has already ended.
bool Finished(QProcess &process)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(processTimeoutMs);
}

} // namespace

// The executable's background runs, on a private session bus (dbus-run-session) whose
// notification server is our stand-in, with this test as the running instance.
class BackgroundTaskProcessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs under dbus-run-session");
        // The executable's folders, so that the test can put files where it reads them.
        QCoreApplication::setApplicationName(QStringLiteral("Orzola"));
        QVERIFY(m_runtime.isValid());
        // Set before init creates the instance, so that this process and its children look for the
        // instance socket in the same folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    // Runs before each data row as well. The instance must become the primary one, because the
    // children forward their arguments to whoever holds that role.
    void init()
    {
        m_home = std::make_unique<Testing::TemporaryHome>();
        QVERIFY(m_home->IsValid());
        m_instance = std::make_unique<Platform::SingleInstance>(QStringLiteral("orzola.instance"));
        QCOMPARE(m_instance->Start({}), Platform::SingleInstance::Role::Primary);
        // Created but not started: one data row needs a session without a notification server.
        m_server = std::make_unique<NotificationsStandIn>();
    }

    // Takes things down in reverse order. Giving up the instance lets the next init become primary
    // again under the same name.
    void cleanup()
    {
        m_server.reset();
        m_instance.reset();
        m_home.reset();
    }

    void reminderOpensItsRecipeInTheRunningInstance_data()
    {
        QTest::addColumn<bool>("clicked");
        QTest::newRow("clicked") << true;
        QTest::newRow("dismissed") << false;
    }

    void reminderOpensItsRecipeInTheRunningInstance()
    {
        QFETCH(bool, clicked);
        QVERIFY(m_server->Start());
        // Puts the recipe where the task will read it. The path matches the child's because both
        // use the same home and application name. The special characters in the recipe name are
        // there for the escaping check below.
        QVERIFY(Platform::LocalFiles::WriteAtomically(Platform::LocalFiles::PathOf(QStringLiteral("rr.zof")),
                                                      R"({"ServerId": "Lemon-Tart-1", "Name": "Lemon & <Tart>"})"));
        // Both spies have to listen before the child starts, or an early signal would go
        // unrecorded.
        QSignalSpy notified(m_server.get(), &NotificationsStandIn::Notified);
        QSignalSpy forwarded(m_instance.get(), &Platform::SingleInstance::MessageReceived);
        QProcess task;
        Start(task, {QStringLiteral("--run-task"), QStringLiteral("Orzola.BackgroundTasks.RecipeReminderTask")}, true);

        QVERIFY(notified.wait(processTimeoutMs));
        QCOMPARE(m_server->Received.constFirst().Summary, QStringLiteral("Recipe Reminder"));
        // Desktop notification bodies may contain markup, so the recipe name has to arrive
        // escaped: "&" as "&amp;", "<" as "&lt;".
        QCOMPARE(m_server->Received.constFirst().Body, QStringLiteral("Lemon &amp; &lt;Tart&gt;"));
        // The task waits for the user.
        QCOMPARE(task.state(), QProcess::Running);
        if (clicked)
            m_server->InvokeAction(m_server->Received.constFirst().Id);
        else
            m_server->Close(m_server->Received.constFirst().Id);

        // Both a click and a dismissal must release the waiting task and let it end with 0.
        QVERIFY(Finished(task));
        QCOMPARE(task.exitStatus(), QProcess::NormalExit);
        QCOMPARE(task.exitCode(), 0);
        if (clicked) {
            // Waiting for a process does not run the event loop, so the forwarded message is
            // picked up during this wait.
            QVERIFY(forwarded.wait(processTimeoutMs));
            // The ServerId from the file comes back as "recipe/" plus the identifier, in the same
            // --toast form that the command line accepts.
            QCOMPARE(forwarded.constFirst().constFirst().toStringList(),
                     (QStringList{QStringLiteral("--toast"), QStringLiteral("recipe/Lemon-Tart-1")}));
        }
        QCOMPARE(forwarded.size(), clicked ? 1 : 0);
    }

    void tasksRunWithoutADisplay_data()
    {
        QTest::addColumn<QString>("entryPoint");
        QTest::newRow("tile") << "Orzola.BackgroundTasks.TileUpdateTask";
        QTest::newRow("reminder without a notification server") << "Orzola.BackgroundTasks.RecipeReminderTask";
    }

    void tasksRunWithoutADisplay()
    {
        QFETCH(QString, entryPoint);
        QProcess task;
        // A window would need the display that is not there: the process would abort.
        Start(task, {QStringLiteral("--run-task"), entryPoint}, false);

        QVERIFY(Finished(task));
        QCOMPARE(task.exitStatus(), QProcess::NormalExit);
        QCOMPARE(task.exitCode(), 0);
    }

    // The command names a voice service as its target, so the child acts as that service: it shows
    // a notification and then asks the running instance to come up.
    void routedVoiceCommandLaunchesTheApplication()
    {
        QVERIFY(m_server->Start());
        const QString definitions = m_home->FilePath(QStringLiteral("VoiceCommands.xml"));
        QFile file(definitions);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<VoiceCommands><CommandSet Name=\"s\" Language=\"en-US\"><Command Name=\"showRecipes\">"
                   "<ListenFor>show me recipes</ListenFor><VoiceCommandService Target=\"OrzolaVoiceCommandService\"/>"
                   "</Command></CommandSet></VoiceCommands>");
        file.close();
        // An empty result means that the definitions were accepted. They have to be installed
        // before the child starts, which looks the command up by name.
        QVERIFY(Platform::VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(definitions, {}).isEmpty());
        QSignalSpy notified(m_server.get(), &NotificationsStandIn::Notified);
        QSignalSpy forwarded(m_instance.get(), &Platform::SingleInstance::MessageReceived);
        QProcess service;
        Start(service, {QStringLiteral("--voice-command"), QStringLiteral("showRecipes")}, true);

        QVERIFY(forwarded.wait(processTimeoutMs));
        // An empty argument list is a plain launch: the command's name is not passed on.
        QCOMPARE(forwarded.constFirst().constFirst().toStringList(), QStringList());
        QCOMPARE(notified.size(), 1);
        QCOMPARE(m_server->Received.constFirst().Body, QStringLiteral("Launching Orzola"));
        QVERIFY(Finished(service));
        QCOMPARE(service.exitCode(), 0);
    }

private:
    void Start(QProcess &process, const QStringList &arguments, bool withDisplay)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORZOLA_DEEP_LINK_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/"));
        environment.insert(QStringLiteral("ORZOLA_SERVER_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9/mapi/v6/"));
        // Without a display the xcb platform cannot start, which turns an attempt to create a GUI
        // application into a visible failure.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           withDisplay ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        // Removed in both cases, so that the child cannot reach the developer's desktop.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(ORZOLA_EXECUTABLE), arguments);
        QVERIFY(process.waitForStarted());
    }

    // One runtime folder serves the whole run, while the three members below are made anew for
    // each test.
    QTemporaryDir m_runtime;
    std::unique_ptr<Testing::TemporaryHome> m_home;
    std::unique_ptr<Platform::SingleInstance> m_instance;
    std::unique_ptr<NotificationsStandIn> m_server;
};

// A core application is enough here: the test needs an event loop for the bus and the socket, but
// no display of its own.
QTEST_GUILESS_MAIN(BackgroundTaskProcessTest)
#include "BackgroundTaskProcessTest.moc"
