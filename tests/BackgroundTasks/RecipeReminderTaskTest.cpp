#include "BackgroundTasks/RecipeReminderTask.h"

#include "Platform/LocalFiles.h"
#include "Settings/Constants.h"
#include "support/NotificationsStandIn.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace Orzola;
using Orzola::BackgroundTasks::RecipeReminderTask;
using Orzola::Platform::BackgroundTaskInstance;

namespace {

// Reports the end of the coroutine through a flag that a test can poll. The task runs at once up
// to its first wait. All three arguments are references, so callers declare them before the
// returned task, which makes them outlive it.
QCoro::Task<> RunToTheEnd(RecipeReminderTask &task, BackgroundTaskInstance &instance, bool &done)
{
    co_await task.Run(instance);
    done = true;
}

// Needs the home made by init(), since the path lies in it. A failed write marks the case as
// failed but returns only from this helper.
void WriteReminder(const QByteArray &text)
{
    QVERIFY(Platform::LocalFiles::WriteAtomically(Platform::LocalFiles::PathOf(Constants::RECIPE_REMINDER_FILE_NAME),
                                                  text));
}

QByteArray ReminderJson(const QString &serverId, const QString &name)
{
    QJsonObject recipe{{QStringLiteral("Id"), 7}, {QStringLiteral("Name"), name}, {QStringLiteral("Zofs"), 3}};
    // A null string leaves the key out altogether; an empty one would still be written as "".
    if (!serverId.isNull())
        recipe.insert(QStringLiteral("ServerId"), serverId);
    return QJsonDocument(recipe).toJson();
}

// The stored toast document's launch argument and second line.
std::pair<QString, QString> StoredToast()
{
    // A missing document gives an empty pair, the same as an unreadable one.
    QFile file(RecipeReminderTask::ToastDocumentPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader reader(&file);
    QString launch;
    QString name;
    // atEnd() is also true after a parse error, so the loop ends on broken XML too and hasError()
    // decides below.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("toast"))
            launch = reader.attributes().value(QStringLiteral("launch")).toString();
        else if (reader.name() == QLatin1String("text") &&
                 reader.attributes().value(QStringLiteral("id")) == QLatin1String("2"))
            name = reader.readElementText();
    }
    // An error discards even the values found before it, so a half-written document cannot pass
    // for a good one.
    return reader.hasError() ? std::pair<QString, QString>{} : std::pair{launch, name};
}

} // namespace

