#include "Services/Authentication/OAuth/FacebookAuthenticationClient.h"
#include "Services/Authentication/OAuth/GoogleAuthenticationClient.h"
#include "Services/Authentication/OAuth/GoogleCredentialStore.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Platform/KeyFileOnly.h"
#include "Services/Authentication/OAuth/GoogleOAuthClient.h"
#include "Services/Authentication/SignInTesting.h"
#include "support/Await.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using SignInTesting::ContainerServices;
using SignInTesting::Outcomes;
using SignInTesting::QueryValue;
using SignInTesting::RecordedRequest;
using SignInTesting::SignInBrowser;
using SignInTesting::StandInProviders;
using SignInTesting::StandInResponse;
using SignInTesting::UnansweredUrl;
using State = SignInTesting::StandInProviders::StateReturned;

// QTest carries column values through QMetaType, which is how State gets from the data functions
// to QFETCH. The macro specialises a Qt template, so it has to stand at global scope and not in
// the unnamed namespace below.
Q_DECLARE_METATYPE(State)

namespace {

// The tests plant and inspect the credential that the Google client itself uses, so this key has
// to match the client's. It shows up in the file name expected further down,
// google-credential-user.dat.
const QString userKey = QStringLiteral("user");

// Starts one Login and returns the results its callback delivered. They come as a list so that a
// test can require exactly one: a size of 0 or 2 would mean the callback was skipped or ran twice.
QList<AuthenticationResult> SignIn(IOAuthClient &client)
{
    return Outcomes([&client](IOAuthClient::CompletedCallback callback) { client.Login(std::move(callback)); });
}

// Builds a credential whose age is set by moving its issue time back. With issuedSecondsAgo 3601
// and lifetime 3600 it ran out one second ago; with 60 and 3600 it has 3540 seconds left. An empty
// lifetime leaves the credential without a known expiry.
GoogleCredential StoredCredential(qint64 issuedSecondsAgo, std::optional<qint64> lifetime)
{
    GoogleCredential credential;
    credential.AccessToken = QStringLiteral("ya29.stored-token");
    credential.RefreshToken = StandInProviders::GoogleRefreshToken;
    credential.ExpiresInSeconds = lifetime;
    credential.Issued = QDateTime::currentDateTimeUtc().addSecs(-issuedSecondsAgo);
    return credential;
}

} // namespace

