/*
 * Puts the client in front of local peers that stall, flood, hang up or send damaged data, and
 * checks that a request ends in time, within bounded memory, and with a failure that tells what
 * happened. One server serves the whole run and keeps its routes and recorded requests, so the
 * tests number their paths through m_route and count requests by path. initTestCase() shortens the
 * request time-out through an environment variable; a test that needs another value has to restore
 * it.
 */
#include "Services/Server/HttpClient.h"

#include "Services/Server/HttpRequestException.h"
#include "standin/Gzip.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/FloodingHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Orzola;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Breakage = Orzola::Testing::StandInResponse::Breakage;
using Orzola::Testing::Await;
using Orzola::Testing::FloodingHost;

// Lets the type be a column of a test table: addColumn and QFETCH find it through Qt's meta-type
// system.
Q_DECLARE_METATYPE(Orzola::Testing::StandInResponse)
Q_DECLARE_METATYPE(FloodingHost::Framing)

namespace {

// Short enough to wait out in a test; the elapsed-time check builds on it as well.
constexpr int timeoutMs = 1000;
// 4 MiB, handed to GetAsync explicitly. The flooding test passes no maximum and measures against
// HttpClient::MaxJsonBodyBytes instead.
constexpr qint64 maxBody = 4 * 1024 * 1024;

// The process's peak resident memory since the last reset, in bytes.
qint64 PeakMemory()
{
    // Linux only: the figure is read from the process's status file. A result of -1 means that it
    // could not be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel's "kB" are units of 1024 bytes, so "VmHWM: 20480 kB" gives 20971520.
    static const QRegularExpression peak(QStringLiteral(R"(VmHWM:\s*(\d+) kB)"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// A loopback port on which nothing listens.
quint16 ClosedPort()
{
    // Listening without a port number lets the system pick a free one; closing the server releases
    // it, so a later connection is refused. Zero means that listening failed.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool ResetPeakMemory()
{
    // Writing "5" here makes Linux set the peak back to the current resident size, so a later peak
    // covers only what came after. The result is false if the file cannot be opened or written.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        qputenv("ORZOLA_REQUEST_TIMEOUT_MS", QByteArray::number(timeoutMs));
    }

    void cleanupTestCase() { qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS"); }

    void hostileAnswerFailsInTimeWithBoundedMemory_data()
    {
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("asksForGzip");

        // 64 MiB of one character, sixteen times the maximum, which gzip shrinks to a tiny body.
        // Building it does not distort the measurement, since the peak is reset just before each
        // request.
        const QByteArray bomb(maxBody * 16, '0');
        // Ten minutes, far beyond the time-out of one second.
        QTest::newRow("never answers") << StandInResponse::Json("{}").WithDelay(600000) << false;
        QTest::newRow("status line, then stall")
            << StandInResponse::Text(200).BrokenBy(Breakage::WrongContentLength) << false;
        // The test counts from the start of the request, so data that is still arriving must not
        // extend the time allowed.
        QTest::newRow("trickle past the time-out")
            << StandInResponse::Json(QByteArray(1000, ' ')).BrokenBy(Breakage::Trickle) << false;
        // Announces 256 MiB while the body holds a single character.
        QTest::newRow("Content-Length above the maximum")
            << StandInResponse::Json("{").WithHeader("Content-Length", QByteArray::number(maxBody * 64)) << false;
        QTest::newRow("chunked body growing past it")
            << StandInResponse::Json({}).BrokenBy(Breakage::EndlessChunks) << false;
        // The flag decides who inflates. If the client sets Accept-Encoding itself, Qt hands over
        // the compressed bytes; otherwise Qt asks for gzip and decodes it. The bound has to hold
        // both ways.
        QTest::newRow("gzip bomb, our Accept-Encoding") << StandInResponse::Json(bomb).Gzipped() << true;
        QTest::newRow("gzip bomb, decoded by Qt") << StandInResponse::Json(bomb).Gzipped() << false;
    }

    void hostileAnswerFailsInTimeWithBoundedMemory()
    {
        QFETCH(StandInResponse, answer);
        QFETCH(bool, asksForGzip);
        // A new number per row keeps the routes of earlier rows from answering.
        const QByteArray path = "/hostile/" + QByteArray::number(++m_route);
        m_server.Route("GET", path, answer);
        HttpClient client(asksForGzip ? HttpClient::HeaderList{{"Accept-Encoding", "gzip"}} : HttpClient::HeaderList{});
        // Has to come before the first reading, or an earlier, higher peak would hide the growth
        // caused by this request.
        QVERIFY(ResetPeakMemory());
        const qint64 before = PeakMemory();

        QElapsedTimer elapsed;
        elapsed.start();
        bool failed = false;
        try {
            Await(client.GetAsync(m_server.Url(path), maxBody));
        } catch (const HttpRequestException &) {
            // Only the failure counts here, as the rows fail for different reasons.
            failed = true;
        }

        QVERIFY(failed);
        // The time-out plus three seconds of slack, 4000 ms in all.
        QVERIFY2(elapsed.elapsed() < timeoutMs + 3000, QByteArray::number(elapsed.elapsed()).constData());
#ifndef __SANITIZE_ADDRESS__
        // The address sanitizer keeps freed memory in quarantine: the peak says nothing there.
        const qint64 growth = PeakMemory() - before;
        // Allows 8 MiB, twice the maximum. Inflating the 64 MiB bomb completely would go far
        // beyond that.
        QVERIFY2(growth < 2 * maxBody, QByteArray::number(growth).constData());
#else
        Q_UNUSED(before);
#endif
    }

    // A request given up on is over for the service too: when the service later drops the
    // connection it held, nothing of it is sent again.
    void givenUpRequestIsNeverSentAgain_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("DELETE") << QByteArray("DELETE");
    }

    void givenUpRequestIsNeverSentAgain()
    {
        QFETCH(QByteArray, method);
        const QByteArray path = "/given-up/" + QByteArray::number(++m_route);
        // Shared: the route outlives this function.
        const auto held = std::make_shared<bool>(true);
        // While the flag is true the server holds the request; once it turns false, the connection
        // is closed without an answer.
        m_server.Route(
            method, path,
            StandInResponse::Text(200).HeldWhile([held] { return *held; }).BrokenBy(Breakage::CloseUnanswered));
        // Counts by path because the server's list also holds the requests of earlier tests.
        const auto arrived = [this, &path] {
            return std::count_if(m_server.Requests().cbegin(), m_server.Requests().cend(),
                                 [&path](const auto &request) { return request.Path() == path; });
        };
        HttpClient client;

        // The exception is copied out of the handler, so that the checks can run after the try
        // block and a missing failure is noticed too.
        std::optional<HttpRequestException> failure;
        try {
            if (method == "GET")
                Await(client.GetAsync(m_server.Url(path)));
            else
                Await(client.DeleteAsync(m_server.Url(path)));
        } catch (const HttpRequestException &e) {
            failure = e;
        }
        QVERIFY(failure);
        QCOMPARE(failure->NetworkError(), QNetworkReply::TimeoutError);
        QCOMPARE(arrived(), 1);

        // The service drops what it held; a client still waiting would send it again at once.
        *held = false;
        // Waits up to two seconds for one request more than recorded so far; none may come.
        QVERIFY(!m_server.WaitForRequests(m_server.Requests().size() + 1, 2000));
        QCOMPARE(arrived(), 1);
    }

    // The service may have applied a write whose connection closed before the answer: it goes
    // once, and its failure says that no answer came.
    void writeCutBeforeItsAnswerIsSentOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("DELETE") << QByteArray("DELETE");
    }

    void writeCutBeforeItsAnswerIsSentOnce()
    {
        QFETCH(QByteArray, method);
        const QByteArray path = "/cut/" + QByteArray::number(++m_route);
        // The same path gets one route per method: the write is cut off, while the GET is answered
        // and leaves a connection open for it.
        m_server.Route(method, path, StandInResponse::Text(200).BrokenBy(Breakage::CloseUnanswered));
        m_server.Route("GET", path, StandInResponse::Text(200, "open"));
        HttpClient client;
        // The write goes on a connection kept open by an earlier answer, as it mostly does.
        QCOMPARE(Await(client.GetStringAsync(m_server.Url(path))), QStringLiteral("open"));

        std::optional<HttpRequestException> failure;
        try {
            if (method == "POST")
                Await(client.PostAsync(m_server.Url(path), "recipe=Lemon-Tart-1", "application/x-www-form-urlencoded"));
            else
                Await(client.DeleteAsync(m_server.Url(path)));
        } catch (const HttpRequestException &e) {
            failure = e;
        }

        QVERIFY(failure);
        QCOMPARE(failure->StatusCode(), 0);
        // Together with the status of 0 this tells the caller that the connection closed before
        // any answer, so the outcome of the write is unknown.
        QCOMPARE(failure->NetworkError(), QNetworkReply::RemoteHostClosedError);
        // Qt sends again before the reply ends, so the count is final here.
        const auto arrived =
            std::count_if(m_server.Requests().cbegin(), m_server.Requests().cend(),
                          [&](const auto &request) { return request.Path() == path && request.Method == method; });
        // The opening GET used the same path, which is why the count also looks at the method.
        QCOMPARE(arrived, 1);
        if (method == "POST")
            QCOMPARE(m_server.Requests().constLast().Body, QByteArray("recipe=Lemon-Tart-1"));
    }

    void givenUpRequestEndsItsConnection()
    {
        // Takes the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Keeps the host of the shared server and swaps only the port, so the request goes to the
        // silent listener.
        QUrl url = m_server.Url("/silent");
        url.setPort(silent.serverPort());
        HttpClient client;

        bool failed = false;
        try {
            Await(client.GetAsync(url));
        } catch (const HttpRequestException &) {
            failed = true;
        }

        QVERIFY(failed);
        // The listener learns of the connection only when the event loop runs, which QTRY_VERIFY
        // sees to while it waits.
        QTRY_VERIFY(silent.hasPendingConnections());
        QTcpSocket *connection = silent.nextPendingConnection();
        // The unconnected state shows that the client closed its side after giving up, rather than
        // leaving the connection open.
        QTRY_COMPARE(connection->state(), QAbstractSocket::UnconnectedState);
    }

    void answerUpToTheMaximumIsRead_data()
    {
        QTest::addColumn<bool>("gzipped");
        QTest::addColumn<bool>("asksForGzip");
        // The rows cover the three ways a body reaches the caller: unchanged, inflated by the
        // client, and inflated by Qt.
        QTest::newRow("plain") << false << false;
        QTest::newRow("inflated by us") << true << true;
        QTest::newRow("inflated by Qt") << true << false;
    }

    void answerUpToTheMaximumIsRead()
    {
        QFETCH(bool, gzipped);
        QFETCH(bool, asksForGzip);
        // Digits compress about as well as a real answer does, far below a bomb's ratio.
        QByteArray body(maxBody, '0');
        // The fixed seed gives the same digits in every run.
        QRandomGenerator digits(7);
        for (char &c : body)
            c = char('0' + digits.bounded(10));
        const StandInResponse plain = StandInResponse::Json(body);
        const QByteArray path = "/whole/" + QByteArray::number(++m_route);
        m_server.Route("GET", path, gzipped ? plain.Gzipped() : plain);
        HttpClient client(asksForGzip ? HttpClient::HeaderList{{"Accept-Encoding", "gzip"}} : HttpClient::HeaderList{});

        // The body is exactly as long as the maximum, so the bound has to be inclusive.
        const HttpResponse response = Await(client.GetAsync(m_server.Url(path), maxBody));

        QCOMPARE(response.StatusCode, 200);
        QCOMPARE(response.Body.size(), body.size());
    }

    // With a body to send or without, Qt reads no further ahead of a reader that cannot run
    // than its read buffer, and reading stops at the maximum.
    void answerIsReadNoFurtherThanTheMaximum_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<FloodingHost::Framing>("framing");
        QTest::newRow("GET, chunked") << QByteArray("GET") << FloodingHost::Framing::Chunked;
        QTest::newRow("GET, until the host closes") << QByteArray("GET") << FloodingHost::Framing::UntilClose;
        QTest::newRow("POST, chunked") << QByteArray("POST") << FloodingHost::Framing::Chunked;
        QTest::newRow("POST, until the host closes") << QByteArray("POST") << FloodingHost::Framing::UntilClose;
    }

    void answerIsReadNoFurtherThanTheMaximum()
    {
        QFETCH(QByteArray, method);
        QFETCH(FloodingHost::Framing, framing);
        // The host has 128 MiB to offer and sends nothing until Release() is called.
        FloodingHost host(framing, 128 * 1024 * 1024, FloodingHost::Start::OnRelease);
        QVERIFY(host.Start());
        HttpClient client(HttpClient::HeaderList{});
        const QUrl url = host.Url(QStringLiteral("/flood"));

        // A QCoro task starts running when it is created, so the request goes out before anything
        // awaits it. Awaiting comes later, once the host has had time to send ahead.
        QCoro::Task<HttpResponse> sent =
            method == "POST" ? client.PostAsync(url, "{}", "application/json") : client.GetAsync(url);
        QTRY_VERIFY_WITH_TIMEOUT(host.HasRequest(), 30000);
        host.Release();
        host.WaitUntilHeldOrDone();
        // No maximum was passed, so the client's own default has to end the reading.
        QVERIFY_THROWS_EXCEPTION(HttpRequestException, Await(std::move(sent)));

        QTRY_VERIFY_WITH_TIMEOUT(host.IsDone(), 30000);
        // Shows that the client hung up before the host had sent everything.
        QVERIFY(host.WasCutOff());
        // The maximum, what Qt reads ahead, and the few hundred KiB the loopback holds.
        QVERIFY2(host.BodyBytesSent() < HttpClient::MaxJsonBodyBytes + 2 * 1024 * 1024,
                 qPrintable(QString::number(host.BodyBytesSent())));
    }

    // An answer that Qt cannot inflate fails at once as unreadable, not as a service that did
    // not answer once the time-out has come.
    void answerQtCannotInflateFailsAsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("body");
        // One GiB once inflated, but deflate can shrink zeros about a thousandfold, so the
        // compressed body can stay below the 4 MiB maximum.
        QTest::newRow("inflating past Qt's own bound") << Orzola::Testing::GzipOfZeros(qint64(1024) * 1024 * 1024);
        // The length is given explicitly because the data contains zero bytes, at which a measured
        // length would stop.
        QTest::newRow("damaged") << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage", 18);
    }

    void answerQtCannotInflateFailsAsUnreadable()
    {
        QFETCH(QByteArray, body);
        // With a whole minute allowed, a quick failure cannot be mistaken for the time-out.
        qputenv("ORZOLA_REQUEST_TIMEOUT_MS", "60000");
        // Runs on every way out, including a failing comparison, so that later tests get the short
        // time-out back.
        const auto restore = qScopeGuard([] { qputenv("ORZOLA_REQUEST_TIMEOUT_MS", QByteArray::number(timeoutMs)); });
        const QByteArray path = "/undecodable/" + QByteArray::number(++m_route);
        m_server.Route("GET", path, StandInResponse::Json(body).WithHeader("Content-Encoding", "gzip"));
        // The empty header list leaves Accept-Encoding to Qt, and with it the decoding.
        HttpClient client(HttpClient::HeaderList{});

        try {
            Await(client.GetAsync(m_server.Url(path), maxBody));
            QFAIL("the answer was taken");
        } catch (const HttpRequestException &e) {
            QCOMPARE(e.NetworkError(), QNetworkReply::UnknownContentError);
            QCOMPARE(e.StatusCode(), 200);
            QVERIFY(!e.IsUnreachable());
        }
    }

    void failureTellsWhetherTheServiceWasReached_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("unreachable");

        // Fills the column in rows where the request never gets as far as this route.
        const StandInResponse none = StandInResponse::Json("{}");
        QTest::newRow("connection refused") << "closed port" << none << true;
        QTest::newRow("HTTP proxy refuses the connection") << "HTTP proxy" << none << true;
        QTest::newRow("SOCKS proxy refuses the connection") << "SOCKS proxy" << none << true;
        QTest::newRow("no status line in time") << "silent listener" << none << true;
        QTest::newRow("status 404") << "stand-in" << StandInResponse::Text(404) << false;
        // A received status means the service was reached, even for codes that speak of a proxy or
        // a time-out.
        QTest::newRow("status 407") << "stand-in" << StandInResponse::Text(407) << false;
        QTest::newRow("status 408") << "stand-in" << StandInResponse::Text(408) << false;
        QTest::newRow("status 500") << "stand-in" << StandInResponse::Text(500) << false;
        QTest::newRow("status 503") << "stand-in" << StandInResponse::Text(503) << false;
        QTest::newRow("body cut off after the status line")
            << "stand-in" << StandInResponse::Json(QByteArray(64, ' ')).BrokenBy(Breakage::CloseMidBody) << false;
        // Ends in a time-out like the silent listener, but the status line has arrived, so the
        // service counts as reached.
        QTest::newRow("status line, then stall")
            << "stand-in" << StandInResponse::Text(200).BrokenBy(Breakage::WrongContentLength) << false;
    }

