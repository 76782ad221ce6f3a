/*
 * Checks what a client made by the builder sends and how answers and failures come back to its
 * caller. A test configures the builder with the platform from init(), runs the client's task to
 * its end through await(), and compares the result or the request the local server recorded.
 * init() supplies a new platform and an empty request list before each test or data row, so
 * changed device facts do not leak. Routes are kept for the whole run.
 */
#include "Services/Server/HttpClientBuilder.h"

#include "Services/Server/FixedPlatformService.h"
#include "Services/Server/HttpRequestException.h"
#include "standin/StandInServer.h"

#include <QLocale>
#include <QTest>

#include <QCoroTask>

using namespace Orzola;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

// What Qt writes by itself on every request ("Host" first, then "Connection: Keep-Alive" and
// "Accept-Language: en,*" after ours); it adds them whenever a request has none.
const QList<QByteArray> qtAddedHeaders{"Host", "Connection", "Accept-Language"};

// Lies 400 ms past a full second, so the expected time stamp is 1765800000.
const QDateTime fixedMoment = QDateTime::fromMSecsSinceEpoch(1765800000400, Qt::UTC);

// QCoro's waitFor does not come back from a task that throws; this one rethrows.
template <typename T>
T await(QCoro::Task<T> task)
{
    // Lives in this frame while the coroutine writes to it by reference; that holds because
    // waitFor returns only once the coroutine has ended.
    std::exception_ptr failure;
    // Captures nothing and takes the task as a parameter: parameters are kept in the coroutine's
    // own frame, whereas captures would stay in the lambda object. The optional gives a failed
    // task something to return without needing a default value of T.
    auto guarded = [](QCoro::Task<T> inner, std::exception_ptr &caught) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(inner);
        } catch (...) {
            caught = std::current_exception();
        }
        // Reached only after a caught exception.
        co_return std::nullopt;
    };
    std::optional<T> result = QCoro::waitFor(guarded(std::move(task), failure));
    if (failure) {
        std::rethrow_exception(failure);
    }
    // The optional holds a value here, since the empty case has always set failure and was
    // rethrown above.
    return std::move(*result);
}

} // namespace

class HttpClientBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        // Get() ends the whole run unless this route answers with 200.
        m_server.Route("GET", "/probe", StandInResponse::Text(200, "ok"));
    }

    void init()
    {
        m_server.ClearRequests();
        // A new object undoes the fields that an earlier row has reset.
        m_platform = std::make_shared<FixedPlatformService>();
    }

    void headersReachTheServiceInOrderAndLetterCase_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("latitudeOnly");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QList<QByteArray>>("expected");

        // Names are compared as bytes and in order, so the mix of "User-Agent" and lower-case
        // "x-orzola-..." is part of what is expected.
        const QList<QByteArray> base{"User-Agent",
                                     "x-orzola-device-info",
                                     "x-orzola-tracking-time-stamp",
                                     "x-orzola-tracking-id",
                                     "x-orzola-tracking-session",
                                     "x-orzola-time-zone",
                                     "x-orzola-tracking-lat-long",
                                     "x-orzola-locale",
                                     "Accept-Encoding"};
        QList<QByteArray> withoutPosition = base;
        withoutPosition.removeAll("x-orzola-tracking-lat-long");

        QTest::newRow("no user") << false << QString() << false << true << base;
        // The sign-in headers follow the whole base list, after Accept-Encoding.
        QTest::newRow("signed-in user") << true << QStringLiteral("tok123") << false << true
                                        << base + QList<QByteArray>{"X-Orzola-Auth-Token", "X-Orzola-Auth-Type",
                                                                    "x-orzola-tracking-username"};
        // A user name alone would be a half sign-in, which the service answers with 401.
        QTest::newRow("empty token, user name set") << true << QString() << false << true << base;
        // A position needs both coordinates; with only one, the header is left out altogether.
        QTest::newRow("latitude alone") << false << QString() << true << true << withoutPosition;
        // The list is the full one: without an installation the tracking id is still sent, but
        // with an empty value, as the test checks.
        QTest::newRow("no installation yet") << false << QString() << false << false << base;
    }

    void headersReachTheServiceInOrderAndLetterCase()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, token);
        QFETCH(bool, latitudeOnly);
        QFETCH(bool, installed);
        QFETCH(QList<QByteArray>, expected);
        if (latitudeOnly) {
            m_platform->Long.reset();
        }
        if (!installed) {
            m_platform->Installation.reset();
        }
        // Stays empty for rows without a user, so the builder is also tried with no user at all.
        std::optional<User> user;
        if (signedIn) {
            user = User{};
            user->Token = token;
            user->Username = QStringLiteral("cook42");
        }

        // The fixed clock makes the time stamp predictable; the user is handed over even when
        // empty or without a token.
        const RecordedRequest request =
            Get(HttpClientBuilder(m_platform, [] { return fixedMoment; }).WithAuthenticationHeaders(user).Build());

        QList<QByteArray> ours;
        QList<QByteArray> others;
        // Splits the names into two lists and keeps the order of arrival in both. A header that
        // neither side expects lands in ours and breaks the comparison below.
        for (const auto &[name, value] : request.Headers.Fields()) {
            (qtAddedHeaders.contains(name) ? others : ours).append(name);
        }
        QCOMPARE(ours, expected);
        QCOMPARE(others, qtAddedHeaders);
        // The id travels in lower case and without braces, although the platform's field is
        // written the other way.
        QCOMPARE(request.Header("x-orzola-tracking-id"),
                 installed ? QByteArray("0f8fad5b-d9cb-469f-a165-70867728950e") : QByteArray());
        QCOMPARE(request.Header("x-orzola-tracking-session"), QByteArray("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
        QCOMPARE(request.Header("x-orzola-tracking-time-stamp"), QByteArray("1765800000"));
        QCOMPARE(request.Header("Accept-Encoding"), QByteArray("gzip"));
        // Mirrors the table: with an empty token the sign-in headers are absent, so there is no
        // value to compare.
        if (signedIn && !token.isEmpty()) {
            QCOMPARE(request.Header("X-Orzola-Auth-Token"), token.toUtf8());
            QCOMPARE(request.Header("X-Orzola-Auth-Type"), QByteArray("orzola"));
        }
    }

    void headerValuesDescribeDeviceAndPosition()
    {
        // A decimal comma would make the two numbers of the position ambiguous.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const RecordedRequest request = Get(HttpClientBuilder(m_platform).Build());
        // Reset before the comparisons, because a failing QCOMPARE leaves the function and would
        // carry the French locale into later tests.
        QLocale::setDefault(QLocale::c());

        // The product name stays Orzola-Windows although the platform reports Debian.
        QCOMPARE(request.Header("User-Agent"),
                 QByteArray("Orzola-Windows/1.2.3.4 (Debian GNU/Linux 12 (bookworm)/12; ThinkPad X1/Gen 9)"));
        QCOMPARE(request.Header("x-orzola-device-info"), QByteArray("ThinkPad X1, Gen 9; 12; 1.2.3.4"));
        QCOMPARE(request.Header("x-orzola-time-zone"), QByteArray("Europe/Paris"));
        // In the French locale 48.85 would be written "48,85", and the comma between the two
        // numbers could no longer be told apart.
        QCOMPARE(request.Header("x-orzola-tracking-lat-long"), QByteArray("48.85, 2.35"));
        QCOMPARE(request.Header("x-orzola-locale"), QByteArray("en-US"));
    }

    void phoneNamesItselfInTheUserAgent()
    {
        qputenv("ORZOLA_DEVICE_FAMILY", "Mobile");
        const RecordedRequest request = Get(HttpClientBuilder(m_platform).Build());
        // Removed before the comparison, so that a failure cannot leave later tests running as a
        // phone.
        qunsetenv("ORZOLA_DEVICE_FAMILY");
        QCOMPARE(request.Header("User-Agent"),
                 QByteArray("Orzola-WindowsPhone/1.2.3.4 (Debian GNU/Linux 12 (bookworm)/12; ThinkPad X1/Gen 9)"));
    }

    void timeStampRoundsToTheNearestSecond_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.4 s past") << qint64(1700000000400) << QStringLiteral("1700000000");
        QTest::newRow("0.6 s past") << qint64(1700000000600) << QStringLiteral("1700000001");
        // An exact half goes up: 1700000000500 ms becomes 1700000001 s.
        QTest::newRow("half a second") << qint64(1700000000500) << QStringLiteral("1700000001");
    }

    void timeStampRoundsToTheNearestSecond()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, expected);
        // The builder gets a clock that returns the row's moment, so the rounding can be checked
        // without sending a request.
        const HttpClientBuilder builder(m_platform, [msecs] { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC); });
        QCOMPARE(builder.GetUtcEpoch(), expected);
    }

    void gzipAnswerReachesTheCallerInflated()
    {
        // The builder sets Accept-Encoding itself, and Qt then leaves the body compressed.
        // Inflating it is up to the client, which is what this test covers.
        m_server.Route("GET", "/zipped", StandInResponse::Json(R"({"recipes":["tarte"]})").Gzipped());
        HttpClient client = HttpClientBuilder(m_platform).Build();
        const QString text = await(client.GetStringAsync(m_server.Url("/zipped")));
        QCOMPARE(text, QStringLiteral(R"({"recipes":["tarte"]})"));
    }

    void corruptGzipAnswerFails()
    {
        // The header promises gzip while the body is plain text, so inflating has to fail.
        m_server.Route("GET", "/broken-zip",
                       StandInResponse::Json("plain text").WithHeader("Content-Encoding", "gzip"));
        HttpClient client = HttpClientBuilder(m_platform).Build();
        try {
            await(client.GetAsync(m_server.Url("/broken-zip")));
            QFAIL("A body that is not gzip cannot be inflated");
        } catch (const HttpRequestException &failure) {
            // The transfer itself went well; the error code reports the unreadable body.
            QCOMPARE(failure.NetworkError(), QNetworkReply::ProtocolFailure);
        }
    }

    void postAndDeleteReachTheServiceAsSent()
    {
        m_server.Route("POST", "/collections", StandInResponse::Json("{}", 201));
        m_server.Route("DELETE", "/collections/1", StandInResponse::Text(204));
        HttpClient client = HttpClientBuilder(m_platform).Build();

        const HttpResponse created = await(
            client.PostAsync(m_server.Url("/collections"), R"({"name":"Soups"})", "application/json; charset=utf-8"));
        const HttpResponse deleted = await(client.DeleteAsync(m_server.Url("/collections/1")));

        QCOMPARE(created.StatusCode, 201);
        QCOMPARE(deleted.StatusCode, 204);
        // Both calls have finished, so the list no longer grows under these references. It was
        // emptied by init(), which makes index 0 the POST and index 1 the DELETE.
        const RecordedRequest &post = m_server.Requests().at(0);
        QCOMPARE(post.Method, QByteArray("POST"));
        QCOMPARE(post.Body, QByteArray(R"({"name":"Soups"})"));
        QCOMPARE(post.Header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        const RecordedRequest &removal = m_server.Requests().at(1);
        QCOMPARE(removal.Method, QByteArray("DELETE"));
        // An empty body, which Qt cannot send a second time behind the caller's back.
        QCOMPARE(removal.Header("Content-Length"), QByteArray("0"));
        QVERIFY(removal.Body.isEmpty());
    }

    void redirectWithinTheOriginKeepsTheToken()
    {
        m_server.Route("GET", "/old", StandInResponse::Redirect("/new"));
        m_server.Route("GET", "/new", StandInResponse::Text(200, "moved"));
        HttpClient client = HttpClientBuilder(m_platform).WithTokenHeader(QStringLiteral("tok123")).Build();

        QCOMPARE(await(client.GetStringAsync(m_server.Url("/old"))), QStringLiteral("moved"));
        // The server records both hops; the last one is the request that followed the redirect.
        const RecordedRequest &last = m_server.Requests().constLast();
        QCOMPARE(last.Path(), QByteArray("/new"));
        QCOMPARE(last.Header("X-Orzola-Auth-Token"), QByteArray("tok123"));
    }

    void redirectToAnotherHostIsNotFollowed()
    {
        StandInServer otherHost;
        // A second loopback address counts as a different host, so the redirect leaves the origin
        // without needing a real network.
        QVERIFY(otherHost.Start(QHostAddress(QStringLiteral("127.0.0.2"))));
        otherHost.Route("GET", "/steal", StandInResponse::Text(200, "got it"));
        m_server.Route("GET", "/away", StandInResponse::Redirect(otherHost.Url("/steal").toEncoded()));
        HttpClient client = HttpClientBuilder(m_platform).WithTokenHeader(QStringLiteral("tok123")).Build();

        const HttpResponse response = await(client.GetAsync(m_server.Url("/away")));
        // GetAsync hands the 302 over as an ordinary response, while GetStringAsync below turns
        // the same answer into an exception.
        QCOMPARE(response.StatusCode, 302);
        QVERIFY(otherHost.Requests().isEmpty());
        try {
            await(client.GetStringAsync(m_server.Url("/away")));
            QFAIL("A redirect that was not followed is no success");
        } catch (const HttpRequestException &failure) {
            QCOMPARE(failure.StatusCode(), 302);
        }
        // Checked again because the second call met the redirect as well.
        QVERIFY(otherHost.Requests().isEmpty());
    }

    void failedStatusNamesItsCode()
    {
        m_server.Route("GET", "/slow", StandInResponse::Text(408));
        HttpClient client = HttpClientBuilder(m_platform).Build();
        try {
            await(client.GetStringAsync(m_server.Url("/slow")));
            QFAIL("A 408 answer is no success");
        } catch (const HttpRequestException &failure) {
            QCOMPARE(failure.StatusCode(), 408);
            // The message has to name the code too, not just the field.
            QVERIFY(QString::fromUtf8(failure.what()).contains(QLatin1String("408")));
        }
    }

    void answerCutOffAfterItsStatusFails()
    {
        // The connection closes inside the body, after a status of 200 has already arrived.
        m_server.Route("GET", "/cut",
                       StandInResponse::Json(R"({"matches":[1,2,3,4,5,6,7,8]})")
                           .BrokenBy(StandInResponse::Breakage::CloseMidBody));
        HttpClient client = HttpClientBuilder(m_platform).Build();
        try {
            await(client.GetStringAsync(m_server.Url("/cut")));
            QFAIL("Half an answer is no success");
        } catch (const HttpRequestException &failure) {
            QCOMPARE(failure.StatusCode(), 200);
            // With a status of 200, the network error is the only sign that the answer is
            // incomplete.
            QVERIFY(failure.NetworkError() != QNetworkReply::NoError);
        }
    }

    void transportFailureCarriesTheNetworkError()
    {
        HttpClient client = HttpClientBuilder(m_platform).Build();
        try {
            await(client.GetAsync(QUrl(QStringLiteral("http://127.0.0.1:1/gone?token=secret"))));
            QFAIL("Nobody listens on port 1");
        } catch (const HttpRequestException &failure) {
            QCOMPARE(failure.NetworkError(), QNetworkReply::ConnectionRefusedError);
            // Zero means that no status line was received.
            QCOMPARE(failure.StatusCode(), 0);
            // The query may carry a token, so the message must not repeat the full address.
            QVERIFY(!QString::fromUtf8(failure.what()).contains(QLatin1String("secret")));
        }
    }

private:
    // Sends one GET to the probe route and returns the server's record of it. The record is
    // returned by value, so it outlives a later ClearRequests().
    RecordedRequest Get(HttpClient client)
    {
        const HttpResponse response = await(client.GetAsync(m_server.Url("/probe")));
        if (response.StatusCode != 200 || m_server.Requests().isEmpty()) {
            // QVERIFY would return without a value, which does not compile in a function that has
            // to return one, so a missing request ends the program.
            qFatal("The probe request did not arrive");
        }
        return m_server.Requests().constLast();
    }

    StandInServer m_server;
    std::shared_ptr<FixedPlatformService> m_platform;
};

QTEST_GUILESS_MAIN(HttpClientBuilderTest)
#include "HttpClientBuilderTest.moc"
