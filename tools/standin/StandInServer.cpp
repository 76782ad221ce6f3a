/*
 * Listens on a TCP port, hands each accepted socket to a connection object, and answers the
 * requests those connections parse. Respond is the meeting point: it records the request, looks
 * for a route, runs its handler and signals RequestReceived before the answer goes back to the
 * connection. Everything runs through the Qt event loop, so an event loop has to be running for
 * requests to arrive. The list of recorded requests is shared by all connections and grows until
 * it is cleared.
 */
#include "standin/StandInServer.h"

#include "standin/StandInConnection.h"
#include "standin/StandInLog.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace Orzola::Testing {

StandInServer::StandInServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &StandInServer::AcceptConnections);
}

bool StandInServer::Start(const QHostAddress &address, quint16 port)
{
    // Port 0 lets the system choose; Port() then gives the actual number.
    if (m_listener.listen(address, port))
        return true;
    qCWarning(lcStandIn) << "cannot listen on" << address << port << m_listener.errorString();
    return false;
}

quint16 StandInServer::Port() const
{
    return m_listener.serverPort();
}

QString StandInServer::BaseUrl() const
{
    const QHostAddress address = m_listener.serverAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return QStringLiteral("http://%1:%2/").arg(host).arg(Port());
}

QUrl StandInServer::Url(const QByteArray &target) const
{
    QByteArray base = BaseUrl().toLatin1();
    base.chop(1);
    return QUrl::fromEncoded(base + target, QUrl::StrictMode);
}

void StandInServer::Route(const QByteArray &method, const QByteArray &path, const StandInResponse &response,
                          PathMatch match)
{
    // The handler holds a copy of the response and returns it for every request.
    Route(
        method, path, [response](const RecordedRequest &) { return response; }, match);
}

void StandInServer::Route(const QByteArray &method, const QByteArray &path, Handler handler, PathMatch match)
{
    m_routes.append({method, path, match, std::move(handler)});
}

void StandInServer::ServeFile(const QByteArray &method, const QByteArray &path, const QString &filePath)
{
    // The file is read now, once; later changes to it are not served, and an unreadable file gives
    // a route that answers 500.
    Route(method, path, StandInResponse::File(filePath));
}

void StandInServer::ClearRequests()
{
    m_requests.clear();
}

bool StandInServer::WaitForRequests(qsizetype count, int timeoutMs)
{
    if (m_requests.size() >= count)
        return true;
    // The nested loop keeps sockets working while the caller waits; blocking here would stop the
    // requests from arriving.
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With loop as the context object the connection ends with it, so the captured locals are not
    // used after returning. Requests recorded before the call count too.
    connect(this, &StandInServer::RequestReceived, &loop, [&] {
        if (m_requests.size() >= count)
            loop.quit();
    });
    timeout.start(timeoutMs);
    loop.exec();
    return m_requests.size() >= count;
}

void StandInServer::AcceptConnections()
{
    // One signal can stand for several waiting sockets, so all are taken.
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        new StandInConnection(
            socket, ++m_connectionCount, [this](const RecordedRequest &request) { return Respond(request); }, this);
    }
}

StandInResponse StandInServer::Respond(const RecordedRequest &request)
{
    // Recorded even when no route matches and the answer is 404.
    m_requests.append(request);
    qCDebug(lcStandIn) << request.Method << request.Path();
    StandInResponse response = StandInResponse::Text(404, "no stand-in route\n");
    const QByteArray path = request.Path();
    // Searched from the newest route back, so a later one overrides an earlier one: "/a" added
    // after the prefix "/" wins for "/a".
    for (auto route = m_routes.crbegin(); route != m_routes.crend(); ++route) {
        const bool pathMatches = route->Match == PathMatch::Exact ? path == route->Path : path.startsWith(route->Path);
        if (route->Method == request.Method && pathMatches) {
            response = route->Answer(request);
            break;
        }
    }
    // A slot may clear the recorded list here, because request refers to the connection's object
    // and not to the copy in the list.
    Q_EMIT RequestReceived(request);
    return response;
}

} // namespace Orzola::Testing
