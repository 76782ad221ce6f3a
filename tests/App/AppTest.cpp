/*
 * Runs two suites from one main. ProcessTest starts the built executable as a child and judges it
 * from outside, by its exit code, its standard error, the files it leaves in a temporary home and
 * the requests that reach a local server. AppTest builds an App inside the test process and takes
 * it through one launch. Its slots depend on their order, because Qt Test runs them as declared
 * and the later ones find the App, the container and the alert count as the earlier ones left
 * them.
 */
#include "App/App.h"
#include "App/GuardedApplication.h"

#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Platform/AnalyticsTracker.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Platform/PlatformService.h"
#include "Services/Server/FixedPlatformService.h"
#include "standin/StandInServer.h"
#include "support/RecordingAnalyticsService.h"
#include "support/StaleSocket.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace Orzola;

namespace {

// Subscribed to the test's event aggregator, it turns published server-error messages into a
// number that a test can compare.
class AlertRecorder : public QObject, public Mvvm::IHandle<ServerErrorMessage>
{
public:
    void Handle(const ServerErrorMessage &) override { ++Alerts; }

    // Not reset between slots, so expected values build on each other: 1 after the sent event, 2
    // after the posted one.
    int Alerts = 0;
};

// Stands for any click or key handler that fails.
class FailingReceiver : public QObject
{
public:
    // Throws for QEvent::User alone; other events that Qt delivers to the object keep their normal
    // handling.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("the handler failed");
        return QObject::event(event);
    }
};

