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

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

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

// How long a later start keeps trying to hand its message to a busy running instance, in
// time-outs.
constexpr int handOverTimeouts = 5;
// A start that holds the lock only asks whether an older version's instance answers.
constexpr int staleProbeMilliseconds = 500;
constexpr unsigned long retryMilliseconds = 5;

/// An exclusive flock() on a file beside the socket, taken without waiting; the file stays.
/// The kernel drops the lock with the process that holds it, so a crash leaves no stale lock
/// behind; and taking it writes nothing, where a lock file's contents must reach the disk
/// first, which costs a start milliseconds when the runtime folder is not in memory.
class InstanceLock
{
public:
    enum class State {
        Held,
        /// Another process holds it.
        Taken,
        /// The file cannot be opened.
        Unavailable,
    };

    explicit InstanceLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd < 0) {
            m_state = State::Unavailable;
            return;
        }
        int result = 0;
        do
            result = ::flock(m_fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result == 0)
            return;
        m_state = errno == EWOULDBLOCK ? State::Taken : State::Unavailable;
        ::close(m_fd);
        m_fd = -1;
    }

    ~InstanceLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    State GetState() const { return m_state; }

    /// The descriptor, which now holds the lock for its new owner.
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
    State m_state = State::Held;
};

int Milliseconds(const QDeadlineTimer &deadline, std::chrono::milliseconds least)
{
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), least.count()));
}

} // namespace

SingleInstance::SingleInstance(const QString &name, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_serverName(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(name))
    , m_timeout(timeout)
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes first, so that whoever gets the lock next finds no socket of ours.
    delete m_server;
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::ServerName() const
{
    return m_serverName;
}

SingleInstance::Role SingleInstance::Start(const QStringList &message)
{
    const QByteArray frame = Frame(message);
    const QDeadlineTimer deadline(m_timeout * handOverTimeouts);
    bool warned = false;
    while (true) {
        // The running instance holds the lock for as long as it runs: whoever gets it knows
        // that no instance of this version runs, and only then may listen. A connection that
        // times out means a busy instance, never that there is none.
        InstanceLock lock(m_serverName + QStringLiteral(".startlock"));
        const bool decides = lock.GetState() != InstanceLock::State::Taken;
        if (lock.GetState() == InstanceLock::State::Unavailable && !std::exchange(warned, true))
            qCWarning(lcInstance) << "Starting without the start-up lock";

        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        const int wait = decides ? staleProbeMilliseconds : Milliseconds(deadline, std::chrono::milliseconds(0));
        if (probe.waitForConnected(wait))
            return Forward(probe, frame, deadline) ? Role::Forwarded : Role::Failed;
        const QLocalSocket::LocalSocketError error = probe.error();
        // Nobody listens on the path: what a crash, or an instance about to listen, leaves.
        const bool nobody = error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError;
        if (decides && nobody) {
            QLocalServer::removeServer(m_serverName);
            if (Listen()) {
                m_lockFd = lock.Release();
                return Role::Primary;
            }
            if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
                qCWarning(lcInstance).noquote() << "No single-instance socket:" << m_server->errorString();
                delete m_server;
                return Role::Alone;
            }
        }
        if (deadline.hasExpired())
            break;
        if (nobody)
            QThread::msleep(retryMilliseconds);
    }
    qCWarning(lcInstance) << "The running instance does not answer";
    return Role::Failed;
}

bool SingleInstance::Forward(QLocalSocket &socket, const QByteArray &frame, const QDeadlineTimer &deadline) const
{
    if (frame.size() - headerBytes > MaxMessageBytes) {
        qCWarning(lcInstance) << "The arguments are too long to hand to the running instance";
        return false;
    }
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Milliseconds(deadline, m_timeout))) {
            qCWarning(lcInstance).noquote() << "The running instance does not read:" << socket.errorString();
            return false;
        }
    }
    // A busy instance takes the message once it gets to it.
    if (!socket.waitForReadyRead(Milliseconds(deadline, m_timeout)) || socket.read(1) != QByteArray(1, accepted)) {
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
