/*
 * Serves HTTP/1.x on the loopback address, one request per connection. Accept puts every new
 * socket into m_waiting with a deadline timer and a buffer of its own; Read grows that buffer and
 * has ReadRequest judge it, then passes a refusal or the handler's response to Write, which sends
 * it and closes the connection. Being in m_waiting means "not answered yet": Read, the timer and
 * Write all go by it, so a connection gets at most one answer. Close stops new connections only;
 * those already accepted may still finish.
 */
#include "Platform/LoopbackListener.h"

#include "Platform/PlatformLogging.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace Orzola::Platform {

namespace {

// A browser's request head is far smaller; anything larger is not one of ours.
constexpr qsizetype MaximumHeadSize = 16 * 1024;

// A status from the handler that is not listed still goes out with its number, so 302 is sent as
// "302 Error".
QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

LoopbackListener::Response PlainAnswer(int status)
{
    return {status, "text/plain; charset=utf-8", ReasonPhrase(status), {}};
}

constexpr std::chrono::milliseconds acceptRetry{100};

// One value shared by all listeners. It is read as a connection is accepted, so a change leaves
// the timers already running as they are.
std::chrono::milliseconds &RequestTimeout()
{
    static std::chrono::milliseconds timeout = std::chrono::seconds(10);
    return timeout;
}

// The body's length as the head declares it: none declared is none; a chunked body or a
// malformed length is not taken.
std::optional<qsizetype> BodyLength(const QByteArray &head)
{
    qsizetype length = 0;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off. The request line
    // passes through here too: "GET /a:b HTTP/1.1" yields the name "get /a", which matches neither
    // header.
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "transfer-encoding")
            return std::nullopt;
        if (name == "content-length") {
            bool isNumber = false;
            length = line.mid(colon + 1).trimmed().toLongLong(&isNumber);
            // "-1" parses as a number, so the sign needs its own check; an empty value fails to
            // parse.
            if (!isNumber || length < 0)
                return std::nullopt;
        }
    }
    return length;
}

} // namespace

LoopbackListener::LoopbackListener(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackListener::Accept);
    connect(&m_server, &QTcpServer::acceptError, this, &LoopbackListener::AcceptFailed);
}

void LoopbackListener::SetRequestTimeout(std::chrono::milliseconds timeout)
{
    RequestTimeout() = timeout;
}

bool LoopbackListener::Listen()
{
    // Port 0 lets the system pick a free port.
    if (!m_server.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        qCWarning(lcLoopback) << "Cannot listen on the loopback address:" << m_server.errorString();
        return false;
    }
    return true;
}

void LoopbackListener::Close()
{
    if (!m_server.isListening())
        return;
    m_server.close();
    // Queued, so Closed runs after the caller of Close has returned, and not at all if the
    // listener is destroyed first.
    QMetaObject::invokeMethod(this, &LoopbackListener::Closed, Qt::QueuedConnection);
}

void LoopbackListener::Accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Owned by the listener, so a browser that never finishes its request goes with it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Keeps a dangling pointer out of m_waiting when a browser disconnects before it is
        // answered.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_waiting.removeOne(socket); });
        if (m_waiting.size() >= MaxConnections) {
            // The newest connection is the likeliest to be the browser's.
            QTcpSocket *oldest = m_waiting.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        m_waiting.append(socket);
        auto *limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, [this, socket] {
            // An answered connection is left to finish sending.
            if (!m_waiting.removeOne(socket))
                return;
            socket->abort();
            socket->deleteLater();
        });
        // Runs once from acceptance and is not restarted by incoming data, so a request that
        // trickles in gains no extra time.
        limit->start(RequestTimeout());
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] { Read(socket, *buffer); });
    }
}

void LoopbackListener::AcceptFailed(QAbstractSocket::SocketError error)
{
    if (!m_acceptErrorLogged) {
        m_acceptErrorLogged = true;
        qCWarning(lcLoopback) << "A connection could not be accepted:" << error << m_server.errorString();
    }
    // Out of file descriptors, most likely: accepting resumes once others have closed.
    m_server.pauseAccepting();
    // Close may run during the wait, hence the second look at isListening.
    QTimer::singleShot(acceptRetry, &m_server, [this] {
        if (m_server.isListening())
            m_server.resumeAccepting();
    });
}

// Judges all bytes received so far from the start on each call; monostate means more are needed.
// Method and declared length are checked before the body is complete, so a refusal does not wait
// for it.
LoopbackListener::Reading LoopbackListener::ReadRequest(const QByteArray &received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (received.size() > MaximumHeadSize)
            return PlainAnswer(431);
        return std::monostate();
    }
    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/') || !requestLine[2].startsWith("HTTP/1."))
        return PlainAnswer(400);
    const QByteArray &method = requestLine[0];
    if (method != "GET" && method != "POST") {
        Response answer = PlainAnswer(405);
        answer.Headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET, POST")));
        return answer;
    }
    const std::optional<qsizetype> length = BodyLength(received.left(headEnd));
    if (!length)
        return PlainAnswer(400);
    if (*length > MaxBodySize)
        return PlainAnswer(413);
    const qsizetype bodyStart = headEnd + 4;
    // With headEnd at 40 the body starts at 44, and a length of 10 needs 54 bytes in all; anything
    // after those is ignored.
    if (received.size() - bodyStart < *length)
        return std::monostate();
    // A target has no fragment; a client that sends one anyway does not change the path.
    return Request{method, requestLine[1].split('#').constFirst(), received.mid(bodyStart, *length)};
}

void LoopbackListener::Read(QTcpSocket *socket, QByteArray &buffer)
{
    // More data can arrive after the answer; without this check the handler would run again for
    // the same connection.
    if (socket->state() != QAbstractSocket::ConnectedState || !m_waiting.contains(socket))
        return;
    buffer += socket->readAll();
    const Reading reading = ReadRequest(buffer);
    if (const auto *refusal = std::get_if<Response>(&reading))
        Write(socket, *refusal);
    else if (const auto *request = std::get_if<Request>(&reading))
        Write(socket, m_handler(*request));
}

void LoopbackListener::Write(QTcpSocket *socket, const Response &response)
{
    // Taken out before sending, so the timer lets the answer finish and the place is free for
    // another connection.
    m_waiting.removeOne(socket);
    QByteArray message = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + ReasonPhrase(response.Status) +
                         "\r\nContent-Type: " + response.ContentType +
                         "\r\nContent-Length: " + QByteArray::number(response.Body.size()) +
                         "\r\nCache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.Headers)
        message += name + ": " + value + "\r\n";
    message += "\r\n" + response.Body;

    socket->write(message);
    // Handed to the system at once: the listener may be gone before the event loop runs again.
    socket->flush();
    // Closes only once pending bytes are written; the disconnected signal then deletes the socket.
    socket->disconnectFromHost();
}

} // namespace Orzola::Platform