// Gives -1 when the database cannot be opened or the query fails, for instance because the table
// is not there yet. Callers can therefore poll with "> 0" while another process is still creating
// the database, and a result of 0 means that the table exists and is empty.
int countRows(const QString &databasePath, const QString &table)
{
    int count = -1;
    {
        // The connection and its query live in this inner scope so that both are destroyed before
        // removeDatabase. Qt warns about a connection removed while still in use, and the name
        // "check" has to be free again for the next call.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        database.setDatabaseName(databasePath);
        if (database.open()) {
            QSqlQuery query(database);
            // A table name cannot be bound as a query parameter, so it is put into the text, in
            // double quotes that keep names such as User from being read as keywords. next() has
            // to move onto the single result row before value(0) can be read.
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return count;
}

} // namespace

class AppTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_tracker.Start());
        // 204 is a success without content. The tests read what was sent, not what came back.
        m_tracker.Route("POST", "/hits", Testing::StandInResponse::Text(204));
        m_tracker.Route("POST", "/envelopes", Testing::StandInResponse::Text(204));
        qputenv("ORZOLA_TRACKER_ENDPOINT", m_tracker.Url("/hits").toString().toUtf8());
        qputenv("ORZOLA_TELEMETRY_ENDPOINT", m_tracker.Url("/envelopes").toString().toUtf8());
        qputenv("ORZOLA_TRACKER_ID", "UA-7");
        // Nothing else of this test may leave the machine.
        qputenv("ORZOLA_DEEP_LINK_SERVICE_URL", m_tracker.Url("/ping").toString().toUtf8());

        // The test keeps shared pointers to what it registers, so it can later read the same
        // analytics recorder that the application resolves from the container.
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        m_aggregator = std::make_shared<Mvvm::EventAggregator>();
        m_container->Instance<IPlatformService>(std::make_shared<Testing::FixedPlatformService>());
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<Mvvm::EventAggregator>(m_aggregator);
        Mvvm::IoC::SetContainer(m_container);
        m_aggregator->Subscribe(&m_alerts);

        m_app = std::make_unique<App>();
    }

    void trackerCarriesTheApplicationNameAndVersion()
    {
        // Drops requests from earlier work, so that the one waited for below is the hit of this
        // SendView.
        m_tracker.ClearRequests();
        Platform::AnalyticsTracker::Default().SendView(QStringLiteral("Home"));
        QVERIFY(m_tracker.WaitForRequests(1));
        const QJsonObject hit = QJsonDocument::fromJson(m_tracker.Requests().constLast().Body).object();
        QCOMPARE(hit.value(QStringLiteral("appName")).toString(), QStringLiteral("Orzola"));
        // Compared with what the platform service reports, so a new release needs no change here.
        QCOMPARE(hit.value(QStringLiteral("appVersion")).toString(), PlatformService().AppVersion());
        QCOMPARE(hit.value(QStringLiteral("trackingId")).toString(), QStringLiteral("UA-7"));
    }

    // Covers both ways an event reaches a handler. A sent event is delivered before sendEvent
    // returns, so the counts can be compared at once; a posted one needs the event loop, which
    // QTRY_COMPARE keeps running while it waits.
    void failingEventHandlerShowsAnAlertAndTheApplicationGoesOn()
    {
        FailingReceiver receiver;
        QEvent event(QEvent::User);
        // The delivery must count as handled although the receiver threw; the exception must not
        // come out of sendEvent.
        QVERIFY(QCoreApplication::sendEvent(&receiver, &event));
        QCOMPARE(m_alerts.Alerts, 1);
        QCOMPARE(m_analytics->Exceptions, 1);

        // Qt takes ownership of a posted event, hence the heap. The receiver lives on the stack
        // and has to outlast the delivery, which the wait for the second alert ensures.
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QTRY_COMPARE(m_alerts.Alerts, 2);
    }

    // Looks at the launch twice: right after Activate, when there is a splash but no page and no
    // database, and again when the first page has arrived. The later slots rely on the App having
    // been launched here.
    void launchPreparesTheDatabaseThenShowsTheRootPage()
    {
        const QString database = m_home.FilePath(QStringLiteral("data/Orzola/orzola.db"));
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        // The window comes at once, with the splash; the preparation waits for its first frame.
        QVERIFY(m_app->Window() && m_app->Window()->isVisible());
        // The frame already exists but has no page yet.
        QVERIFY(m_app->RootFrame() && !m_app->RootFrame()->Content());
        QCOMPARE(m_app->Window()->property("splashSource").toUrl().fileName(), QStringLiteral("SplashView.qml"));
        // The icon on the page background, though the splash takes nothing from the theme.
        QQuickItem *picture = nullptr;
        // Qt's image class has no public header, so the item is recognised by its class name at
        // run time.
        for (QQuickItem *item : m_app->Window()->findChildren<QQuickItem *>()) {
            if (item->inherits("QQuickImage"))
                picture = item;
        }
        QVERIFY(picture && picture->parentItem());
        QCOMPARE(picture->property("status").toInt(), 1); // Ready, at once
        // The painted width is what the picture covers after scaling, which can differ from the
        // width of its item.
        QCOMPARE(picture->property("paintedWidth").toReal(), 128.0);
        // Kept as a value and compared with the theme at the end, when the tour page has taken
        // over.
        const QColor splashBackground = picture->parentItem()->property("color").value<QColor>();
        // This test has not run the event loop since Activate, so the first frame, and with it the
        // preparation, is still to come.
        QVERIFY(!QFile::exists(database));

        QTRY_VERIFY_WITH_TIMEOUT(m_app->RootFrame() != nullptr, 20000);
        // Nobody is signed in: the tour comes first.
        QTRY_COMPARE(m_app->RootFrame()->SourcePageType(), QStringLiteral("Orzola.Views.TourPage"));
        QVERIFY(m_app->Window()->isVisible());

        // Checked before countRows, because opening a missing file with the SQLite driver can
        // itself create it.
        QVERIFY(QFile::exists(database));
        // Diet must come filled, while User must be there and empty: a missing table would give
        // -1, not 0.
        QVERIFY(countRows(database, QStringLiteral("Diet")) > 0);
        QCOMPARE(countRows(database, QStringLiteral("User")), 0);

        // Theme is a QML name, so a small component in the application's own engine reads it. That
        // way the colour comes from the same theme instance that the pages use.
        QQmlComponent themeReader(&m_app->Engine());
        themeReader.setData(
            "import QtQuick\nimport Orzola.Views\nQtObject { property color page: Theme.pageBackground }", QUrl());
        // create() hands the object to the caller and gives null when the text does not compile;
        // the check below then prints the QML error.
        const std::unique_ptr<QObject> theme(themeReader.create());
        QVERIFY2(theme, qPrintable(themeReader.errorString()));
        QCOMPARE(splashBackground, theme->property("page").value<QColor>());
    }

    // After the launch: the parsers report through the configured application's own service.
    void parserWarningsReachTelemetryWithSessionAndDevice()
    {
        m_tracker.ClearRequests();
        // A recipe with nothing but an id is enough to draw a parser warning. The parsed result
        // does not matter here.
        RecipeJsonParser::LoadRecipeFromJToken(RecipeJsonParser::LoadJsonFromString(QStringLiteral("{\"id\":\"r1\"}")));
        // The launch's own reports may still be arriving: find the warning among them.
        const auto warning = [this] {
            // Fetches the requests anew on each call, because QTRY_VERIFY repeats the call until
            // the warning has arrived. The empty object stands for "not yet".
            for (const auto &request : m_tracker.Requests()) {
                const QJsonObject envelope = QJsonDocument::fromJson(request.Body).object();
                if (envelope.value(QStringLiteral("data")).toObject().value(QStringLiteral("name")).toString() ==
                    QStringLiteral("Warning"))
                    return envelope;
            }
            return QJsonObject();
        };
        QTRY_VERIFY(!warning().isEmpty());
        const QJsonObject envelope = warning();
        const QJsonObject tags = envelope.value(QStringLiteral("tags")).toObject();
        QVERIFY(!tags.value(QStringLiteral("session.id")).toString().isEmpty());
        QVERIFY(tags.contains(QStringLiteral("device.os")));
    }

    // The App goes first, while the container is still set, so that services can still be resolved
    // during its teardown.
    void cleanupTestCase()
    {
        m_app.reset();
        Mvvm::IoC::SetContainer(nullptr);
    }

