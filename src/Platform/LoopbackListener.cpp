#include "Platform/LoopbackListener.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <memory>

namespace Orzola::Platform {

namespace {

Q_LOGGING_CATEGORY(lcLoopback, "orzola.platform.loopback")

// A browser's request head is far smaller; anything larger is not one of ours.
constexpr qsizetype MaximumHeadSize = 16 * 1024;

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

} // namespace

LoopbackListener::LoopbackListener(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackListener::Accept);
}

bool LoopbackListener::Listen()
{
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
    QMetaObject::invokeMethod(this, &LoopbackListener::Closed, Qt::QueuedConnection);
}

void LoopbackListener::Accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Owned by the listener, so a browser that never finishes its request goes with it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] { Read(socket, *buffer); });
    }
}

void LoopbackListener::Read(QTcpSocket *socket, QByteArray &buffer)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > MaximumHeadSize)
            Write(socket, PlainAnswer(431));
        return;
    }

    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/') || !requestLine[2].startsWith("HTTP/1.")) {
        Write(socket, PlainAnswer(400));
        return;
    }
    if (requestLine[0] != "GET") {
        Response answer = PlainAnswer(405);
        answer.Headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET")));
        Write(socket, answer);
        return;
    }
    // A target has no fragment; a client that sends one anyway does not change the path.
    Write(socket, m_handler(requestLine[1].split('#').constFirst()));
}

void LoopbackListener::Write(QTcpSocket *socket, const Response &response)
{
    QByteArray message = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + ReasonPhrase(response.Status)
        + "\r\nContent-Type: " + response.ContentType
        + "\r\nContent-Length: " + QByteArray::number(response.Body.size())
        + "\r\nCache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.Headers)
        message += name + ": " + value + "\r\n";
    message += "\r\n" + response.Body;

    socket->write(message);
    // Handed to the system at once: the listener may be gone before the event loop runs again.
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace Orzola::Platform
