#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace Orzola::Testing {

/// An image host that answers one request with a large body as fast as the connection takes it,
/// from a thread of its own (so a client busy reading cannot slow it down), and counts what
/// left before the client closed the connection. The body is random and so incompressible:
/// what is sent is about what the client holds once it has read it. The client runs in this
/// process: its socket gets a small receive buffer, so that what the host counts is what the
/// client has read, give or take a few hundred KiB, however fast either side runs.
class FloodingHost
{
public:
    enum class Framing {
        /// A Content-Length that tells the whole body.
        Length,
        /// "Transfer-Encoding: chunked", 64 KiB a chunk.
        Chunked,
        /// Neither: the body ends where the connection is closed.
        UntilClose,
        /// A gzip stream, chunked.
        Gzip,
    };

    /// Whether the answer waits for Release() once the request came.
    enum class Start { AtOnce, OnRelease };

    FloodingHost(Framing framing, qint64 bodyBytes, Start start = Start::AtOnce)
        : m_framing(framing)
        , m_bodyBytes(bodyBytes)
        , m_released(start == Start::AtOnce)
    {
    }

    ~FloodingHost()
    {
        m_stopping = true;
        Release();
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    FloodingHost(const FloodingHost &) = delete;
    FloodingHost &operator=(const FloodingHost &) = delete;

    /// Listens on a free port of 127.0.0.1 and serves the first request that comes.
    bool Start()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    QUrl Url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

    /// True once the answer is over: sent whole, or its connection closed by the client.
    bool IsDone() const
    {
        const std::lock_guard lock(m_mutex);
        return m_done;
    }
    /// The client closed the connection before the body was whole.
    bool WasCutOff() const { return m_cutOff; }
    /// The body bytes (compressed, for gzip) that the connection took.
    qint64 BodyBytesSent() const { return m_sent; }

    /// True once the whole request has come.
    bool HasRequest() const { return m_hasRequest; }

    /// Lets an answer held for it go.
    void Release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    /// Blocks the calling thread until the client takes no more (it has read what it allows
    /// itself ahead of its reader) or the answer is over. Blocking the client's own thread
    /// here shows how far it reads while its reader cannot run.
    void WaitUntilHeldOrDone()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held || m_done; });
    }

