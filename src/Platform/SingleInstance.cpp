#include "Platform/SingleInstance.h"

#include "Platform/PlatformLogging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace Orzola::Platform {

namespace {

constexpr qsizetype headerBytes = sizeof(quint32);
constexpr char accepted = 1;
// Connections waiting for their message at once; more are turned away.
constexpr int maxPendingConnections = 8;

QByteArray Frame(const QStringList &message)
{
    const QByteArray payload = QJsonDocument(QJsonArray::fromStringList(message)).toJson(QJsonDocument::Compact);
    QByteArray frame(headerBytes, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
    return frame + payload;
}

std::optional<QStringList> ReadPayload(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList message;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        message.append(value.toString());
    }
    return message;
}

/// An exclusive flock() on a file beside the socket, for as long as it lives; the file stays.
/// The kernel drops the lock with the process that holds it, so a crash leaves no stale lock
/// behind; and taking it writes nothing, where a lock file's contents must reach the disk
/// first, which costs a start milliseconds when the runtime folder is not in memory.
class StartLock
{
public:
    StartLock(const QString &path, std::chrono::milliseconds timeout)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        constexpr unsigned long retryMilliseconds = 5;
        const QDeadlineTimer deadline(timeout);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
            } else {
                QThread::msleep(retryMilliseconds);
            }
        }
    }

    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

SingleInstance::SingleInstance(const QString &name, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_serverName(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(name))
    , m_timeout(timeout)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() const
{
    return m_serverName;
}

SingleInstance::Role SingleInstance::Start(const QStringList &message)
{
    const QByteArray frame = Frame(message);
    // Only one starting process at a time decides whether a socket file is stale, so that no
    // process ever removes the socket of one that has just begun to listen.
    // Not ".lock": earlier versions wait for the removal of a lock file by that name.
    const StartLock lock(m_serverName + QStringLiteral(".startlock"), m_timeout);
    if (!lock.IsHeld())
        qCWarning(lcInstance) << "Starting without the start-up lock";

    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        if (probe.waitForConnected(static_cast<int>(m_timeout.count())))
            return Forward(probe, frame) ? Role::Forwarded : Role::Failed;
        const QLocalSocket::LocalSocketError error = probe.error();
        // Refused: a file is there but nobody listens, which is what a crash leaves behind.
        if (error == QLocalSocket::ConnectionRefusedError)
            QLocalServer::removeServer(m_serverName);
        if (Listen())
            return Role::Primary;
        if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
            qCWarning(lcInstance).noquote() << "No single-instance socket:" << m_server->errorString();
            delete m_server;
            return Role::Alone;
        }
        // Taken in the meantime by a process that did not wait for the lock: try it again.
    }
    qCWarning(lcInstance) << "The running instance does not answer";
    return Role::Failed;
}

bool SingleInstance::Forward(QLocalSocket &socket, const QByteArray &frame) const
{
    if (frame.size() - headerBytes > MaxMessageBytes) {
        qCWarning(lcInstance) << "The arguments are too long to hand to the running instance";
        return false;
    }
    const int timeout = static_cast<int>(m_timeout.count());
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeout)) {
            qCWarning(lcInstance).noquote() << "The running instance does not read:" << socket.errorString();
            return false;
        }
    }
    if (!socket.waitForReadyRead(timeout) || socket.read(1) != QByteArray(1, accepted)) {
        qCWarning(lcInstance) << "The running instance did not take the arguments";
        return false;
    }
    return true;
}

bool SingleInstance::Listen()
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(maxPendingConnections);
    if (!m_server->listen(m_serverName))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(headerBytes + MaxMessageBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A sender that stalls loses its connection.
        QTimer::singleShot(m_timeout, socket, [socket] {
            qCWarning(lcInstance) << "A message to the running instance did not arrive in time";
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket *socket)
{
    if (socket->property("done").toBool())
        return;
    if (socket->bytesAvailable() < headerBytes)
        return;
    QByteArray header = socket->peek(headerBytes);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > static_cast<quint32>(MaxMessageBytes)) {
        qCWarning(lcInstance) << "A message to the running instance was refused: too long";
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < headerBytes + static_cast<qint64>(length))
        return;
    socket->read(headerBytes);
    const std::optional<QStringList> message = ReadPayload(socket->read(length));
    socket->setProperty("done", true);
    if (!message) {
        qCWarning(lcInstance) << "A message to the running instance was refused: malformed";
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Answered before the message is acted on, which may take long or end this process.
    socket->write(QByteArray(1, accepted));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT MessageReceived(*message);
}

} // namespace Orzola::Platform
