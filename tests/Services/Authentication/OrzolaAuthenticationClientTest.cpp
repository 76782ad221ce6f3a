/*
 * Runs the authentication client against a loopback server that records requests and gives
 * prepared answers. A typical test routes an answer, awaits one client call and then compares the
 * result, the recorded request and the number of exceptions that reached analytics. The server
 * starts once and is shared, while the container services and the client are rebuilt before each
 * test function and data row. The client finds its service through an environment variable, so
 * tests redirect it by rewriting that variable, even after the client has been constructed.
 */
#include "Services/Authentication/OrzolaAuthenticationClient.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Infrastructure/Exceptions/JsonException.h"
#include "Services/Authentication/SignInTesting.h"
#include "Services/Server/FixedPlatformService.h"
#include "Services/Server/HttpRequestException.h"
#include "support/Await.h"

#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using SignInTesting::ContainerServices;
using SignInTesting::Fixture;
using SignInTesting::RecordedRequest;
using SignInTesting::StandInResponse;
using SignInTesting::StandInServer;
using SignInTesting::UnansweredUrl;

class OrzolaAuthenticationClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions, which could not work without the
    // server.
    void initTestCase() { QVERIFY(m_server.Start()); }

    void init()
    {
        // Restores the address that other tests replace, for example with one that refuses
        // connections. Tests also change it after the client exists, so the client must not settle
        // on its value at construction.
        UseApiBase(m_server.BaseUrl() + QStringLiteral("mapi/v6/"));
        m_server.ClearRequests();
        // The old services go first: they take the failure hook with them.
        m_services.reset();
        // Assigning without the reset above would construct the new services first and destroy the
        // old ones afterwards, and the old destructor would then clear the hook just installed.
        m_services = std::make_unique<ContainerServices>();
        m_client = std::make_unique<OrzolaAuthenticationClient>(std::make_shared<FixedPlatformService>());
    }

    // Expected queries are written as raw bytes in form encoding: "+" becomes %2B, a blank becomes
    // "+", "@" becomes %40, and "ö" becomes its two UTF-8 bytes, %C3%B6. Registration sends the
    // sign-in query with the two names appended.
    void signInAddressCarriesFormEncodedValues_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("sign-in")
            << false << QByteArray("type=email&email-address=ada%40example.org&password=a%2Bb+c&app=mobile-shopping");
        QTest::newRow("registration")
            << true
            << QByteArray("type=email&email-address=ada%40example.org&password=a%2Bb+c&app=mobile-shopping"
                          "&first-name=Ada+Mary&last-name=Byr%C3%B6n");
    }

    void signInAddressCarriesFormEncodedValues()
    {
        QFETCH(bool, registration);
        QFETCH(QByteArray, query);
        m_server.Route("GET", "/mapi/v6/auth", StandInResponse::Json(R"({"access_token":"t","expires":1})"));

        const AuthenticationResult result =
            registration ? Await(m_client->RegisterAsync(QStringLiteral("Ada Mary"), QStringLiteral("Byrön"),
                                                         QStringLiteral("ada@example.org"), QStringLiteral("a+b c")))
                         : Await(m_client->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("a+b c")));

        QVERIFY(result.IsSuccessful);
        QCOMPARE(m_server.Requests().size(), 1);
        // Compares the query before any decoding, because decoding could hide a mix-up of "+" and
        // %2B. The count check above leaves the test on failure, so the first element exists here.
        QCOMPARE(m_server.Requests().constFirst().RawQuery(), query);
        QVERIFY(!m_server.Requests().constFirst().Headers.Contains("X-Orzola-Auth-Token"));
    }

    // Each row holds the arguments in call order and the name of the parameter that the exception
    // must report. Two arguments stand for a sign-in, four for a registration.
    void emptyArgumentFailsWithoutARequest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("rejected");
        QTest::newRow("sign-in without e-mail")
            << QStringList{QString(), QStringLiteral("pw")} << QStringLiteral("email");
        QTest::newRow("sign-in without password")
            << QStringList{QStringLiteral("a@b.c"), QString()} << QStringLiteral("password");
        QTest::newRow("registration without e-mail")
            << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"), QString(), QStringLiteral("pw")}
            << QStringLiteral("email");
        QTest::newRow("registration without first name")
            << QStringList{QString(), QStringLiteral("Byron"), QStringLiteral("a@b.c"), QStringLiteral("pw")}
            << QStringLiteral("firstName");
        QTest::newRow("registration without last name")
            << QStringList{QStringLiteral("Ada"), QString(), QStringLiteral("a@b.c"), QStringLiteral("pw")}
            << QStringLiteral("lastName");
    }

    void emptyArgumentFailsWithoutARequest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, rejected);

        try {
            if (arguments.size() == 2)
                Await(m_client->LoginAsync(arguments[0], arguments[1]));
            else
                Await(m_client->RegisterAsync(arguments[0], arguments[1], arguments[2], arguments[3]));
            // Reached only if nothing was thrown. An exception of another type passes the handler
            // below and fails the test too.
            QFAIL("the empty argument was accepted");
        } catch (const ArgumentNullException &failure) {
            QCOMPARE(failure.ParamName(), rejected);
        }
        // Shows that the argument check comes before any network traffic, not merely before the
        // result.
        QVERIFY(m_server.Requests().isEmpty());
    }

    // The last two columns show how failures are told apart: a refusal gives an error code and no
    // report, while an answer that cannot be interpreted gives an empty code and one report to
    // analytics.
    void signInOutcomeFollowsTheAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("successful");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<bool>("reported");
        // The expiry arrives as the JSON string "900" here and must still give the number 900;
        // other tests send it as a JSON number.
        QTest::newRow("accepted") << 200 << QByteArray(R"({"access_token":"svc-token","expires":"900"})") << true
                                  << QString() << false;
        QTest::newRow("wrong password") << 401 << QByteArray(R"({"errorCode":"invalid-password"})") << false
                                        << QStringLiteral("invalid-password") << false;
        QTest::newRow("server failure with a text")
            << 500 << QByteArray("Service down") << false << QStringLiteral("Service down") << false;
        // Only the 401 row takes errorCode out of the JSON. For this 503 the whole body text
        // becomes the error code, braces included.
        QTest::newRow("server failure with JSON") << 503 << QByteArray(R"({"errorCode":"busy"})") << false
                                                  << QStringLiteral(R"({"errorCode":"busy"})") << false;
        QTest::newRow("accepted, not JSON") << 200 << QByteArray("<html>") << false << QString() << true;
        QTest::newRow("refused, not JSON") << 401 << QByteArray("Unauthorized") << false << QString() << true;
        // The token is present, but 9.5 is not a whole number, so the entire answer counts as
        // unreadable instead of being rounded.
        QTest::newRow("accepted, fractional expiry")
            << 200 << QByteArray(R"({"access_token":"t","expires":9.5})") << false << QString() << true;
    }

    void signInOutcomeFollowsTheAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, successful);
        QFETCH(QString, errorCode);
        QFETCH(bool, reported);
        m_server.Route("GET", "/mapi/v6/auth", StandInResponse::Text(status, body));

        const AuthenticationResult result = Await(m_client->LoginAsync(QStringLiteral("a@b.c"), QStringLiteral("pw")));

        QCOMPARE(result.IsSuccessful, successful);
        QCOMPARE(result.NoResponse, false);
        // Qt treats a null and an empty string as equal, so this check does not tell the two
        // apart.
        QCOMPARE(result.ErrorCode, errorCode);
        // Only the "accepted" row succeeds, which is why its token and expiry can be written here
        // as constants.
        if (successful) {
            QCOMPARE(result.Token, QStringLiteral("svc-token"));
            QCOMPARE(result.TokenExpiration, std::optional<qint64>(900));
        }
        QCOMPARE(m_services->Analytics->Exceptions, reported ? 1 : 0);
    }

    void unreachableServiceIsNoResponseWithoutReport_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::newRow("connection refused") << false;
        QTest::newRow("accepts and never answers") << true;
    }

    void unreachableServiceIsNoResponseWithoutReport()
    {
        QFETCH(bool, accepts);
        // Keeps the row that never gets an answer short: the client should give up after 300 ms,
        // long before the delayed answer is due.
        qputenv("ORZOLA_REQUEST_TIMEOUT_MS", "300");
        // The guard also runs when a failed check returns early, so the short timeout cannot leak
        // into later tests.
        const auto restore = qScopeGuard([] { qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS"); });
        if (accepts) {
            // A path of its own keeps the delayed route apart from the /mapi/v6/auth route that
            // other tests use.
            UseApiBase(m_server.BaseUrl() + QStringLiteral("silent/mapi/v6/"));
            m_server.Route("GET", "/silent/mapi/v6/auth", StandInResponse::Json("{}").WithDelay(600000));
        } else
            UseApiBase(QString::fromLatin1(UnansweredUrl("/mapi/v6/")));

        const AuthenticationResult result = Await(m_client->LoginAsync(QStringLiteral("a@b.c"), QStringLiteral("pw")));

        QVERIFY(result.NoResponse);
        QVERIFY(!result.IsSuccessful);
        QCOMPARE(m_services->Analytics->Exceptions, 0);
    }

    // Here the server does answer but closes the connection in the middle of the body. Unlike a
    // refused connection or a timeout, this does not count as "no response", and it is reported
    // once.
    void cutOffAnswerIsReported()
    {
        m_server.Route("GET", "/mapi/v6/auth",
                       StandInResponse::Json(R"({"access_token":"t","expires":1})")
                           .BrokenBy(StandInResponse::Breakage::CloseMidBody));

        const AuthenticationResult result = Await(m_client->LoginAsync(QStringLiteral("a@b.c"), QStringLiteral("pw")));

        QVERIFY(!result.IsSuccessful);
        QVERIFY(!result.NoResponse);
        QCOMPARE(m_services->Analytics->Exceptions, 1);
    }

    void secretsAreNotSentOverPlainHttp_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("socialToken");
        QTest::newRow("password to a remote host") << QStringLiteral("http://api.example.org/mapi/v6/") << false;
        QTest::newRow("social token to a remote host") << QStringLiteral("http://api.example.org/mapi/v6/") << true;
        QTest::newRow("password to a host named like loopback")
            << QStringLiteral("http://127.0.0.1.example.org/mapi/v6/") << false;
    }

    void secretsAreNotSentOverPlainHttp()
    {
        QFETCH(QString, base);
        QFETCH(bool, socialToken);
        UseApiBase(base);

        // Await has to be inside the macro, because the exception surfaces when the task is
        // awaited. It must reach the caller instead of being turned into an unsuccessful result.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            socialToken ? Await(m_client->ExternalAuthLoginAsync(QStringLiteral("fb"), QStringLiteral("tok")))
                        : Await(m_client->LoginAsync(QStringLiteral("a@b.c"), QStringLiteral("pw"))));
        QCOMPARE(m_services->Analytics->Exceptions, 0);
    }

    void loopbackNamedLocalhostMayUsePlainHttp()
    {
        // Builds the address from the host name and the server's port, so that the plain HTTP
        // exception is tested for the name localhost as well.
        UseApiBase(QStringLiteral("http://localhost:%1/mapi/v6/").arg(m_server.Port()));
        m_server.Route("GET", "/mapi/v6/auth", StandInResponse::Json(R"({"access_token":"t","expires":1})"));

        QVERIFY(Await(m_client->LoginAsync(QStringLiteral("a@b.c"), QStringLiteral("pw"))).IsSuccessful);
    }

    // The token is percent-encoded, not form-encoded as in sign-in: a blank becomes %20 and "+"
    // becomes %2B. Because "&" and "=" are escaped as well, the "&type=x" inside the token cannot
    // add a second type key.
    void tokenExchangeEncodesTheToken()
    {
        m_server.Route("GET", "/mapi/v6/auth", StandInResponse::Json(R"({"access_token":"svc","expires":60})"));

        const AuthenticationResult result =
            Await(m_client->ExternalAuthLoginAsync(QStringLiteral("fb"), QStringLiteral("EAA b+c&type=x")));

        QVERIFY(result.IsSuccessful);
        QCOMPARE(result.Token, QStringLiteral("svc"));
        QCOMPARE(m_server.Requests().constFirst().RawQuery(), QByteArray("type=fb&token=EAA%20b%2Bc%26type%3Dx"));
    }

    void refusedTokenExchangeGivesTheStatusName_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("401") << 401 << QStringLiteral("Unauthorized");
        QTest::newRow("403") << 403 << QStringLiteral("Forbidden");
        QTest::newRow("500") << 500 << QStringLiteral("InternalServerError");
        // A status without a known name falls back to its number as text.
        QTest::newRow("unnamed status") << 499 << QStringLiteral("499");
    }

    void refusedTokenExchangeGivesTheStatusName()
    {
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        // Every row sends the same errorCode in the body. It must not show up in the result, since
        // this call derives its code from the status alone.
        m_server.Route("GET", "/mapi/v6/auth", StandInResponse::Json(R"({"errorCode":"oauth-unauthorized"})", status));

        const AuthenticationResult result =
            Await(m_client->ExternalAuthLoginAsync(QStringLiteral("google"), QStringLiteral("t")));

        QVERIFY(!result.IsSuccessful);
        QCOMPARE(result.ErrorCode, errorCode);
    }

    // LoginAsync turns an unreachable service into a result with NoResponse set; the token
    // exchange lets the exception through, so its callers have to catch it.
    void tokenExchangeTransportFailureFailsTheTask()
    {
        UseApiBase(QString::fromLatin1(UnansweredUrl("/mapi/v6/")));

        QVERIFY_THROWS_EXCEPTION(HttpRequestException,
                                 Await(m_client->ExternalAuthLoginAsync(QStringLiteral("fb"), QStringLiteral("t"))));
    }

    void profileIsReadWithTheNewToken()
    {
        m_server.Route("GET", "/mapi/v6/user", StandInResponse::Json(Fixture(QStringLiteral("profile.json"))));

        const std::optional<User> user = Await(m_client->GetUserAsync(QStringLiteral("svc-token")));

        // Leaves the test when there is no user, so the dereferences below are valid.
        QVERIFY(user);
        QCOMPARE(user->Email, QStringLiteral("ada@example.org"));
        QCOMPARE(user->Diets, QStringLiteral("vegan,paleo"));
        const RecordedRequest &request = m_server.Requests().constFirst();
        QCOMPARE(request.Header("X-Orzola-Auth-Token"), QByteArray("svc-token"));
        QCOMPARE(request.Header("X-Orzola-Auth-Type"), QByteArray("orzola"));
        QVERIFY(!request.Headers.Contains("x-orzola-tracking-username"));
    }

    void failedProfileRequestIsNone_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << true << 404;
        QTest::newRow("server failure") << true << 500;
        // The status is not used in this row, because no server answers.
        QTest::newRow("unreachable") << false << 0;
    }

    void failedProfileRequestIsNone()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        // The body is a readable profile even for 404 and 500, so only the status can be the
        // reason for the missing user.
        if (reachable)
            m_server.Route("GET", "/mapi/v6/user",
                           StandInResponse::Json(Fixture(QStringLiteral("profile.json")), status));
        else
            UseApiBase(QString::fromLatin1(UnansweredUrl("/mapi/v6/")));

        QVERIFY(!Await(m_client->GetUserAsync(QStringLiteral("t"))));
    }

    // A successful status with a body that lacks the profile's content throws, unlike the failed
    // requests above, which give an empty optional.
    void unreadableProfileFailsTheTask()
    {
        m_server.Route("GET", "/mapi/v6/user", StandInResponse::Json("{}"));

        QVERIFY_THROWS_EXCEPTION(JsonException, Await(m_client->GetUserAsync(QStringLiteral("t"))));
    }

private:
    // The environment belongs to the whole process, so the change lasts until the next call; init
    // makes one before each test.
    static void UseApiBase(const QString &base) { qputenv("ORZOLA_SERVER_API_BASE_URL", base.toUtf8()); }

    // Members are destroyed in reverse order, so the client goes first, then the services it
    // reaches, and the server last.
    StandInServer m_server;
    std::unique_ptr<ContainerServices> m_services;
    std::unique_ptr<OrzolaAuthenticationClient> m_client;
};

// Creates a QCoreApplication without a GUI, which supplies the event loop that the network code
// needs.
QTEST_GUILESS_MAIN(OrzolaAuthenticationClientTest)
#include "OrzolaAuthenticationClientTest.moc"
