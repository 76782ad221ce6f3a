// The data-protection key in a real Secret Service: Debian's gnome-keyring-daemon on the private
// session bus that CTest gives this test. Each start of the application is a process of its own
// (this binary again, told its step), as the key is fetched once per process.

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/DbConnection.h"
#include "Infrastructure/Storage/SqlSession.h"
#include "Platform/DataProtection.h"
#include "Platform/KeyringWait.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "support/Await.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Orzola;
using Orzola::Platform::DataProtection;
using Orzola::Platform::KeyringWait;
using Orzola::Testing::Await;

namespace {

const QString token = QStringLiteral("svc-token-1234");
const QString keyringPassword = QStringLiteral("orzola-test");
constexpr char stepVariable[] = "ORZOLA_KEYRING_STEP";
const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

const char *SourceName(DataProtection::KeySource source)
{
    switch (source) {
    case DataProtection::KeySource::Keyring:
        return "keyring";
    case DataProtection::KeySource::File:
        return "file";
    case DataProtection::KeySource::Session:
        return "session";
    }
    return "";
}

void Print(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

User SignedInUser(const QString &sealedToken)
{
    User user;
    user.Email = QStringLiteral("cook42@example.org");
    user.Username = QStringLiteral("cook42");
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Token = sealedToken;
    return user;
}

// A secret as the Secret Service carries it, in a session without encryption.
struct PlainSecret
{
    QDBusObjectPath Session;
    QByteArray Parameters;
    QByteArray Value;
    QString ContentType;
};

QDBusArgument &operator<<(QDBusArgument &argument, const PlainSecret &secret)
{
    argument.beginStructure();
    argument << secret.Session << secret.Parameters << secret.Value << secret.ContentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PlainSecret &secret)
{
    argument.beginStructure();
    argument >> secret.Session >> secret.Parameters >> secret.Value >> secret.ContentType;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PlainSecret)

namespace {

// The keyring's prompter, as when its window is up and nobody answers it: it takes every call
// and answers none. On a connection of its own, as the real one is another process.
class SilentPrompter : public QDBusVirtualObject
{
public:
    ~SilentPrompter() override
    {
        if (m_bus.isConnected()) {
            m_bus.unregisterService(prompterName);
            QDBusConnection::disconnectFromBus(m_bus.name());
        }
    }

    bool Start()
    {
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("silent-prompter"));
        return m_bus.isConnected() &&
               m_bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath) &&
               m_bus.registerService(prompterName);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }

private:
    static inline const QString prompterName = QStringLiteral("org.gnome.keyring.SystemPrompter");
    QDBusConnection m_bus{QString()};
};

// One start of the application, as told by the step variable; prints what a test compares.
int RunStep(const QByteArray &step)
{
    KeyringWait &wait = KeyringWait::Instance();
    // Short bounds: a start that is given no key ends soon.
    const std::chrono::milliseconds bound(qEnvironmentVariableIntValue("ORZOLA_KEYRING_BOUND_MS"));
    if (bound.count() > 0)
        wait.SetAnswerBounds(bound, bound);
    if (step == "give-up") {
        // The person in front of the window goes on without answering the keyring, after a
        // while: an open prompt is waited for beyond the bound.
        wait.SetAttended(true);
        QObject::connect(&wait, &KeyringWait::IsWaitingChanged, &wait, [&wait, bound](bool waiting) {
            if (!waiting)
                return;
            Print(QStringLiteral("waited"));
            QTimer::singleShot(bound * 2, &wait, [&wait] {
                if (wait.IsWaiting())
                    Print(QStringLiteral("waited past the bound"));
                wait.GoOnWithout();
            });
        });
    }
    QObject::connect(&wait, &KeyringWait::SignInLeftClosed, &wait,
                     [](const QString &message) { Print(QStringLiteral("told=") + message); });
    const DataProtection &protection = DataProtection::ForCurrentUser();
    Print(QStringLiteral("source=") + QString::fromLatin1(SourceName(protection.SealingSource())));
    const QByteArray sealed = qgetenv("ORZOLA_SEALED_TOKEN");
    if (!sealed.isEmpty())
        Print(QStringLiteral("opened=") +
              protection.Unprotect(QString::fromLatin1(sealed)).value_or(QStringLiteral("none")));
    else
        Print(QStringLiteral("sealed=") + protection.Protect(token));

    // A signed-in user stored now; the next start reads it back.
    Db::SetFolder(qEnvironmentVariable("ORZOLA_DB_FOLDER"));
    auto repository = std::make_shared<Repository>();
    if (qEnvironmentVariableIsSet("ORZOLA_STORE_USER")) {
        Await(Db::CreateDbAsync());
        // A sign-in replaces any earlier one, and with it the notice of its end.
        QList<User> users{SignedInUser(token)};
        Await(repository->OverwriteAsync(users));
        AppSettings::SetSignInEndedNotice(false);
        return 0;
    }
    if (qEnvironmentVariableIsSet("ORZOLA_READ_USER")) {
        AuthenticationService auth(nullptr, repository, std::make_shared<Testing::FixedPlatformService>());
        const std::optional<User> user = Await(auth.GetCurrentUserAsync());
        Print(QStringLiteral("user=") + (user ? user->Token : QStringLiteral("none")));
        const QFuture<qsizetype> rows = DbConnection(Db::GetConnection()).RunAsync([](SqlSession &session) {
            return session.Select(TableMapping::Of<User>()).size();
        });
        Print(QStringLiteral("rows=") + QString::number(QFuture<qsizetype>(rows).result()));
        Print(QStringLiteral("notice=") + QString::number(AppSettings::SignInEndedNotice()));
    }
    return 0;
}

} // namespace

class KeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("ORZOLA_DB_FOLDER", m_home.filePath(QStringLiteral("db")).toUtf8());
        QDir().mkpath(m_home.filePath(QStringLiteral("db")));
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            QSKIP("gnome-keyring-daemon is not installed (scripts/install-deps installs it)");
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus: the test runs under dbus-run-session");
        qDBusRegisterMetaType<PlainSecret>();
        // Unlocked with the password on its input; it makes the login keyring the default one.
        QProcess start;
        start.start(daemon, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        QVERIFY(start.waitForStarted());
        start.write(keyringPassword.toUtf8());
        start.closeWriteChannel();
        QVERIFY(start.waitForFinished(10000));
        // The daemon's parent returns before its child owns the name; a call made meanwhile would
        // have the bus start a second daemon, with the real home and a locked keyring.
        if (start.exitCode() != 0 || !secretServiceRegistered())
            QSKIP("gnome-keyring-daemon cannot run here");
    }

    void theKeyringKeepsTheKeyFromOneStartToTheNext()
    {
        const QStringList first = runStep("seal");
        QCOMPARE(first.value(0), QStringLiteral("source=keyring"));
        const QString sealed = first.value(1).mid(int(qstrlen("sealed=")));
        QVERIFY2(sealed.startsWith(QStringLiteral("k:")), qPrintable(sealed));
        QVERIFY(!sealed.contains(token));
        QVERIFY(!QFile::exists(DataProtection::KeyFilePath()));

        const QStringList second = runStep("open", {{"ORZOLA_SEALED_TOKEN", sealed.toLatin1()}});
        QCOMPARE(second, (QStringList{QStringLiteral("source=keyring"), QStringLiteral("opened=") + token}));
    }

    // Locked, the keyring asks the person; who goes on without answering gets a key for the
    // session only, and the next start finds the stored sign-in unreadable and signs out.
    void aLockedKeyringLeftUnansweredSignsOutAtTheNextStart()
    {
        QVERIFY(lock());

        const QStringList first = runStep("give-up", {{"ORZOLA_STORE_USER", "1"}});
        QVERIFY2(first.contains(QStringLiteral("source=session")), qPrintable(first.join(u'|')));

        const QStringList next = runStep("give-up", {{"ORZOLA_READ_USER", "1"}});
        QVERIFY2(next.contains(QStringLiteral("source=session")), qPrintable(next.join(u'|')));
        QVERIFY2(next.contains(QStringLiteral("user=none")), qPrintable(next.join(u'|')));
        QVERIFY(next.contains(QStringLiteral("rows=0")));
        QVERIFY(next.contains(QStringLiteral("notice=1")));
    }

    // The keyring gives a start no key: it stays locked, its prompt unanswered, until the person
    // goes on without it or, where nobody can answer, until the bound. The kept sign-in is not
    // lost: that start is signed out and told why, and the next one, given the key, opens it.
    void aStartGivenNoKeyKeepsTheSignInForTheNext_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::newRow("the person goes on without it") << QByteArray("give-up");
        QTest::newRow("nobody answers it before the bound") << QByteArray("unattended");
    }

    void aStartGivenNoKeyKeepsTheSignInForTheNext()
    {
        QFETCH(QByteArray, step);
        QVERIFY(unlock());
        const QStringList stored = runStep("seal", {{"ORZOLA_STORE_USER", "1"}});
        QCOMPARE(stored.value(0), QStringLiteral("source=keyring"));
        QVERIFY(lock());

        {
            SilentPrompter prompter;
            QVERIFY(prompter.Start());
            const QStringList closed = runStep(step, {{"ORZOLA_READ_USER", "1"}, {"ORZOLA_KEYRING_BOUND_MS", "1500"}});
            const QString lines = closed.join(u'|');
            QVERIFY2(closed.contains(QStringLiteral("source=session")), qPrintable(lines));
            QVERIFY2(closed.contains(QStringLiteral("user=none")), qPrintable(lines));
            QVERIFY2(closed.contains(QStringLiteral("rows=1")), qPrintable(lines));
            QVERIFY2(closed.contains(QStringLiteral("notice=0")), qPrintable(lines));
            QVERIFY2(lines.contains(QLatin1String("told=Your sign-in is kept, but Orzola could not open it")),
                     qPrintable(lines));
            if (step == "give-up")
                QVERIFY2(closed.contains(QStringLiteral("waited past the bound")), qPrintable(lines));
        }

        QVERIFY(unlock());
        const QStringList next = runStep("seal", {{"ORZOLA_READ_USER", "1"}});
        const QString lines = next.join(u'|');
        QVERIFY2(next.contains(QStringLiteral("source=keyring")), qPrintable(lines));
        QVERIFY2(next.contains(QStringLiteral("user=") + token), qPrintable(lines));
        QVERIFY2(next.contains(QStringLiteral("rows=1")), qPrintable(lines));
    }

    void withoutASecretServiceTheKeyFileIsUsed()
    {
        const QByteArray noBus = "unix:path=" + m_home.filePath(QStringLiteral("no-bus")).toUtf8();
        const QStringList lines = runStep("seal", {{"DBUS_SESSION_BUS_ADDRESS", noBus}});
        QCOMPARE(lines.value(0), QStringLiteral("source=file"));
        QVERIFY(lines.value(1).startsWith(QStringLiteral("sealed=f:")));
        QVERIFY(QFile::exists(DataProtection::KeyFilePath()));
    }