private:
    bool WaitFor(int descriptor, short events)
    {
        // Long enough for a loaded machine; the test fails on its own waits well before.
        for (int waited = 0; waited < 60000 && !m_stopping; waited += 100) {
            pollfd ready = {descriptor, events, 0};
            const int polled = ::poll(&ready, 1, 100);
            if (polled < 0)
                return false;
            if (polled > 0)
                return (ready.revents & events) != 0;
            // A connection that has taken nothing for a while is held by its client.
            if (events == POLLOUT)
                Signal(m_held);
        }
        return false;
    }

    void Signal(bool &flag)
    {
        const std::lock_guard lock(m_mutex);
        flag = true;
        m_changed.notify_all();
    }

    // The client's end of the connection, found among this process's sockets, reads through a
    // small buffer: the loopback would otherwise hold up to tens of MiB that nobody has read.
    static void NarrowClientBuffer(int connection)
    {
        sockaddr_in client = {};
        socklen_t length = sizeof client;
        if (::getpeername(connection, reinterpret_cast<sockaddr *>(&client), &length) != 0)
            return;
        DIR *descriptors = ::opendir("/proc/self/fd");
        if (!descriptors)
            return;
        while (const dirent *entry = ::readdir(descriptors)) {
            const int descriptor = std::atoi(entry->d_name);
            sockaddr_in local = {};
            length = sizeof local;
            if (descriptor != connection &&
                ::getsockname(descriptor, reinterpret_cast<sockaddr *>(&local), &length) == 0 &&
                local.sin_family == AF_INET && local.sin_port == client.sin_port &&
                local.sin_addr.s_addr == client.sin_addr.s_addr) {
                const int receiveBuffer = 64 * 1024;
                ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            }
        }
        ::closedir(descriptors);
    }

    // False once the client has gone (or the host is stopping).
    bool SendAll(int connection, const char *data, qsizetype size, bool counted)
    {
        while (size > 0) {
            if (!WaitFor(connection, POLLOUT))
                return false;
            const ssize_t written = ::send(connection, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (written <= 0)
                return false;
            if (counted)
                m_sent += written;
            data += written;
            size -= written;
        }
        return true;
    }

    bool SendBody(int connection, const QByteArray &piece)
    {
        if (m_framing == Framing::Length || m_framing == Framing::UntilClose)
            return SendAll(connection, piece.constData(), piece.size(), true);
        const QByteArray head = QByteArray::number(piece.size(), 16) + "\r\n";
        return SendAll(connection, head.constData(), head.size(), false) &&
               SendAll(connection, piece.constData(), piece.size(), true) && SendAll(connection, "\r\n", 2, false);
    }

    void Serve()
    {
        const int connection = WaitFor(m_listener, POLLIN) ? ::accept(m_listener, nullptr, nullptr) : -1;
        if (connection >= 0) {
            // A small send buffer: what is counted as sent has all but reached the client.
            const int sendBuffer = 64 * 1024;
            ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            NarrowClientBuffer(connection);
            if (ReadRequest(connection) && AwaitRelease() && Answer(connection))
                ::shutdown(connection, SHUT_WR);
            ::close(connection);
        }
        Signal(m_done);
    }

    bool AwaitRelease()
    {
        m_hasRequest = true;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_released; });
        return !m_stopping;
    }

    bool ReadRequest(int connection)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            if (!WaitFor(connection, POLLIN))
                return false;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            request.append(buffer, got);
        }
        return true;
    }

    // True where the whole body went out.
    bool Answer(int connection)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: public, max-age=86400\r\n";
        if (m_framing == Framing::Length)
            head += "Content-Length: " + QByteArray::number(m_bodyBytes) + "\r\n";
        else if (m_framing == Framing::UntilClose)
            head += "Connection: close\r\n";
        else
            head += "Transfer-Encoding: chunked\r\n";
        if (m_framing == Framing::Gzip)
            head += "Content-Encoding: gzip\r\n";
        head += "\r\n";
        if (!SendAll(connection, head.constData(), head.size(), false))
            return false;

        QByteArray block(64 * 1024, Qt::Uninitialized);
        std::mt19937 random(7);
        for (char &byte : block)
            byte = char(random());
        const bool whole = m_framing == Framing::Gzip ? SendGzip(connection, block) : SendPlain(connection, block);
        m_cutOff = !whole;
        if (whole && m_framing != Framing::Length && m_framing != Framing::UntilClose)
            return SendAll(connection, "0\r\n\r\n", 5, false);
        return whole;
    }

    bool SendPlain(int connection, const QByteArray &block)
    {
        for (qint64 left = m_bodyBytes; left > 0; left -= block.size()) {
            if (!SendBody(connection, block.left(qsizetype(qMin<qint64>(left, block.size())))))
                return false;
        }
        return true;
    }

    bool SendGzip(int connection, const QByteArray &block)
    {
        z_stream stream = {};
        // Stored blocks: the stream is as long as what it holds.
        if (deflateInit2(&stream, 0, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        QByteArray out(block.size() + 1024, Qt::Uninitialized);
        bool sent = true;
        for (qint64 left = m_bodyBytes; sent;) {
            const qsizetype take = qsizetype(qMin<qint64>(left, block.size()));
            left -= take;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData()));
            stream.avail_in = uInt(take);
            const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
            int result = Z_OK;
            do {
                stream.next_out = reinterpret_cast<Bytef *>(out.data());
                stream.avail_out = uInt(out.size());
                result = deflate(&stream, flush);
                const qsizetype produced = out.size() - qsizetype(stream.avail_out);
                if (produced > 0 && !SendBody(connection, out.left(produced)))
                    sent = false;
            } while (sent && stream.avail_out == 0);
            if (result == Z_STREAM_END)
                break;
        }
        deflateEnd(&stream);
        return sent;
    }

    const Framing m_framing;
    const qint64 m_bodyBytes;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_hasRequest = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released;
    bool m_held = false;
    bool m_done = false;
    std::atomic<bool> m_cutOff = false;
    std::atomic<qint64> m_sent = 0;
};

} // namespace Orzola::Testing