private:
    Testing::TemporaryHome m_home;
    // The launch registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    // Receives tracker hits, telemetry envelopes and deep-link calls in one list, which is why the
    // tests clear it first or search it by content.
    Testing::StandInServer m_tracker;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::shared_ptr<Mvvm::EventAggregator> m_aggregator;
    AlertRecorder m_alerts;
    // Held by pointer so that it is constructed in initTestCase, after the environment and the
    // container are ready, and not together with the test object.
    std::unique_ptr<App> m_app;
};

// The process, as a user starts it: it prepares its data and ends in order when the session
// asks it to.
class ProcessTest : public QObject
{
    Q_OBJECT

private:
    // Every start registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    // Never the developer's own running instance.
    QTemporaryDir m_runtime;

    // Copies the environment of the test process at the moment of the call. The TemporaryHome of a
    // test therefore has to exist before this runs, or the child would not work in it. start()
    // does not wait for the process to come up.
    static void StartOrzola(QProcess &orzola, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child create windows without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A loopback address keeps the deep-link call on this machine.
        environment.insert(QStringLiteral("ORZOLA_DEEP_LINK_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/"));
        orzola.setProcessEnvironment(environment);
        orzola.start(QStringLiteral(ORZOLA_EXECUTABLE), arguments);
    }

