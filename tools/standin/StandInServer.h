#pragma once

#include "standin/RecordedRequest.h"
#include "standin/StandInResponse.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace Orzola::Testing {

/// A stand-in of the recipe service: an HTTP/1.1 server on loopback that answers by route
/// and records every request byte for byte, so tests can assert on what a client sent.
class StandInServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<StandInResponse(const RecordedRequest &)>;
    enum class PathMatch { Exact, Prefix };

    explicit StandInServer(QObject *parent = nullptr);

    /// Listens on the port (0: a free one) of the address; any address of 127.0.0.0/8 makes
    /// another "host".
    bool Start(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 Port() const;
    /// "http://127.0.0.1:<port>/"
    QString BaseUrl() const;
    /// The address of a target beginning with "/", its bytes taken as they are.
    QUrl Url(const QByteArray &target) const;

    /// Routes compare the raw path of the request target, without its query. The route added
    /// last wins where several match; unmatched requests get 404.
    void Route(const QByteArray &method, const QByteArray &path, const StandInResponse &response,
               PathMatch match = PathMatch::Exact);
    void Route(const QByteArray &method, const QByteArray &path, Handler handler, PathMatch match = PathMatch::Exact);
    /// Serves the file at filePath, read on each request.
    void ServeFile(const QByteArray &method, const QByteArray &path, const QString &filePath);

    /// Every request so far, matched or not, in the order they arrived.
    const QList<RecordedRequest> &Requests() const { return m_requests; }
    void ClearRequests();
    /// Runs the event loop until this many requests have arrived or the time is up.
    bool WaitForRequests(qsizetype count, int timeoutMs = 5000);

Q_SIGNALS:
    void RequestReceived(const Orzola::Testing::RecordedRequest &request);

private:
    struct RouteEntry
    {
        QByteArray Method;
        QByteArray Path;
        PathMatch Match;
        Handler Answer;
    };

    void AcceptConnections();
    StandInResponse Respond(const RecordedRequest &request);

    QTcpServer m_listener;
    QList<RouteEntry> m_routes;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
};

} // namespace Orzola::Testing
