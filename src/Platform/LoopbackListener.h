#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace Orzola::Platform {

/// A small HTTP/1.1 listener on 127.0.0.1 only, on a port the system picks, for the answers
/// that a browser brings back to the application. Each connection carries one GET request and
/// is closed after its answer.
class LoopbackListener : public QObject
{
    Q_OBJECT

public:
    struct Response
    {
        int Status = 200;
        QByteArray ContentType;
        QByteArray Body;
        QList<QPair<QByteArray, QByteArray>> Headers;
    };

    /// Answers a GET request by its target as sent: path and query, e.g. "/callback?code=1".
    using Handler = std::function<Response(const QByteArray &target)>;

    explicit LoopbackListener(Handler handler, QObject *parent = nullptr);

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
    void Read(QTcpSocket *socket, QByteArray &buffer);
    static void Write(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    Handler m_handler;
};

} // namespace Orzola::Platform