    // A short-lived child may be over, and already noticed by QProcess, before the wait begins.
    // waitForFinished would then report false although the process did end, so the state is asked
    // first.
    static bool Finished(QProcess &orzola, int timeout)
    {
        return orzola.state() == QProcess::NotRunning || orzola.waitForFinished(timeout);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_systemd.IsValid());
        QVERIFY(m_runtime.isValid());
        // Set in this process; the children inherit it and so meet each other's instance socket in
        // the private folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void laterStartHandsOverAndEndsAtOnce_data()
    {
        QTest::addColumn<bool>("socketLeftByACrash");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("link") << false << QStringList{QStringLiteral("orzola://recipe/abc")};
        // A link that cannot be used is still handed over, and the later process still ends with
        // 0.
        QTest::newRow("malformed link") << false << QStringList{QStringLiteral("orzola://recipe/%00")};
        QTest::newRow("plain launch after a crash") << true << QStringList();
    }

    // Starts two processes in the same home and runtime folder. The first becomes the running
    // instance; the second must pass on its arguments and end, leaving the first one running.
    void laterStartHandsOverAndEndsAtOnce()
    {
        QFETCH(bool, socketLeftByACrash);
        QFETCH(QStringList, arguments);

        Testing::TemporaryHome home;
        const QString socket = QDir(m_runtime.path()).filePath(QStringLiteral("orzola.instance"));
        // The dead socket has to lie there before the first process starts, which must then take
        // its place instead of mistaking it for a running instance.
        if (socketLeftByACrash)
            QVERIFY(Testing::MakeStaleSocket(socket));
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        StartOrzola(first, {});
        const QString database = home.FilePath(QStringLiteral("data/Orzola/orzola.db"));
        // Filled tables show that the first process is well into its start before the second one
        // is launched.
        QTRY_VERIFY_WITH_TIMEOUT(countRows(database, QStringLiteral("Allergy")) > 0, 30000);

        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        StartOrzola(later, arguments);
        // A process that had become an instance of its own would keep running, so the end within
        // ten seconds is what shows the handover.
        QVERIFY(Finished(later, 10000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(Finished(first, 30000));
        QCOMPARE(first.exitCode(), 0);
        // An orderly end removes the socket, so the next data row starts in an empty runtime
        // folder.
        QVERIFY(!QFile::exists(socket));
    }

    void refusedStartEndsWithAMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << "Unknown option 'frobnicate'";
        QTest::newRow("option without its value")
            << QStringList{QStringLiteral("--toast")} << "Missing value after '--toast'";
        // This one parses well and is refused because no task has that name; it ends with the same
        // exit code as a parse error.
        QTest::newRow("unknown task") << QStringList{QStringLiteral("--run-task"), QStringLiteral("Orzola.Nothing")}
                                      << "no background task has the entry point \"Orzola.Nothing\"";
        // Uses the same unknown task name as the row above yet expects the other message, so the
        // conflict has to be found before the name is looked up.
        QTest::newRow("task with an activation")
            << QStringList{QStringLiteral("--run-task"), QStringLiteral("Orzola.Nothing"),
                           QStringLiteral("orzola://recipe/a")}
            << "exclude each other";
    }

    void refusedStartEndsWithAMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        Testing::TemporaryHome home;
        QProcess orzola;
        StartOrzola(orzola, arguments);
        QVERIFY(Finished(orzola, 10000));
        QCOMPARE(orzola.exitStatus(), QProcess::NormalExit);
        // Together with the normal exit, 2 tells a refusal apart from a crash and from the 0 of a
        // completed start.
        QCOMPARE(orzola.exitCode(), 2);
        const QString errors = QString::fromLocal8Bit(orzola.readAllStandardError());
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // Refused before anything else: no data prepared, no instance made.
        QVERIFY(!QFile::exists(home.FilePath(QStringLiteral("data/Orzola/orzola.db"))));
        QVERIFY(!QFile::exists(QDir(m_runtime.path()).filePath(QStringLiteral("orzola.instance"))));
    }

