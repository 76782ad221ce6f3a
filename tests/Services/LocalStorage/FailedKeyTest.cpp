// The key's preparation fails (a Secret Service that never answers, then an old key file that
// cannot move to its folder): the failure is kept and given to every caller at once, and the
// keyring is not asked again, least of all on this thread. A quit while the preparation still
// waits ends the wait, and the preparation ends before the process goes.

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Entities/User.h"
#include "Platform/DataProtection.h"
#include "Platform/KeyringWait.h"
#include "Services/Authentication/OAuth/GoogleCredentialStore.h"
#include "Services/LocalStorage/Repository.h"
#include "SilentSecretService.h"
#include "support/Await.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace Orzola;
using Orzola::Platform::DataProtection;
using Orzola::Platform::KeyringWait;
using Orzola::Testing::Await;

namespace {

constexpr char quitStepVariable[] = "ORZOLA_QUIT_WHILE_WAITING";
// A key's size, as a key file holds it.
constexpr int keySize = 32;

void UseHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
}

// The process quits while the keyring (the test's, on the same bus) is still waited for, with a
// bound far beyond the step's own time limit: the wait ends with the application object.
int QuitWhileWaiting()
{
    KeyringWait &wait = KeyringWait::Instance();
    wait.SetAnswerBounds(std::chrono::minutes(5), std::chrono::minutes(5));
    const QFuture<void> prepared = DataProtection::PrepareForCurrentUser();
    QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!wait.IsWaiting() && !deadline.hasExpired())
        QTest::qWait(20);
    if (!wait.IsWaiting() || prepared.isFinished())
        return 3;
    std::fputs("waiting\n", stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

class FailedKeyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        UseHome(m_home);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus: the test runs under dbus-run-session");
        QVERIFY(m_service.Start());
        // An old key file in the data folder, which cannot move: a file stands where its new
        // folder goes.
        const QString legacy = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                   .filePath(QStringLiteral("data-protection.key"));
        QVERIFY(QDir().mkpath(QFileInfo(legacy).absolutePath()));
        QFile key(legacy);
        QVERIFY(key.open(QIODevice::WriteOnly));
        QCOMPARE(key.write(QByteArray(keySize, 'o')), qint64(keySize));
        key.close();
        QFile blocker(QFileInfo(DataProtection::KeyFilePath()).absolutePath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Db::SetFolder(m_home.filePath(QStringLiteral("db")));
        Await(Db::CreateDbAsync());
        StorageTesting::Raw(
            Db::FullPath(),
            QStringLiteral("INSERT INTO \"User\" (\"Email\", \"Token\") VALUES ('cook@example.org', 'k:%1')")
                .arg(QString::fromLatin1(QByteArray(56, 'x').toBase64())));
    }

    void aFailedPreparationIsGivenToEveryCallerAtOnce()
    {
        KeyringWait::Instance().SetAnswerBounds(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be prepared")));
        const QFuture<void> prepared = DataProtection::PrepareForCurrentUser();
        QTRY_VERIFY_WITH_TIMEOUT(prepared.isFinished(), 30000);
        const int asked = m_service.Calls;
        QVERIFY(asked > 0);

        // The user's row, a Google sign-in and the key itself: each gets the failure, and
        // nothing asks the keyring again.
        auto repository = std::make_shared<Repository>();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Await(repository->GetAllAsync<User>()));
        QVERIFY(QFile(GoogleCredentialStore(QStringLiteral("cook")).FilePath()).open(QIODevice::WriteOnly));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Await(GoogleCredentialStore(QStringLiteral("cook")).LoadAsync()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DataProtection::ForCurrentUser());
        QCOMPARE(m_service.Calls, asked);
        QVERIFY(!KeyringWait::Instance().IsWaiting());
    }

    void aQuitWhileTheKeyringIsWaitedForEndsTheWait()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(quitStepVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(process.waitForStarted());
        const bool ended = process.waitForFinished(60000);
        if (!ended)
            process.kill();
        QVERIFY2(ended, "the process waited for the keyring after its end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("waiting\n"));
        // The preparation went on to its end (a key of the session) before the process went.
        const QByteArray log = process.readAllStandardError();
        QVERIFY2(log.contains("The Secret Service gave no key"), log.constData());
    }

private:
    QTemporaryDir m_home;
    SilentSecretService m_service;
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(quitStepVariable))
        return QuitWhileWaiting();
    FailedKeyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FailedKeyTest.moc"