    void failureTellsWhetherTheServiceWasReached()
    {
        QFETCH(QString, way);
        QFETCH(StandInResponse, answer);
        QFETCH(bool, unreachable);
        const QByteArray path = "/reach/" + QByteArray::number(++m_route);
        m_server.Route("GET", path, answer);
        QUrl url = m_server.Url(path);
        // Declared out here so that it keeps listening until the request has ended.
        QTcpServer silent;
        const QNetworkProxy proxyBefore = QNetworkProxy::applicationProxy();
        // The application proxy applies to the whole process, so it is put back however the
        // function ends.
        const auto restoreProxy = qScopeGuard([proxyBefore] { QNetworkProxy::setApplicationProxy(proxyBefore); });
        if (way == QLatin1String("closed port")) {
            url.setPort(ClosedPort());
        } else if (way == QLatin1String("silent listener")) {
            // Takes the connection and never answers.
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            url.setPort(silent.serverPort());
        } else if (way.endsWith(QLatin1String("proxy"))) {
            // Qt never sends a loopback address through a proxy; this one is never reached directly.
            url = QUrl(QStringLiteral("http://192.0.2.1/reach"));
            // Only "HTTP proxy" begins with an H, so the other proxy row gets SOCKS 5. Both point
            // at a port where nothing listens.
            const auto type = way.startsWith(u'H') ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy;
            QNetworkProxy::setApplicationProxy(QNetworkProxy(type, QStringLiteral("127.0.0.1"), ClosedPort()));
        }
        HttpClient client;

        std::optional<HttpRequestException> failure;
        try {
            // GetAsync would return an answer such as 404 as a plain response; the string call
            // throws for it, which the status rows depend on.
            Await(client.GetStringAsync(url));
        } catch (const HttpRequestException &e) {
            failure = e;
        }

        QVERIFY(failure);
        QCOMPARE(failure->IsUnreachable(), unreachable);
    }