// Runs on a private session bus (dbus-run-session); the notification server is our stand-in.
class RecipeReminderTaskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The cases claim the notification service's name, which on a desktop's own bus would
        // normally be taken.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs under dbus-run-session");
    }

    void init()
    {
        m_home = std::make_unique<Testing::TemporaryHome>();
        QVERIFY(m_home->IsValid());
        m_launches.clear();
    }

    // Ends the old home before init() makes the next. Assignment alone would build the new one
    // first and destroy the old one after it.
    void cleanup() { m_home.reset(); }

    void notificationCarriesTheRecipe_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("launch");

        const QStringList all{QStringLiteral("actions"), QStringLiteral("body-markup")};
        const QStringList byDefault{QStringLiteral("default"), QStringLiteral("Open")};
        // With body-markup the characters &, < and > become entities while the single quotes stay
        // as they are.
        QTest::newRow("markup and actions")
            << all << "Lemon-Tart-1"
            << "Mac & <Cheese> > 'all'"
            << "Mac &amp; &lt;Cheese&gt; &gt; 'all'" << byDefault << "recipe/Lemon-Tart-1";
        // Without body-markup the server shows the text literally, so nothing is escaped. The
        // identifier shows that underscore and dot are accepted.
        QTest::newRow("plain text") << QStringList{QStringLiteral("actions")} << "a_b.c"
                                    << "Mac & <Cheese>"
                                    << "Mac & <Cheese>" << byDefault << "recipe/a_b.c";
        QTest::newRow("no actions") << QStringList{QStringLiteral("body-markup")} << "x"
                                    << "Soup"
                                    << "Soup" << QStringList() << "recipe/x";
        QTest::newRow("no identifier") << all << QString() << "Soup"
                                       << "Soup" << byDefault << "recipe/";
        // An identifier with a slash, or with the quote of the next row, is dropped as if it were
        // missing: the launch argument is just "recipe/", while the notification is still shown.
        QTest::newRow("identifier that is a path") << all << "../../etc"
                                                   << "Soup"
                                                   << "Soup" << byDefault << "recipe/";
        QTest::newRow("identifier with a quote") << all << "a'b"
                                                 << "Soup"
                                                 << "Soup" << byDefault << "recipe/";
    }

    void notificationCarriesTheRecipe()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, serverId);
        QFETCH(QString, name);
        QFETCH(QString, body);
        QFETCH(QStringList, actions);
        QFETCH(QString, launch);
        NotificationsStandIn server(capabilities);
        QVERIFY(server.Start());
        WriteReminder(ReminderJson(serverId, name));

        const ReceivedNotification shown = ShowAndClose(server);

        QCOMPARE(shown.AppName, QStringLiteral("Orzola"));
        QCOMPARE(shown.AppIcon, QStringLiteral("org.orzola.Orzola"));
        QCOMPARE(shown.Summary, QStringLiteral("Recipe Reminder"));
        QCOMPARE(shown.Body, body);
        QCOMPARE(shown.Actions, actions);
        QCOMPARE(shown.Hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.orzola.Orzola"));
        // In milliseconds: 3 hours × 3600 × 1000.
        QCOMPARE(shown.ExpireTimeout, 10800000);
        // The document keeps the name unchanged, whatever XML makes of its characters.
        QCOMPARE(StoredToast(), std::pair(launch, name));
        QFile document(RecipeReminderTask::ToastDocumentPath());
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray text = document.readAll();
        QVERIFY(text.startsWith("<toast activationType='foreground' launch='"));
        QVERIFY(text.contains("<binding template='ToastGeneric'>"));
        QVERIFY(text.contains("<text id='1'>Recipe Reminder</text>"));
        // The notification was closed without a click, so nothing may be launched.
        QVERIFY(m_launches.isEmpty());
    }

    void theUsersAnswerEndsTheTask_data()
    {
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<uint>("closeReason");
        QTest::addColumn<bool>("launched");

        // The close reason is not used in this row; 0 only fills the column.
        QTest::newRow("clicked") << true << 0u << true;
        QTest::newRow("dismissed") << false << 2u << false;
        QTest::newRow("expired at the server") << false << 1u << false;
    }

    void theUsersAnswerEndsTheTask()
    {
        QFETCH(bool, clicked);
        QFETCH(uint, closeReason);
        QFETCH(bool, launched);
        NotificationsStandIn server;
        QVERIFY(server.Start());
        WriteReminder(ReminderJson(QStringLiteral("Lemon-Tart-1"), QStringLiteral("Tart")));
        // Set up before the task starts, so that the signal cannot be missed.
        QSignalSpy notified(&server, &NotificationsStandIn::Notified);
        RecipeReminderTask task(Launcher());
        BackgroundTaskInstance instance;
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(task, instance, done);
        QVERIFY(notified.wait());
        const uint id = server.Received.constFirst().Id;

        // Another notification's answers are not this one's.
        server.InvokeAction(id + 100);
        server.Close(id + 100);
        // The right notification but an unknown action. Had the task taken this or one of the
        // foreign answers for its own, a dismissed row would show a launch or the clicked row
        // would lack one.
        server.InvokeAction(id, QStringLiteral("other-action"));
        if (clicked)
            server.InvokeAction(id);
        else
            server.Close(id, closeReason);

        QTRY_VERIFY(done);
        // Exactly one launch with two arguments, the switch and the recipe's path.
        const QList<QStringList> expected{{QStringLiteral("--toast"), QStringLiteral("recipe/Lemon-Tart-1")}};
        QCOMPARE(m_launches, launched ? expected : QList<QStringList>());
    }

    void nothingIsShownWithoutARecipe_data()
    {
        QTest::addColumn<bool>("serverRuns");
        QTest::addColumn<std::optional<QByteArray>>("file");

        const QByteArray recipe = ReminderJson(QStringLiteral("a"), QStringLiteral("Soup"));
        QTest::newRow("no notification server") << false << std::optional(recipe);
        QTest::newRow("no file") << true << std::optional<QByteArray>();
        QTest::newRow("empty file") << true << std::optional(QByteArray());
        QTest::newRow("not JSON") << true << std::optional(QByteArray("{\"Name\": \"Soup\""));
        QTest::newRow("not an object") << true << std::optional(QByteArray("[{\"Name\": \"Soup\"}]"));
        QTest::newRow("name of another type")
            << true << std::optional(QByteArray("{\"Name\": [\"Soup\"], \"ServerId\": \"a\"}"));
        // Spaces after the object are still valid JSON, so only the size can be the reason for
        // refusing. The file exceeds the limit by the length of the recipe itself.
        QTest::newRow("over the size limit")
            << true << std::optional(recipe + QByteArray(RecipeReminderTask::MaxFileBytes, ' '));
    }

    void nothingIsShownWithoutARecipe()
    {
        QFETCH(bool, serverRuns);
        QFETCH(std::optional<QByteArray>, file);
        NotificationsStandIn server;
        if (serverRuns)
            QVERIFY(server.Start());
        if (file)
            WriteReminder(*file);
        RecipeReminderTask task(Launcher());
        BackgroundTaskInstance instance;
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(task, instance, done);

        // Nobody answers or closes anything here, so the task has to end by itself.
        QTRY_VERIFY(done);
        QVERIFY(server.Received.isEmpty());
        QVERIFY(!QFile::exists(RecipeReminderTask::ToastDocumentPath()));
        // Depends on the server alone: true even when the file is missing or unreadable as a
        // recipe.
        QCOMPARE(task.canSendToasts(), serverRuns);
        if (file) {
            // The reminder stays for the next suspension to replace.
            QFile kept(Platform::LocalFiles::PathOf(Constants::RECIPE_REMINDER_FILE_NAME));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), *file);
        }
    }

    void refusedNotificationEndsTheTask()
    {
        // A bus name without the service's object: every call fails.
        QDBusConnection squatter =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("squatter"));
        // The name has an owner, so the service looks present, but calls to it come back as
        // errors. The task must end on such an error instead of waiting for an answer.
        QVERIFY(squatter.registerService(QStringLiteral("org.freedesktop.Notifications")));
        WriteReminder(ReminderJson(QStringLiteral("a"), QStringLiteral("Soup")));
        RecipeReminderTask task(Launcher());
        BackgroundTaskInstance instance;
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(task, instance, done);

        QTRY_VERIFY(done);
        QVERIFY(m_launches.isEmpty());
        squatter.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("squatter"));
    }

private:
    // Records the arguments and reports success without starting a program. The function refers to
    // this object, which outlives the tasks made in the cases.
    Platform::ApplicationLauncher::Launch Launcher()
    {
        return [this](const QStringList &arguments) {
            m_launches.append(arguments);
            return true;
        };
    }

    // Returns an empty notification when none arrives or the task does not end after the closing,
    // so the caller's comparisons fail instead of hanging.
    ReceivedNotification ShowAndClose(NotificationsStandIn &server)
    {
        QSignalSpy notified(&server, &NotificationsStandIn::Notified);
        RecipeReminderTask task(Launcher());
        BackgroundTaskInstance instance;
        bool done = false;
        QCoro::Task<> running = RunToTheEnd(task, instance, done);
        if (!notified.wait())
            return {};
        const ReceivedNotification shown = server.Received.constFirst();
        server.Close(shown.Id);
        if (!QTest::qWaitFor([&done] { return done; }))
            return {};
        return shown;
    }

    std::unique_ptr<Testing::TemporaryHome> m_home;
    QList<QStringList> m_launches;
};

// D-Bus and the coroutines need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(RecipeReminderTaskTest)
#include "RecipeReminderTaskTest.moc"