    void startsPreparesItsDataAndQuitsCleanly()
    {
        Testing::TemporaryHome home;
        QProcess orzola;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORZOLA_DEEP_LINK_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/"));
        orzola.setProcessEnvironment(environment);
        orzola.setProcessChannelMode(QProcess::ForwardedChannels);
        orzola.start(QStringLiteral(ORZOLA_EXECUTABLE), {});
        // Fails here if the executable cannot be launched at all, instead of after the long waits
        // below.
        QVERIFY(orzola.waitForStarted());

        const QString database = home.FilePath(QStringLiteral("data/Orzola/orzola.db"));
        QTRY_VERIFY_WITH_TIMEOUT(countRows(database, QStringLiteral("Allergy")) > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.FilePath(QStringLiteral("config/Orzola/settings.json"))), 30000);
        // Installed once the window shows.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.FilePath(QStringLiteral("data/Orzola/VoiceCommands.json"))), 30000);

        orzola.terminate();
        QVERIFY(orzola.waitForFinished(30000));
        // The exit code has a meaning only after a normal exit, so the status is checked first.
        QCOMPARE(orzola.exitStatus(), QProcess::NormalExit);
        QCOMPARE(orzola.exitCode(), 0);
        // The close ran the suspension: the search filters are saved.
        QVERIFY(QFile::exists(home.FilePath(QStringLiteral("data/Orzola/sf.dat"))));
    }

    // The failure policy reaches its services in the real binary: the failed preparation is
    // reported and turned into the server-error alert, not into a container failure.
    void unwritableDataFolderTakesTheServerErrorPath()
    {
        Testing::TemporaryHome home;
        Testing::StandInServer telemetry;
        QVERIFY(telemetry.Start());
        telemetry.Route("POST", "/envelopes", Testing::StandInResponse::Text(204));
        // Creates the parent folder alone, leaving the name Orzola free for the file that blocks
        // it.
        QDir().mkpath(home.FilePath(QStringLiteral("data")));
        // A file where the data folder should be: unwritable even for root.
        QFile blocker(home.FilePath(QStringLiteral("data/Orzola")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // The output channels are not forwarded here, since the test reads the child's standard
        // error at the end.
        QProcess orzola;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORZOLA_DEEP_LINK_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/"));
        environment.insert(QStringLiteral("ORZOLA_TELEMETRY_ENDPOINT"), telemetry.Url("/envelopes").toString());
        orzola.setProcessEnvironment(environment);
        orzola.start(QStringLiteral(ORZOLA_EXECUTABLE), {});
        QVERIFY(orzola.waitForStarted());

        // Searches all requests received so far, because other reports may come before the
        // exception. The list is stored once so that both iterators belong to the same one.
        const auto reported = [&telemetry] {
            const auto requests = telemetry.Requests();
            return std::any_of(requests.cbegin(), requests.cend(), [](const auto &request) {
                return QJsonDocument::fromJson(request.Body).object().value(QStringLiteral("name")).toString() ==
                       QLatin1String("Exception");
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(reported(), 30000);

        orzola.terminate();
        QVERIFY(orzola.waitForFinished(30000));
        const QString log = QString::fromUtf8(orzola.readAllStandardError());
        QVERIFY2(!log.contains(QLatin1String("container")), qPrintable(log));
        // Even after a failed preparation, the request to terminate leads to an orderly end.
        QCOMPARE(orzola.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    // The application's own event delivery, so a failing handler meets the real guard.
    GuardedApplication application(argc, argv);
    // The name is part of the data paths checked above (data/Orzola) and is what the tracker test
    // expects as appName.
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    int status = 0;
    {
        // Each suite has a scope of its own, so the fake systemd and the folders of the first are
        // gone before the second sets up its own.
        ProcessTest processTest;
        // qExec returns 0 when nothing failed. Joining the results with OR keeps a failure of
        // either suite: 2 and 0 give 2.
        status |= QTest::qExec(&processTest, argc, argv);
    }
    {
        AppTest appTest;
        status |= QTest::qExec(&appTest, argc, argv);
    }
    return status;
}

#include "AppTest.moc"