    // Qt's own proxy codes, which other proxy set-ups raise, are decided by the same rule.
    void proxyFailureBeforeAnAnswerIsUnreachable_data()
    {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unreachable");

        QTest::newRow("proxy refused") << QNetworkReply::ProxyConnectionRefusedError << 0 << true;
        QTest::newRow("proxy closed") << QNetworkReply::ProxyConnectionClosedError << 0 << true;
        QTest::newRow("proxy not found") << QNetworkReply::ProxyNotFoundError << 0 << true;
        QTest::newRow("proxy time-out") << QNetworkReply::ProxyTimeoutError << 0 << true;
        QTest::newRow("proxy sign-in") << QNetworkReply::ProxyAuthenticationRequiredError << 0 << true;
        QTest::newRow("unknown proxy failure") << QNetworkReply::UnknownProxyError << 0 << true;
        // The same error as in the sign-in row above, but with a status: an answer that has
        // arrived outweighs the proxy code.
        QTest::newRow("proxy sign-in asked by the service")
            << QNetworkReply::ProxyAuthenticationRequiredError << 407 << false;
        // A status of 0 alone does not make a failure unreachable; this error speaks of content,
        // not of the connection.
        QTest::newRow("corrupt gzip body") << QNetworkReply::ProtocolFailure << 0 << false;
        QTest::newRow("answer of a failed status") << QNetworkReply::UnknownContentError << 0 << false;
    }

    void proxyFailureBeforeAnAnswerIsUnreachable()
    {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(int, status);
        QFETCH(bool, unreachable);
        // Builds the exception directly, so the rule is tested without a network or a proxy.
        QCOMPARE(HttpRequestException(QStringLiteral("failed"), error, status).IsUnreachable(), unreachable);
    }

private:
    StandInServer m_server;
    // Raised before each use and never reset, so paths stay unique across tests and rows.
    int m_route = 0;
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClientTest.moc"
