#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

namespace Orzola::Platform {

/// One running instance per user: the first process listens on a local socket in the user's
/// runtime folder; every later one hands its arguments to it and ends. A message is a 32-bit
/// big-endian length followed by a JSON array of texts, at most MaxMessageBytes long; the
/// receiver answers one byte once it took the message. The receiver treats what arrives as
/// outside input: anything malformed or too long is dropped with its connection.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        /// This process listens: it is the running instance.
        Primary,
        /// The running instance took the message; this process should end.
        Forwarded,
        /// A running instance did not take the message, or it is too long to hand over.
        Failed,
        /// No socket can be made here: this process runs on its own, reachable by none.
        Alone,
    };

    static constexpr qsizetype MaxMessageBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds DefaultTimeout{3000};

    /// `name` is the socket's file name in the runtime folder.
    explicit SingleInstance(const QString &name, std::chrono::milliseconds timeout = DefaultTimeout,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Connects to the running instance and hands it `message`, or becomes the running instance.
    /// Only a process that finds no running instance (by a lock the running one holds) listens,
    /// replacing a socket file that nobody answers on (left by a crash); when another process
    /// starts listening at the same moment, the message goes to it. A busy running instance is
    /// waited for, five time-outs at most, then the start fails.
    Role Start(const QStringList &message);

    /// The socket's full path.
    QString ServerName() const;

Q_SIGNALS:
    /// A later process's message, for the primary instance.
    void MessageReceived(const QStringList &message);

private:
    bool Forward(QLocalSocket &socket, const QByteArray &frame, const QDeadlineTimer &deadline) const;
    bool Listen();
    void OnNewConnection();
    void OnReadyRead(QLocalSocket *socket);

    QString m_serverName;
    std::chrono::milliseconds m_timeout;
    QPointer<QLocalServer> m_server;
    // The lock the running instance holds while it lives.
    int m_lockFd = -1;
};

} // namespace Orzola::Platform
