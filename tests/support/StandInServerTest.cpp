/*
 * Checks StandInServer over loopback sockets with two kinds of client. RawClient writes exact
 * bytes and parses the answer itself, while QNetworkAccessManager shows what Qt sends and how it
 * takes answers and faults. A test sets up routes, sends requests, then compares the reply or what
 * Requests() recorded. init() and cleanup() give each data row a fresh server and manager, so
 * request counts start from zero. Waits run the event loop, without which the client sockets make
 * no progress.
 */
#include "standin/StandInServer.h"

#include "support/Fixtures.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

using Orzola::Testing::Fixture;
using Orzola::Testing::FixturePath;
using Orzola::Testing::HttpHeaders;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Breakage = Orzola::Testing::StandInResponse::Breakage;

namespace {

// Upper limit of a single wait in milliseconds; a wait ends as soon as its condition holds, so a
// generous value costs nothing when all goes well.
constexpr int waitMs = 5000;

struct RawReply
{
    int Status = 0;
    HttpHeaders Headers;
    QByteArray Body;
};

// A client that writes exactly the bytes it is given, where Qt's own would normalise them.
class RawClient
{
public:
    bool Connect(const StandInServer &server)
    {
        // The server must have been started, since its port is read here. connectToHost() only
        // begins to connect, so the wait decides the result.
        m_socket.connectToHost(QHostAddress::LocalHost, server.Port());
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, waitMs);
    }

    // The socket buffers the bytes and writes them as the event loop runs, which a following
    // Read() or qWait() sees to.
    void Send(const QByteArray &bytes) { m_socket.write(bytes); }

    // One whole answer framed by its Content-Length, or none when the server closed first.
    std::optional<RawReply> Read(bool headOnly = false)
    {
        std::optional<RawReply> reply;
        // The condition is tried again as the event loop turns. TakeReply() comes before the look
        // at the socket's state, so an answer whose last bytes arrived together with the close is
        // still returned.
        const bool settled = QTest::qWaitFor(
            [&] {
                m_buffer += m_socket.readAll();
                reply = TakeReply(headOnly);
                return reply.has_value() || m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            waitMs);
        // On a close without a whole answer settled is true but reply is empty, so the caller gets
        // none, just as after a timeout.
        return settled ? reply : std::nullopt;
    }

    bool WaitForClose()
    {
        return QTest::qWaitFor(
            [this] {
                // Late data is dropped here and never reaches m_buffer, so call this after the
                // last Read() whose answer matters.
                m_socket.readAll();
                return m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            waitMs);
    }

private:
    // Cuts one answer off the front of m_buffer, or leaves the buffer untouched and returns none
    // while the head or the body is incomplete. Bytes behind the answer stay for the next call,
    // which is how several answers on one connection are told apart.
    std::optional<RawReply> TakeReply(bool headOnly)
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        RawReply reply;
        // "HTTP/1.1 404 Not Found" gives 404. value(1) is empty on a line without a space, so
        // Status is then 0 instead of the access failing.
        reply.Status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            // The first colon splits the line, as a value may hold colons too, for example a
            // Location with a port.
            const qsizetype colon = line.indexOf(':');
            reply.Headers.Append(line.left(colon), line.mid(colon + 1).trimmed());
        }
        // A HEAD answer states the length of a body that does not follow, so waiting for it would
        // swallow the next answer or run into the timeout. Without a Content-Length the body
        // counts as empty.
        const qsizetype length = headOnly ? 0 : reply.Headers.Value("Content-Length").value_or("0").toLongLong();
        // The 4 is the blank line that ends the head. With headEnd at 60 and a length of 6, the
        // buffer must hold 70 bytes; at 69 nothing is taken yet.
        if (m_buffer.size() < headEnd + 4 + length)
            return std::nullopt;
        reply.Body = m_buffer.mid(headEnd + 4, length);
        m_buffer.remove(0, headEnd + 4 + length);
        return reply;
    }

    QTcpSocket m_socket;
    // Bytes read from the socket and not yet taken as an answer, kept between calls because one
    // read may bring several answers.
    QByteArray m_buffer;
};

// Takes over the reply and gives it back even when the wait runs out, so a caller that must know
// the difference asks isFinished(). The manager is the reply's parent: the returned pointer has to
// go before cleanup() resets the manager, or both would delete the reply.
std::unique_ptr<QNetworkReply> Finished(QNetworkReply *reply)
{
    std::unique_ptr<QNetworkReply> owned(reply);
    // The signal is not repeated, so waiting for one that has already been sent would last the
    // whole of waitMs.
    if (!owned->isFinished())
        QSignalSpy(owned.get(), &QNetworkReply::finished).wait(waitMs);
    return owned;
}

