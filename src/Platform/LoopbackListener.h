#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <variant>

class QTcpSocket;

namespace Orzola::Platform {

/// A small HTTP/1.1 listener on 127.0.0.1 only, on a port the system picks, for the answers
/// that a browser brings back to the application. Each connection carries one GET or POST
/// request and is closed after its answer. Other local programs may connect too, so a
/// connection gets a limited time for its request head, and only the newest few stay open.
class LoopbackListener : public QObject
{
    Q_OBJECT

public:
    /// Connections open at once; a new one closes the oldest that has not been answered.
    static constexpr int MaxConnections = 16;
    static constexpr qsizetype MaxBodySize = 16 * 1024;

    struct Request
    {
        QByteArray Method;
        /// The target as sent: path and query, e.g. "/callback?code=1".
        QByteArray Target;
        QByteArray Body;
    };

    struct Response
    {
        int Status = 200;
        QByteArray ContentType;
        QByteArray Body;
        QList<QPair<QByteArray, QByteArray>> Headers;
    };

    using Handler = std::function<Response(const Request &request)>;
    /// What the bytes a connection has sent so far amount to: nothing yet (more must come), a
    /// refusal to send back, or a whole request.
    using Reading = std::variant<std::monostate, Response, Request>;

    static Reading ReadRequest(const QByteArray &received);

    explicit LoopbackListener(Handler handler, QObject *parent = nullptr);

    /// How long a connection may take to send its request (10 s unless a test sets another).
    static void SetRequestTimeout(std::chrono::milliseconds timeout);

    bool Listen();
    bool IsListening() const { return m_server.isListening(); }
    quint16 Port() const { return m_server.serverPort(); }

    /// Takes no further connections; answers already written still reach the browser.
    /// Closed follows from the event loop, never from inside a handler.
    void Close();

Q_SIGNALS:
    void Closed();

private:
    void Accept();
    void AcceptFailed(QAbstractSocket::SocketError error);
    void Read(QTcpSocket *socket, QByteArray &buffer);
    void Write(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    Handler m_handler;
    /// Connections not yet answered, oldest first.
    QList<QTcpSocket *> m_waiting;
    bool m_acceptErrorLogged = false;
};

} // namespace Orzola::Platform