// QTest calls the slots on one instance, so the members carry over from test to test and init()
// has to bring them back to a known state.
class SocialSignInTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(). The providers must be listening by then, because init()
    // asks the server for its address.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        UseOnlyAKeyFileIn(m_home);
        QVERIFY(m_providers.Start());
        // A sign-in that gets no valid answer ends as cancelled after this wait.
        Platform::WebAuthenticationBroker::SetDefaultTimeout(std::chrono::milliseconds(1500));
    }

    // QTest calls this before each test function and again before each data row, so rows do not
    // see one another's credential, request counts or reported exceptions.
    void init()
    {
        m_providers.Reset();
        // Set again each time because googleSignInWithoutCredential() points this variable at a
        // file that does not exist, and several tests redirect the token address set next.
        qputenv("ORZOLA_GOOGLE_CLIENT_CONFIG", ORZOLA_FIXTURES_DIR "/Authentication/google-client.json");
        qputenv("ORZOLA_GOOGLE_TOKEN_URL", m_providers.Server.Url("/token").toEncoded());
        // With a credential left in the store, the client would sign in from it and the tests that
        // expect the browser to open would fail.
        m_store.Forget();
        // The old services go first: they take the failure hook with them.
        m_services.reset();
        // The reset() above matters: a plain assignment would construct the new services before
        // destroying the old ones, and the old destructor would then run last.
        m_services = std::make_unique<ContainerServices>();
        m_browser = std::make_unique<SignInBrowser>();
    }

    // QTest calls this after a failed test too, so the browser is gone before the next init()
    // resets the providers.
    void cleanup() { m_browser.reset(); }

    // Looks at the address of the dialog, not at the sign-in result; just the number of outcomes
    // is checked so that the flow is known to have ended.
    void facebookDialogGetsTheSignInParameters()
    {
        FacebookAuthenticationClient client;
        QCOMPARE(SignIn(client).size(), 1);

        const QList<RecordedRequest> dialog = m_providers.RequestsTo("/dialog/oauth");
        // QCOMPARE leaves the function on failure, which keeps constFirst() from being called on
        // an empty list.
        QCOMPARE(dialog.size(), 1);
        const QByteArray query = dialog.constFirst().RawQuery();
        QCOMPARE(QueryValue(query, QStringLiteral("client_id")), QStringLiteral("4242"));
        QCOMPARE(QueryValue(query, QStringLiteral("display")), QStringLiteral("popup"));
        QCOMPARE(QueryValue(query, QStringLiteral("scope")), QStringLiteral("email"));
        QCOMPARE(QueryValue(query, QStringLiteral("response_type")), QStringLiteral("token"));
        // The callback port is not known in advance, so the address is matched by pattern. The
        // anchors rule out another host, a longer path or an added query.
        QVERIFY(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/callback$"))
                    .match(QueryValue(query, QStringLiteral("redirect_uri")))
                    .hasMatch());
        // The value cannot be predicted, so its presence is enough here. That the answer must
        // return the same value is tested by the "forged state" and "no state" rows below.
        QVERIFY(!QueryValue(query, QStringLiteral("state")).isEmpty());
    }

    // An empty errorCode marks a row that must succeed. In the failing rows the token must be
    // empty and expiresIn is just a filler. The reported column stands for two things: a warning
    // about an unreadable token and one exception sent to analytics.
    void facebookAnswerIsReadByName_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("closesTheTab");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<bool>("reported");

        // The answer travels in the fragment, percent-encoded: EAAG%2Ftoken42 has to come out as
        // EAAG/token42.
        QTest::newRow("token and lifetime")
            << QByteArray("#access_token=EAAG%2Ftoken42&expires_in=900") << State::Own << false
            << QStringLiteral("EAAG/token42") << qint64(900) << QString() << false;
        QTest::newRow("lifetime first") << QByteArray("#expires_in=60&access_token=EAAtoken") << State::Own << false
                                        << QStringLiteral("EAAtoken") << qint64(60) << QString() << false;
        // The fragment must be split before it is decoded. Decoding first would turn %26 and %3D
        // into separators, giving the token "EAA" and a second expires_in of 1 instead of the
        // token "EAA&expires_in=1" with 60.
        QTest::newRow("token with an encoded separator")
            << QByteArray("#access_token=EAA%26expires_in%3D1&expires_in=60") << State::Own << false
            << QStringLiteral("EAA&expires_in=1") << qint64(60) << QString() << false;
        // A refusal arrives in the query, not the fragment. access_denied counts as the user's own
        // choice, so it is not reported, whereas server_error below ends as "unknown" and is.
        QTest::newRow("user declined") << QByteArray("?error=access_denied&error_code=200&error_reason=user_denied")
                                       << State::Own << false << QString() << qint64(0) << QStringLiteral("user-cancel")
                                       << false;
        // A token was sent, but a lifetime that is not a whole number spoils the entire answer:
        // the token is dropped and not returned without an expiry.
        QTest::newRow("lifetime not a number") << QByteArray("#access_token=EAAtoken&expires_in=soon") << State::Own
                                               << false << QString() << qint64(0) << QStringLiteral("unknown") << true;
        QTest::newRow("fractional lifetime") << QByteArray("#access_token=EAAtoken&expires_in=9.5") << State::Own
                                             << false << QString() << qint64(0) << QStringLiteral("unknown") << true;
        QTest::newRow("no token") << QByteArray("#expires_in=60") << State::Own << false << QString() << qint64(0)
                                  << QStringLiteral("unknown") << true;
        QTest::newRow("other error") << QByteArray("?error=server_error") << State::Own << false << QString()
                                     << qint64(0) << QStringLiteral("unknown") << true;
        // An answer with the wrong state is ignored and does not end the sign-in. The client goes
        // on waiting until the 1500 ms set in initTestCase() run out, which is why the result
        // reads as a cancellation.
        QTest::newRow("forged state") << QByteArray("#access_token=EAAforged&expires_in=900") << State::Forged << false
                                      << QString() << qint64(0) << QStringLiteral("user-cancel") << false;
        QTest::newRow("no state") << QByteArray("#access_token=EAAforged&expires_in=900") << State::None << false
                                  << QString() << qint64(0) << QStringLiteral("user-cancel") << false;
        // The answer itself would be valid; closing the tab is what makes the sign-in end as
        // cancelled.
        QTest::newRow("closed browser") << QByteArray("#access_token=EAAtoken&expires_in=900") << State::Own << true
                                        << QString() << qint64(0) << QStringLiteral("user-cancel") << false;
    }

    void facebookAnswerIsReadByName()
    {
        QFETCH(QByteArray, answer);
        QFETCH(State, state);
        QFETCH(bool, closesTheTab);
        QFETCH(QString, token);
        QFETCH(qint64, expiresIn);
        QFETCH(QString, errorCode);
        QFETCH(bool, reported);
        m_providers.FacebookAnswer = answer;
        m_providers.State = state;
        m_browser->ClosesTheTab = closesTheTab;
        // ignoreMessage() has to come before the sign-in, and it also fails the test if the
        // warning does not appear. So it is registered just for the rows that must produce it.
        if (state != State::Own)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Refused")));
        if (reported)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no readable access token")));

        FacebookAuthenticationClient client;
        const QList<AuthenticationResult> outcomes = SignIn(client);

        QCOMPARE(outcomes.size(), 1);
        const AuthenticationResult &result = outcomes.constFirst();
        // errorCode decides both checks: success goes with an empty code, failure with the exact
        // one from the row.
        QCOMPARE(result.IsSuccessful, errorCode.isEmpty());
        QCOMPARE(result.ErrorCode, errorCode);
        QCOMPARE(result.Token, token);
        if (result.IsSuccessful)
            QCOMPARE(result.TokenExpiration, std::optional<qint64>(expiresIn));
        QCOMPARE(m_services->Analytics->Exceptions, reported ? 1 : 0);
        // One opening in the failing rows too: a rejected answer must not start a second attempt.
        QCOMPARE(m_browser->Opened.size(), 1);
    }

    // Sign-out is sent as a direct request, without opening the browser. The space and the slash
    // in the token check that it is encoded on the way out and arrives unchanged.
    void facebookSignOutIsAPlainRequest()
    {
        // The client is a temporary that is destroyed at the end of this statement, so the request
        // must not depend on the client staying alive.
        FacebookAuthenticationClient().Logout(QStringLiteral("EAA tok/en"));

        QVERIFY(m_providers.Server.WaitForRequests(1));
        const RecordedRequest &request = m_providers.Server.Requests().constFirst();
        QCOMPARE(request.Path(), QByteArray("/logout.php"));
        QCOMPARE(QueryValue(request.RawQuery(), QStringLiteral("next")),
                 m_providers.Server.Url("/connect/login_success.html").toString());
        QCOMPARE(QueryValue(request.RawQuery(), QStringLiteral("access_token")), QStringLiteral("EAA tok/en"));
        QVERIFY(m_browser->Opened.isEmpty());
    }

    // Follows a first sign-in from the authorization page through the code exchange to the stored
    // credential, then signs in again to show that the stored credential replaces the browser.
    void googleSignInExchangesTheCodeWithItsVerifier()
    {
        GoogleAuthenticationClient client;
        const QList<AuthenticationResult> outcomes = SignIn(client);

        QCOMPARE(outcomes.size(), 1);
        QVERIFY(outcomes[0].IsSuccessful);
        QCOMPARE(outcomes[0].Token, StandInProviders::GoogleFirstToken);
        QCOMPARE(outcomes[0].TokenExpiration, std::optional<qint64>(3600));

        // value(0) gives an empty request if none arrived, so a missing request shows up as a
        // failed comparison and not as an access outside the list.
        const QByteArray authorization = m_providers.RequestsTo("/o/oauth2/auth").value(0).RawQuery();
        QCOMPARE(QueryValue(authorization, QStringLiteral("response_type")), QStringLiteral("code"));
        QCOMPARE(QueryValue(authorization, QStringLiteral("client_id")),
                 QStringLiteral("orzola-test.apps.example.org"));
        // S256 is the PKCE method in which the challenge is a hash of the verifier, so the
        // verifier itself does not appear in the browser address.
        QCOMPARE(QueryValue(authorization, QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        // Scopes are separated by spaces, which may be written as plus signs in a query. Comparing
        // the whole value means that a second scope added to the request would fail here.
        QCOMPARE(QueryValue(authorization, QStringLiteral("scope")).replace(QLatin1Char('+'), QLatin1Char(' ')),
                 QStringLiteral("https://www.googleapis.com/auth/userinfo.email"));
        const QByteArray exchange = m_providers.RequestsTo("/token").value(0).Body;
        QCOMPARE(QueryValue(exchange, QStringLiteral("client_secret")), QStringLiteral("test-client-secret"));
        // OAuth requires the exchange to repeat the redirect address of the authorization request.
        // It contains a changing port, so the two requests are compared with each other and not
        // with a constant.
        QCOMPARE(QueryValue(exchange, QStringLiteral("redirect_uri")),
                 QueryValue(authorization, QStringLiteral("redirect_uri")));

        // Kept sealed, and used again without the browser.
        QFile stored(m_store.FilePath());
        // The raw bytes are read, past the store's own reading code, to see that the refresh token
        // does not stand in the file as plain text.
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(!stored.readAll().contains(StandInProviders::GoogleRefreshToken.toUtf8()));
        // The mask keeps the read bits of group and others and ignores the rest; both must be off.
        QCOMPARE(stored.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // The token is the same as before, so the count of browser openings is what proves that
        // this sign-in came from the store: it stays at 1.
        const QList<AuthenticationResult> again = SignIn(client);
        QCOMPARE(again.value(0).Token, StandInProviders::GoogleFirstToken);
        QCOMPARE(m_browser->Opened.size(), 1);
    }

    // Each row plants a credential of a given age. The expected token tells where the result came
    // from: the stored one, or the one handed out on renewal.
    void googleStoredCredentialIsRenewedWhenExpired_data()
    {
        QTest::addColumn<qint64>("issuedSecondsAgo");
        QTest::addColumn<std::optional<qint64>>("lifetime");
        QTest::addColumn<bool>("refreshRefused");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<QString>("errorCode");
        // 3601 seconds is one past the lifetime of 3600. The renewed token lasts 3599, a value
        // that differs from the stored lifetime, so the result must have taken its expiry from the
        // renewal.
        QTest::newRow("expired") << qint64(3601) << std::optional<qint64>(3600) << false
                                 << StandInProviders::GoogleRenewedToken << qint64(3599) << QString();
        // A refused renewal ends the sign-in with its own error code. It does not fall back to the
        // browser, which the test checks for every row.
        QTest::newRow("expired, renewal refused") << qint64(3601) << std::optional<qint64>(3600) << true << QString()
                                                  << qint64(0) << QStringLiteral("Google Login - refresh token failed");
        // The lifetime is handed on as stored, 3600, not as the 3540 seconds that remain.
        QTest::newRow("still valid") << qint64(60) << std::optional<qint64>(3600) << false
                                     << QStringLiteral("ya29.stored-token") << qint64(3600) << QString();
        // Without a lifetime a day-old token still counts as valid, and its expiry is reported as
        // 0.
        QTest::newRow("no lifetime") << qint64(86400) << std::optional<qint64>() << false
                                     << QStringLiteral("ya29.stored-token") << qint64(0) << QString();
    }

    void googleStoredCredentialIsRenewedWhenExpired()
    {
        QFETCH(qint64, issuedSecondsAgo);
        QFETCH(std::optional<qint64>, lifetime);
        QFETCH(bool, refreshRefused);
        QFETCH(QString, token);
        QFETCH(qint64, expiresIn);
        QFETCH(QString, errorCode);
        m_providers.RefreshRefused = refreshRefused;
        // The credential has to be in the store before the sign-in, as that is where the client
        // looks first.
        Await(m_store.SaveAsync(StoredCredential(issuedSecondsAgo, lifetime)));

        GoogleAuthenticationClient client;
        const QList<AuthenticationResult> outcomes = SignIn(client);

        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes[0].ErrorCode, errorCode);
        QCOMPARE(outcomes[0].Token, token);
        if (errorCode.isEmpty())
            QCOMPARE(outcomes[0].TokenExpiration, std::optional<qint64>(expiresIn));
        QVERIFY(m_browser->Opened.isEmpty());
        // Works out the expected number of token requests from the row: 3601 > 3600 gives one, 60
        // > 3600 gives none, and an empty lifetime gives none. A refused renewal still counts as
        // one request.
        const bool renewed = lifetime && issuedSecondsAgo > *lifetime;
        QCOMPARE(m_providers.RequestsTo("/token").size(), renewed ? 1 : 0);
    }

    // Every row here must fail, so an empty errorCode does not mean success as it does in the
    // Facebook table. It stands for a failure without a code; noResponse and reported then tell
    // the kinds apart.
    void googleSignInWithoutCredential_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("closesTheTab");
        QTest::addColumn<QByteArray>("clientConfig");
        QTest::addColumn<bool>("tokenEndpointReachable");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<bool>("noResponse");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("warning");
        const QByteArray code = "?code=4%2F0Ab-code";
        const QByteArray config = ORZOLA_FIXTURES_DIR "/Authentication/google-client.json";
        // Closing the browser, declining and a forged state look alike to the caller: no code, no
        // report, and noResponse false.
        QTest::newRow("closed browser") << code << State::Own << true << config << true << QString() << false << false
                                        << QString();
        QTest::newRow("user declined") << QByteArray("?error=access_denied") << State::Own << false << config << true
                                       << QString() << false << false << QString();
        QTest::newRow("forged state") << code << State::Forged << false << config << true << QString() << false << false
                                      << QString();
        // An error other than access_denied is not taken as the user's choice. It yields the
        // "credential is null" code and a warning, but no analytics report.
        QTest::newRow("other error") << QByteArray("?error=invalid_scope") << State::Own << false << config << true
                                     << QStringLiteral("Google Login - credential is null") << false << false
                                     << QStringLiteral("no authorization code");
        // The file does not exist. The error code equals that of the row above, so the expected
        // warning is what distinguishes the two.
        QTest::newRow("no client configuration")
            << code << State::Own << false << QByteArray(ORZOLA_FIXTURES_DIR "/none.json") << true
            << QStringLiteral("Google Login - credential is null") << false << false
            << QStringLiteral("client configuration");
        // The authorization succeeds here and the failure comes at the exchange, which is the one
        // case in this table that is reported as an exception.
        QTest::newRow("code refused") << QByteArray("?code=stolen") << State::Own << false << config << true
                                      << QString() << false << true << QString();
        // An exchange that gets no answer sets noResponse and is not reported, unlike an exchange
        // that is answered with a refusal.
        QTest::newRow("token endpoint unreachable")
            << code << State::Own << false << config << false << QString() << true << false << QString();
    }

    void googleSignInWithoutCredential()
    {
        QFETCH(QByteArray, answer);
        QFETCH(State, state);
        QFETCH(bool, closesTheTab);
        QFETCH(QByteArray, clientConfig);
        QFETCH(bool, tokenEndpointReachable);
        QFETCH(QString, errorCode);
        QFETCH(bool, noResponse);
        QFETCH(bool, reported);
        QFETCH(QString, warning);
        m_providers.GoogleAnswer = answer;
        m_providers.State = state;
        m_browser->ClosesTheTab = closesTheTab;
        qputenv("ORZOLA_GOOGLE_CLIENT_CONFIG", clientConfig);
        // Replaces the address set by init(), which puts it back before the next row.
        if (!tokenEndpointReachable)
            qputenv("ORZOLA_GOOGLE_TOKEN_URL", UnansweredUrl("/token"));
        if (state != State::Own)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Refused")));
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

        GoogleAuthenticationClient client;
        const QList<AuthenticationResult> outcomes = SignIn(client);

        QCOMPARE(outcomes.size(), 1);
        QVERIFY(!outcomes[0].IsSuccessful);
        QCOMPARE(outcomes[0].ErrorCode, errorCode);
        QCOMPARE(outcomes[0].NoResponse, noResponse);
        QCOMPARE(m_services->Analytics->Exceptions, reported ? 1 : 0);
        // The message is compared letter for letter, so a change to the client's text has to be
        // made here as well.
        if (reported)
            QCOMPARE(m_services->Analytics->LastProperties.value(QStringLiteral("message")),
                     QStringLiteral("Google Authnetication Client login"));
        // However the sign-in failed, no credential file may remain, or the next sign-in would try
        // to use it.
        QVERIFY(!QFile::exists(m_store.FilePath()));
    }

    // The operation text chooses the branch in the test below; a text that matches neither Google
    // case runs the Facebook sign-out.
    void secretsGoToProvidersOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("Google code exchange") << QStringLiteral("google sign-in");
        QTest::newRow("Google revocation") << QStringLiteral("google sign-out");
        QTest::newRow("Facebook sign-out") << QStringLiteral("facebook sign-out");
    }

    void secretsGoToProvidersOnlyOverHttps()
    {
        QFETCH(QString, operation);
        // Plain http to a host that only looks like loopback.
        const QByteArray insecure = "http://127.0.0.1.example.invalid:" + QByteArray::number(m_providers.Server.Port());
        qputenv("ORZOLA_GOOGLE_TOKEN_URL", insecure + "/token");
        qputenv("ORZOLA_GOOGLE_REVOKE_URL", insecure + "/revoke");
        qputenv("ORZOLA_FACEBOOK_WEB_URL", insecure + '/');
        // init() sets the token address again but not these two, so they would leak into later
        // tests. The guard also runs when a failed check leaves the function early.
        const auto restore = qScopeGuard([this] {
            qputenv("ORZOLA_GOOGLE_REVOKE_URL", m_providers.Server.Url("/revoke").toEncoded());
            qputenv("ORZOLA_FACEBOOK_WEB_URL", m_providers.Server.Url("/").toEncoded());
        });
        // The operations word their refusal differently, and either wording is accepted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Refused to send a secret|must use https")));

        if (operation == QLatin1String("google sign-in")) {
            m_providers.GoogleAnswer = "?code=4%2F0Ab-code";
            GoogleAuthenticationClient client;
            const QList<AuthenticationResult> outcomes = SignIn(client);
            QCOMPARE(outcomes.size(), 1);
            QVERIFY(!outcomes[0].IsSuccessful);
        } else if (operation == QLatin1String("google sign-out")) {
            // Sign-out needs a stored credential, as its refresh token is the secret that would be
            // sent.
            Await(m_store.SaveAsync(StoredCredential(60, 3600)));
            GoogleAuthenticationClient().Logout(QString());
            // The credential must go even though the revocation was refused. Deletion may finish
            // after Logout() returns, so the check is repeated until it holds or times out.
            QTRY_VERIFY(!QFile::exists(m_store.FilePath()));
        } else {
            FacebookAuthenticationClient().Logout(QStringLiteral("EAA-token"));
        }

        // Each refusal is made before any request, so it has happened by now.
        QCOMPARE(m_services->UnhandledFailures, 0);
        QVERIFY(m_providers.Server.Requests().isEmpty() || operation == QLatin1String("google sign-in"));
    }

    // The argument of Logout() is not what gets revoked: the body carries the refresh token from
    // the store, with its slash encoded as %2F.
    void googleSignOutRevokesWithoutBrowserAndForgets()
    {
        Await(m_store.SaveAsync(StoredCredential(60, 3600)));

        GoogleAuthenticationClient().Logout(QStringLiteral("ignored"));

        QVERIFY(m_providers.Server.WaitForRequests(1));
        const RecordedRequest &revoke = m_providers.Server.Requests().constFirst();
        QCOMPARE(revoke.Path(), QByteArray("/revoke"));
        QCOMPARE(revoke.Body, QByteArray("token=1%2Frefresh-token"));
        QVERIFY(!QFile::exists(m_store.FilePath()));
        QVERIFY(m_browser->Opened.isEmpty());
    }

    // A damaged credential file is treated like a missing one: the client warns and goes through
    // the browser, so the user is not locked out.
    void unreadableStoredCredentialIsNotUsed()
    {
        // The folder may not exist yet, as no credential has been saved in this test.
        QDir().mkpath(QFileInfo(m_store.FilePath()).absolutePath());
        QFile damaged(m_store.FilePath());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not sealed");
        damaged.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable")));

        GoogleAuthenticationClient client;
        const QList<AuthenticationResult> outcomes = SignIn(client);

        QCOMPARE(outcomes.value(0).Token, StandInProviders::GoogleFirstToken);
        QCOMPARE(m_browser->Opened.size(), 1);
    }

    // Two answers are not valid JSON and two are valid but not an object. Each contains "ya29", so
    // the test can tell whether an error message repeats part of the answer.
    void googleTokenAnswerThatCannotBeReadFailsTheSignIn_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("not JSON") << QByteArray("<html>ya29.in-a-page</html>");
        QTest::newRow("cut short") << QByteArray("{\"access_token\":\"ya29.cut-tok");
        QTest::newRow("a list") << QByteArray(R"(["ya29.in-a-list"])");
        QTest::newRow("a bare text") << QByteArray(R"("ya29.bare-text")");
    }

    // Checks the same answer twice: first by calling the reader directly, to see the exception's
    // text, then through a whole sign-in, to see how the failure comes out.
    void googleTokenAnswerThatCannotBeReadFailsTheSignIn()
    {
        QFETCH(QByteArray, answer);
        GoogleCredential credential;
        try {
            GoogleOAuthClient::ReadTokenAnswer(answer, credential);
            QFAIL("the answer was read");
        } catch (const JsonException &e) {
            // The message may end up in logs, so it must not quote the answer, which can hold a
            // token.
            QVERIFY(!e.Message().contains(QStringLiteral("ya29")));
        }
        m_providers.Server.Route("POST", "/unreadable-token", StandInResponse::Json(answer));
        qputenv("ORZOLA_GOOGLE_TOKEN_URL", m_providers.Server.Url("/unreadable-token").toEncoded());

        GoogleAuthenticationClient client;
        const QList<AuthenticationResult> outcomes = SignIn(client);

        QCOMPARE(outcomes.size(), 1);
        QVERIFY(!outcomes[0].IsSuccessful);
        QCOMPARE(m_services->Analytics->Exceptions, 1);
        QVERIFY(!QFile::exists(m_store.FilePath()));
    }

    // A credential that cannot be saved makes the sign-in fail, even though the provider had
    // already handed out a token.
    void googleCredentialThatCannotBeStoredFailsTheSignIn()
    {
        // A folder where the credential file belongs.
        QVERIFY(QDir().mkpath(m_store.FilePath()));
        // Later tests need a file at this path, so the folder must go even if a check fails.
        const auto removeFolder = qScopeGuard([this] { QDir(m_store.FilePath()).removeRecursively(); });
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("google-credential-user.dat cannot be written")));
        // The direct save logs one warning, which uses up the message registered just above. The
        // sign-in below needs its own.
        QVERIFY_THROWS_EXCEPTION(StorageException, Await(m_store.SaveAsync(StoredCredential(60, 3600))));

        // One ignoreMessage() covers one message. The sign-in logs two: the store cannot be opened
        // for reading, and then the new credential cannot be written.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("stored Google sign-in could not be opened")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("google-credential-user.dat cannot be written")));
        GoogleAuthenticationClient client;
        const QList<AuthenticationResult> outcomes = SignIn(client);

        QCOMPARE(outcomes.size(), 1);
        QVERIFY(!outcomes[0].IsSuccessful);
        QCOMPARE(m_services->Analytics->Exceptions, 1);
    }

private:
    // Members are destroyed in reverse order, so this folder and its contents are removed after
    // the members declared below it.
    QTemporaryDir m_home;
    StandInProviders m_providers;
    // Works on the same file as the client's own store, so the tests can plant, damage and look
    // for a credential from outside.
    GoogleCredentialStore m_store{userKey};
    // Replaced by init(), so the counts of reported exceptions and unhandled failures start at
    // zero in each row.
    std::unique_ptr<ContainerServices> m_services;
    std::unique_ptr<SignInBrowser> m_browser;
};

QTEST_GUILESS_MAIN(SocialSignInTest)
#include "SocialSignInTest.moc"