// Gives 0 when no HTTP answer came, as the attribute is then an invalid QVariant.
int StatusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

class StandInServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->Start());
        m_manager = std::make_unique<QNetworkAccessManager>();
        // Keeps a proxy configured for the machine or the application from coming between the
        // manager and the loopback server.
        m_manager->setProxy(QNetworkProxy::NoProxy);
    }

    void cleanup()
    {
        // The manager goes first, so its connections close while the server still exists.
        m_manager.reset();
        m_server.reset();
    }

    void recordsTargetBytesAsSent_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");

        QTest::newRow("escaped caret and tilde")
            << QByteArray("/search?q=%5E%7E") << QByteArray("/search") << QByteArray("q=%5E%7E");
        QTest::newRow("lower-case hex, escaped letter")
            << QByteArray("/s?a=%7e&b=%41") << QByteArray("/s") << QByteArray("a=%7e&b=%41");
        // Decoding %2F would turn one path segment into two, and + and %20 in the query have to
        // stay distinct.
        QTest::newRow("escaped slash in path")
            << QByteArray("/a%2Fb%7E?x=a+b%20c") << QByteArray("/a%2Fb%7E") << QByteArray("x=a+b%20c");
        // The first question mark splits the target; the second belongs to the query.
        QTest::newRow("second question mark") << QByteArray("/p?x=?y") << QByteArray("/p") << QByteArray("x=?y");
        // With and without the question mark RawQuery() is empty, so Target alone tells /p? from
        // /p.
        QTest::newRow("empty query") << QByteArray("/p?") << QByteArray("/p") << QByteArray();
        QTest::newRow("no query") << QByteArray("/p") << QByteArray("/p") << QByteArray();
    }

    void recordsTargetBytesAsSent()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);

        RawClient client;
        QVERIFY(client.Connect(*m_server));
        client.Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // What the answer says does not matter here; its arrival means that the request has been
        // handled and can be looked up.
        QVERIFY(client.Read());

        QCOMPARE(m_server->Requests().size(), 1);
        const RecordedRequest &request = m_server->Requests().first();
        QCOMPARE(request.Method, QByteArray("GET"));
        QCOMPARE(request.Target, target);
        QCOMPARE(request.Path(), path);
        QCOMPARE(request.RawQuery(), query);
    }

    // What Qt itself puts on the wire for an address taken strictly from its encoded form:
    // escaped unreserved characters lose their escapes, which only a raw client can avoid.
    void recordsWhatQtSendsForStrictlyEncodedUrl_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("sent");

        QTest::newRow("escaped caret stays escaped") << QByteArray("/s?q=%5E") << QByteArray("/s?q=%5E");
        QTest::newRow("escaped tilde goes unescaped") << QByteArray("/s?q=%7E") << QByteArray("/s?q=~");
        QTest::newRow("escaped letter goes unescaped") << QByteArray("/s?q=%41") << QByteArray("/s?q=A");
        QTest::newRow("plus and escaped space") << QByteArray("/s?q=a+b%20c") << QByteArray("/s?q=a+b%20c");
        QTest::newRow("escaped ampersand and hash") << QByteArray("/s?q=%26%23") << QByteArray("/s?q=%26%23");
        QTest::newRow("escaped non-ASCII") << QByteArray("/s?q=cr%C3%A8me") << QByteArray("/s?q=cr%C3%A8me");
    }

    void recordsWhatQtSendsForStrictlyEncodedUrl()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, sent);

        const QUrl url = m_server->Url(target);
        QVERIFY(url.isValid());
        // The reply is dropped at once, as the call is made only to wait until the request has
        // gone through.
        Finished(m_manager->get(QNetworkRequest(url)));

        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_server->Requests().first().Target, sent);
    }

    void recordsHeaderOrderAndCaseFromSocket()
    {
        RawClient client;
        QVERIFY(client.Connect(*m_server));
        // These lines cover an empty value, blanks around a value and names in differing case. The
        // blanks go, so "   secret " is recorded as "secret", while names stay as written.
        client.Send("GET / HTTP/1.1\r\n"
                    "User-Agent: Orzola-Linux/1.0\r\n"
                    "x-orzola-tracking-id:\r\n"
                    "X-Orzola-Auth-Token:   secret \r\n"
                    "Host: 127.0.0.1\r\n"
                    "accept-encoding: gzip\r\n"
                    "\r\n");
        QVERIFY(client.Read());

        const RecordedRequest &request = m_server->Requests().first();
        const HttpHeaders expected{{"User-Agent", "Orzola-Linux/1.0"},
                                   {"x-orzola-tracking-id", ""},
                                   {"X-Orzola-Auth-Token", "secret"},
                                   {"Host", "127.0.0.1"},
                                   {"accept-encoding", "gzip"}};
        // Comparing the whole list checks order, spelling and number of the fields at once; the
        // lookups below ignore case.
        QCOMPARE(request.Headers.Fields(), expected.Fields());
        QCOMPARE(request.Header("x-orzola-auth-token"), QByteArray("secret"));
        QCOMPARE(request.Header("ACCEPT-ENCODING"), QByteArray("gzip"));
        // A header sent with an empty value counts as present, unlike one that was not sent.
        QVERIFY(request.Headers.Contains("X-ORZOLA-TRACKING-ID"));
        QVERIFY(!request.Headers.Contains("x-orzola-locale"));
    }

    void recordsHeaderOrderAndCaseFromQt()
    {
        QNetworkRequest request(m_server->Url("/"));
        request.setRawHeader("x-orzola-device-info", "Desktop, 1; 6.1; 1.0.0.0");
        request.setRawHeader("X-Orzola-Auth-Token", "t0ken");
        request.setRawHeader("x-orzola-locale", "en-US");
        Finished(m_manager->get(request));

        QList<QByteArray> names = m_server->Requests().first().Headers.Names();
        // Qt adds headers of its own, such as Host, so other names are dropped first. Both
        // spellings of the prefix are kept because the case is part of what is compared.
        names.removeIf([](const QByteArray &name) { return !name.startsWith("x-") && !name.startsWith("X-"); });
        QCOMPARE(names, (QList<QByteArray>{"x-orzola-device-info", "X-Orzola-Auth-Token", "x-orzola-locale"}));
    }

    void recordsBodies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("content length") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 11\r\n\r\nrecipe=a+b&")
                                        << QByteArray("recipe=a+b&");
        // Chunk sizes are hexadecimal: 4 covers "reci" and A the 10 bytes "pe=a+b&c=1", which join
        // to 14. Neither the extension after the semicolon nor the trailer line may end up in the
        // body.
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "4;name=x\r\nreci\r\nA\r\npe=a+b&c=1\r\n0\r\nTrailer: 1\r\n\r\n")
            << QByteArray("recipe=a+b&c=1");
        QTest::newRow("empty chunked") << QByteArray("POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                                       << QByteArray();
    }

    void recordsBodies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, body);

        RawClient client;
        QVERIFY(client.Connect(*m_server));
        // Byte by byte, so every partial state of the reader is met.
        for (char byte : bytes) {
            client.Send(QByteArray(1, byte));
            // Without a turn of the event loop the bytes would gather in the socket's write buffer
            // and leave together.
            QTest::qWait(0);
        }
        QVERIFY(client.Read());

        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_server->Requests().first().Body, body);
    }

    void recordsBodyPostedByQt()
    {
        QNetworkRequest request(m_server->Url("/mapi/v6/taste"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        Finished(m_manager->post(request, QByteArray("sweet=0.5&salty=%5E")));

        const RecordedRequest &recorded = m_server->Requests().first();
        QCOMPARE(recorded.Method, QByteArray("POST"));
        QCOMPARE(recorded.Body, QByteArray("sweet=0.5&salty=%5E"));
        // Qt works out this header from the posted bytes, where %5E counts as three: 9 for
        // "sweet=0.5", 1 for the ampersand and 9 for "salty=%5E" make 19.
        QCOMPARE(recorded.Header("Content-Length"), QByteArray("19"));
    }

    void servesFixtureFile()
    {
        m_server->ServeFile("GET", "/mapi/v6/example", FixturePath(QStringLiteral("standin-example.json")));

        const auto reply = Finished(m_manager->get(QNetworkRequest(m_server->Url("/mapi/v6/example"))));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                 QStringLiteral("application/json; charset=utf-8"));
        QCOMPARE(reply->readAll(), Fixture("standin-example.json"));
    }

    void missingFixtureAnswersServerError()
    {
        // This has to come before the warning is logged. It is also a check, as QtTest fails a
        // test whose expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot read .*no-such-file.json")));
        m_server->ServeFile("GET", "/missing", FixturePath(QStringLiteral("no-such-file.json")));

        const auto reply = Finished(m_manager->get(QNetworkRequest(m_server->Url("/missing"))));
        QCOMPARE(StatusOf(*reply), 500);
    }

    void choosesRouteByMethodAndPath_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        // The query plays no part in the choice: /recipes?q=1 reaches the route for /recipes.
        QTest::newRow("exact") << QByteArray("GET") << QByteArray("/recipes?q=1") << 200 << QByteArray("list");
        // The prefix /recipe/ does not catch this one either, because an s follows "recipe" where
        // the prefix has a slash.
        QTest::newRow("exact is not a prefix")
            << QByteArray("GET") << QByteArray("/recipes/x") << 404 << QByteArray("no stand-in route\n");
        QTest::newRow("other method") << QByteArray("DELETE") << QByteArray("/recipes") << 404
                                      << QByteArray("no stand-in route\n");
        QTest::newRow("prefix") << QByteArray("GET") << QByteArray("/recipe/lemon-tart?x=1") << 200
                                << QByteArray("one");
        QTest::newRow("later route wins")
            << QByteArray("GET") << QByteArray("/recipe/special") << 410 << QByteArray("gone");
        QTest::newRow("handler reads the request")
            << QByteArray("POST") << QByteArray("/echo?q=%5E") << 201 << QByteArray("q=%5E");
    }

    void choosesRouteByMethodAndPath()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        m_server->Route("GET", "/recipes", StandInResponse::Json("list"));
        // Keep this route ahead of the one for /recipe/special: both fit that path, and the "later
        // route wins" row expects the 410 of the second.
        m_server->Route("GET", "/recipe/", StandInResponse::Json("one"), StandInServer::PathMatch::Prefix);
        m_server->Route("GET", "/recipe/special", StandInResponse::Text(410, "gone"));
        m_server->Route("POST", "/echo",
                        [](const RecordedRequest &request) { return StandInResponse::Text(201, request.RawQuery()); });

        QNetworkRequest request(m_server->Url(target));
        const auto reply = Finished(m_manager->sendCustomRequest(request, method, QByteArray()));
        QCOMPARE(StatusOf(*reply), status);
        QCOMPARE(reply->readAll(), body);
        // This holds for the 404 rows too: a request without a matching route is still recorded.
        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_server->Requests().first().Method, method);
    }

    void answersWithAnyStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("204 without body") << 204 << QByteArray();
        QTest::newRow("401") << 401 << QByteArray();
        QTest::newRow("408") << 408 << QByteArray();
        QTest::newRow("500 with body") << 500 << QByteArray(R"({"error":"invalid-password"})");
        // 599 has no standard meaning, so this row shows that the server is not limited to
        // statuses it knows.
        QTest::newRow("599 unknown") << 599 << QByteArray("x");
    }

    void answersWithAnyStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        m_server->Route("GET", "/s", StandInResponse::Json(body, status));
        const auto reply = Finished(m_manager->get(QNetworkRequest(m_server->Url("/s"))));
        QCOMPARE(StatusOf(*reply), status);
        QCOMPARE(reply->readAll(), body);
    }

    void delayedAnswerComesAfterRequestIsRecorded()
    {
        m_server->Route("GET", "/slow", StandInResponse::Json("{}").WithDelay(200));
        QNetworkReply *pending = m_manager->get(QNetworkRequest(m_server->Url("/slow")));

        // This returns once the request is recorded, while the 200 ms delay still holds the answer
        // back. If a check fails before Finished() takes the reply over, the manager still owns
        // it.
        QVERIFY(m_server->WaitForRequests(1));
        QVERIFY(!pending->isFinished());
        QCOMPARE(Finished(pending)->readAll(), QByteArray("{}"));
    }

    void brokenBodyReachesClientAsFault_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QByteArray>("received");

        // Eight bytes long, so the rows that cut it in half let four of them through.
        const QByteArray body = "{\"name\"}";
        QTest::newRow("closed mid-body") << body << Breakage::CloseMidBody << QNetworkReply::RemoteHostClosedError
                                         << QByteArray("{\"na");
        // Half of nothing is nothing, yet the client must see a lost connection and not a good
        // answer that happens to be empty.
        QTest::newRow("closed before an empty body")
            << QByteArray() << Breakage::CloseMidBody << QNetworkReply::RemoteHostClosedError << QByteArray();
        // Qt takes the shortened body for a complete answer, so just a reader of the JSON could
        // notice the loss.
        QTest::newRow("truncated") << body << Breakage::TruncatedBody << QNetworkReply::NoError << QByteArray("{\"na");
        // The client waits for bytes that do not come until the transfer timeout aborts the reply,
        // which Qt reports as a cancelled operation.
        QTest::newRow("wrong length") << body << Breakage::WrongContentLength << QNetworkReply::OperationCanceledError
                                      << QByteArray();
        QTest::newRow("closed unanswered")
            << body << Breakage::CloseUnanswered << QNetworkReply::RemoteHostClosedError << QByteArray();
    }

    void brokenBodyReachesClientAsFault()
    {
        QFETCH(QByteArray, body);
        QFETCH(Breakage, breakage);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QByteArray, received);

        m_server->Route("GET", "/broken", StandInResponse::Json(body).BrokenBy(breakage));
        QNetworkRequest request(m_server->Url("/broken"));
        // Only a stalled answer lasts until the client gives up.
        request.setTransferTimeout(1000);
        // The timeout of 1000 ms lies well below waitMs, so a stalled reply finishes with its
        // error before Finished() gives up.
        const auto reply = Finished(m_manager->get(request));
        // An unfinished reply reads as NoError; say so rather than blame the breakage.
        QVERIFY2(reply->isFinished(), "the client never finished the reply");
        QCOMPARE(reply->error(), error);
        // An aborted reply is closed, and reading a closed device gives only a warning, so it is
        // taken as empty without a read.
        QCOMPARE(reply->isOpen() ? reply->readAll() : QByteArray(), received);
    }

    void keepsConnectionAliveForQt()
    {
        m_server->Route("GET", "/a", StandInResponse::Json("1"));
        // One request is finished before the next begins, as the manager would open more
        // connections for parallel ones and the ids below would differ.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Finished(m_manager->get(QNetworkRequest(m_server->Url("/a"))))->readAll(), QByteArray("1"));

        QCOMPARE(m_server->Requests().size(), 3);
        QCOMPARE(m_server->Requests()[1].ConnectionId, m_server->Requests()[0].ConnectionId);
        QCOMPARE(m_server->Requests()[2].ConnectionId, m_server->Requests()[0].ConnectionId);
    }

    void answersRequestsOfOneConnectionInOrder()
    {
        // The first answer is held back while the next is ready at once, so a server that sent
        // answers as they became ready would fail here.
        m_server->Route("GET", "/slow", StandInResponse::Json("first").WithDelay(50));
        m_server->Route("GET", "/fast", StandInResponse::Json("second"));
        m_server->Route("HEAD", "/fast", StandInResponse::Json("second"));

        RawClient client;
        QVERIFY(client.Connect(*m_server));
        // The three requests go out together, without waiting for an answer in between.
        client.Send("GET /slow HTTP/1.1\r\nHost: h\r\n\r\n"
                    "HEAD /fast HTTP/1.1\r\nHost: h\r\n\r\n"
                    "GET /fast HTTP/1.1\r\nHost: h\r\n\r\n");
        QCOMPARE(client.Read()->Body, QByteArray("first"));
        // The HEAD answer states 6 bytes, the length of "second", but carries none. Without the
        // flag, Read() would take the start of the next answer as its body.
        const auto head = client.Read(true);
        QVERIFY(head);
        QCOMPARE(head->Headers.Value("Content-Length"), QByteArray("6"));
        QCOMPARE(client.Read()->Body, QByteArray("second"));
        QCOMPARE(m_server->Requests().size(), 3);
    }

    void closesConnectionWhenAsked_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("Connection: close") << QByteArray("GET /a HTTP/1.1\r\nConnection: close\r\n\r\n");
        // HTTP/1.0 closes after an answer by default, so no header has to ask for it.
        QTest::newRow("HTTP/1.0") << QByteArray("GET /a HTTP/1.0\r\n\r\n");
    }

    void closesConnectionWhenAsked()
    {
        QFETCH(QByteArray, bytes);

        m_server->Route("GET", "/a", StandInResponse::Json("1"));
        RawClient client;
        QVERIFY(client.Connect(*m_server));
        // A second request follows on the connection that the server is about to close, and it
        // must not be served.
        client.Send(bytes + "GET /a HTTP/1.1\r\n\r\n");
        const auto reply = client.Read();
        QVERIFY(reply);
        QCOMPARE(reply->Headers.Value("Connection"), QByteArray("close"));
        // The count is checked after the close, when a second request can no longer come through
        // and be missed.
        QVERIFY(client.WaitForClose());
        QCOMPARE(m_server->Requests().size(), 1);
    }

    void refusesMalformedRequest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");

        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nBad Header\r\n\r\n") << 400;
        QTest::newRow("blank before colon") << QByteArray("GET / HTTP/1.1\r\nHost : h\r\n\r\n") << 400;
        // 1x must be refused and not read as 1.
        QTest::newRow("length not a number") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n") << 400;
        // Nothing follows the bad size, so the server has to refuse it on that line alone instead
        // of waiting for more.
        QTest::newRow("chunk size not hex") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                          "zz\r\n")
                                            << 400;
        // The request is well formed but uses a coding the server does not implement, hence 501
        // and not 400.
        QTest::newRow("unknown coding") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n") << 501;
        // No body is sent, so the refusal must come from the stated length.
        QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n") << 413;
    }

    void refusesMalformedRequest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);

        RawClient client;
        QVERIFY(client.Connect(*m_server));
        client.Send(bytes);
        const auto reply = client.Read();
        QVERIFY(reply);
        QCOMPARE(reply->Status, status);
        QVERIFY(client.WaitForClose());
        // A malformed request leaves no record, unlike one that merely finds no route.
        QVERIFY(m_server->Requests().isEmpty());
    }

    void gzipBodyInflatesToOriginal()
    {
        // Fifty equal entries compress well, which the size check below relies on. The empty
        // object at the end follows the last comma and keeps the JSON valid.
        const QByteArray original =
            QByteArray(R"({"recipes":[)") + QByteArray(R"({"name":"crème brûlée"},)").repeated(50) + "{}]}";
        m_server->Route("GET", "/feed", StandInResponse::Json(original).Gzipped());

        RawClient client;
        QVERIFY(client.Connect(*m_server));
        client.Send("GET /feed HTTP/1.1\r\nAccept-Encoding: gzip\r\n\r\n");
        const auto raw = client.Read();
        QVERIFY(raw);
        QCOMPARE(raw->Headers.Value("Content-Encoding"), QByteArray("gzip"));
        // These two bytes open every gzip stream; the raw client does not inflate, so they are
        // still visible.
        QVERIFY(raw->Body.startsWith("\x1f\x8b"));
        QVERIFY(raw->Body.size() < original.size());

        // Qt inflates what it asked for itself: proof that the stream is real gzip.
        const auto reply = Finished(m_manager->get(QNetworkRequest(m_server->Url("/feed"))));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), original);
    }

    void redirectLeadsToAnotherHost()
    {
        StandInServer other;
        // A second loopback address makes this another host and not just another port. Linux
        // accepts the whole 127 range without setup.
        QVERIFY(other.Start(QHostAddress(QStringLiteral("127.0.0.2"))));
        other.Route("GET", "/landing", StandInResponse::Json("arrived"));
        // BaseUrl() already ends in a slash, so the path is joined without one.
        const QByteArray location = other.BaseUrl().toLatin1() + "landing?x=%5E";
        m_server->Route("GET", "/moved", StandInResponse::Redirect(location, 307));

        QNetworkRequest request(m_server->Url("/moved"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        const auto reply = Finished(m_manager->get(request));

        QCOMPARE(reply->readAll(), QByteArray("arrived"));
        QCOMPARE(reply->url(), QUrl::fromEncoded(location));
        // Qt 6.4 at times sends the first request twice when it follows a redirect, so only
        // the second host's requests are counted.
        QCOMPARE(other.Requests().size(), 1);
        QCOMPARE(other.Requests().first().Target, QByteArray("/landing?x=%5E"));
        // The Host header has to name the second server, which shows that it was made anew for the
        // redirect and not carried over.
        QCOMPARE(other.Requests().first().Header("Host"), "127.0.0.2:" + QByteArray::number(other.Port()));
    }

private:
    // Members are destroyed in reverse order, so the manager goes before the server here too, as
    // in cleanup().
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

// Gives the tests a QCoreApplication, whose event loop the sockets need, and no display. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(StandInServerTest)
#include "StandInServerTest.moc"
