// A Secret Service that takes every call and never answers, on the private session bus that
// CTest gives this test: the sign-in is stored with a key of the session once the wait's bound
// is reached, the person is told so, and no other statement waits for it meanwhile (nor behind
// a stored Google sign-in that is read meanwhile).

#include "Infrastructure/Storage/Db.h"
#include "Models/Entities/Recipe.h"
#include "Models/Entities/User.h"
#include "Platform/DataProtection.h"
#include "Platform/KeyringWait.h"
#include "Platform/LocalFiles.h"
#include "Services/Authentication/OAuth/GoogleCredentialStore.h"
#include "Services/LocalStorage/Repository.h"
#include "SilentSecretService.h"
#include "support/Await.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace Orzola;
using Orzola::Platform::DataProtection;
using Orzola::Platform::KeyringWait;
using Orzola::Testing::Await;

namespace {

QCoro::Task<> StoreSignIn(std::shared_ptr<Repository> repository, bool *stored)
{
    User user;
    user.Email = QStringLiteral("cook@example.org");
    user.Username = QStringLiteral("cook");
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Token = QStringLiteral("fresh-token");
    QCoro::Task<> inserted = repository->InsertAsync(user);
    co_await inserted;
    *stored = true;
}

QCoro::Task<> LoadGoogleSignIn(bool *loaded)
{
    QCoro::Task<std::optional<GoogleCredential>> loading = GoogleCredentialStore(QStringLiteral("cook")).LoadAsync();
    co_await loading;
    *loaded = true;
}

} // namespace

class SilentKeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus: the test runs under dbus-run-session");
        QVERIFY(m_service.Start());
        Db::SetFolder(m_home.path());
        Await(Db::CreateDbAsync());
    }

    // A start with nobody signed in reads the empty user table: no keyring is asked (it would
    // ask a new user to make one before any sign-in).
    void aStartWithoutAUserAsksNoKeyring()
    {
        auto repository = std::make_shared<Repository>();
        QVERIFY(Await(repository->GetAllAsync<User>()).isEmpty());
        QCOMPARE(m_service.Calls, 0);
        QVERIFY(!KeyringWait::Instance().IsWaiting());
    }

    void aSignInIsKeptForTheSessionAndNothingElseWaits()
    {
        // A window is up: the longer bound of a person who may answer.
        KeyringWait &wait = KeyringWait::Instance();
        wait.SetAttended(true);
        // Long beside a few statements, short beside the usual bound.
        wait.SetAnswerBounds(std::chrono::seconds(5), std::chrono::seconds(5));
        QSignalSpy told(&wait, &KeyringWait::KeptForSessionOnly);
        auto repository = std::make_shared<Repository>();
        bool signInStored = false;
        QCoro::Task<> storing = StoreSignIn(repository, &signInStored);

        // The key is asked for; meanwhile this thread turns and the database answers, a stored
        // Google sign-in being read as well.
        QTRY_VERIFY(m_service.Calls > 0);
        QTRY_VERIFY(wait.IsWaiting());
        QVERIFY(Platform::LocalFiles::WriteAtomically(GoogleCredentialStore(QStringLiteral("cook")).FilePath(),
                                                      "k:" + QByteArray(56, 'x').toBase64()));
        bool googleLoaded = false;
        QCoro::Task<> loadingGoogle = LoadGoogleSignIn(&googleLoaded);
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        QList<Recipe> recipes(3);
        for (int i = 0; i < recipes.size(); ++i)
            recipes[i].ServerId = QStringLiteral("r%1").arg(i);
        Await(repository->OverwriteAsync(recipes));
        QCOMPARE(Await(repository->GetAllAsync<Recipe>()).size(), 3);
        QTRY_VERIFY(turned);
        QVERIFY(!signInStored);
        QVERIFY(!googleLoaded);

        // The wait ends at its bound; the sign-in is kept with a key of the session, and said so.
        QTRY_VERIFY_WITH_TIMEOUT(signInStored, 60000);
        QTRY_VERIFY(googleLoaded);
        QVERIFY(!wait.IsWaiting());
        QCOMPARE(DataProtection::ForCurrentUser().SealingSource(), DataProtection::KeySource::Session);
        QCOMPARE(told.size(), 1);
        const QString message = told.first().first().toString();
        QVERIFY2(message.contains(QLatin1String("will not be kept after Orzola closes")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("did not answer")), qPrintable(message));
        const QList<User> users = Await(repository->GetAllAsync<User>());
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().Token, QStringLiteral("fresh-token"));

        // Told once: the next sign-in of the session says nothing new.
        QList<User> again = users;
        Await(repository->OverwriteAsync(again));
        QCOMPARE(told.size(), 1);
    }

private:
    QTemporaryDir m_home;
    SilentSecretService m_service;
};

QTEST_GUILESS_MAIN(SilentKeyringTest)
#include "SilentKeyringTest.moc"