private:
    static bool secretServiceRegistered()
    {
        const QString name = QStringLiteral("org.freedesktop.secrets");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
        return bus.interface()->isServiceRegistered(name) || registered.wait(10000);
    }

    static bool lock()
    {
        const QDBusMessage locked = secretService().call(
            QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(loginCollection)}));
        if (locked.type() != QDBusMessage::ReplyMessage)
            qWarning() << "The keyring cannot be locked:" << locked.errorMessage();
        return locked.type() == QDBusMessage::ReplyMessage;
    }

    // As a person who types the password: the daemon's own way to take it without its prompt.
    static bool unlock()
    {
        const QDBusMessage opened = secretService().call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                                         QVariant::fromValue(QDBusVariant(QString())));
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2) {
            qWarning() << "No session with the keyring:" << opened.errorMessage();
            return false;
        }
        const PlainSecret password{opened.arguments().at(1).value<QDBusObjectPath>(),
                                   {},
                                   keyringPassword.toUtf8(),
                                   QStringLiteral("text/plain")};
        QDBusInterface internal(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                                QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"));
        const QDBusMessage unlocked =
            internal.call(QStringLiteral("UnlockWithMasterPassword"),
                          QVariant::fromValue(QDBusObjectPath(loginCollection)), QVariant::fromValue(password));
        if (unlocked.type() != QDBusMessage::ReplyMessage)
            qWarning() << "The keyring cannot be unlocked:" << unlocked.errorMessage();
        QDBusInterface collection(QStringLiteral("org.freedesktop.secrets"), loginCollection,
                                  QStringLiteral("org.freedesktop.Secret.Collection"));
        return !collection.property("Locked").toBool();
    }

    static QDBusInterface secretService()
    {
        return QDBusInterface(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                              QStringLiteral("org.freedesktop.Secret.Service"));
    }

    // This binary as one start of the application; its printed lines.
    QStringList runStep(const QByteArray &step, const QList<std::pair<QByteArray, QByteArray>> &environment = {})
    {
        QProcess process;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QString::fromLatin1(stepVariable), QString::fromLatin1(step));
        for (const auto &[name, value] : environment)
            variables.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        process.setProcessEnvironment(variables);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
        if (!process.waitForFinished(30000)) {
            process.kill();
            return {QStringLiteral("the step did not end")};
        }
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QByteArray step = qgetenv(stepVariable);
    if (!step.isEmpty())
        return RunStep(step);
    KeyringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeyringTest.moc"
