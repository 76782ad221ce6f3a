#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace Orzola::Testing {

/// An image host that answers one request with a large body as fast as the connection takes it,
/// from a thread of its own (so a client busy reading cannot slow it down), and counts what
/// left before the client closed the connection. The body is random and so incompressible:
/// what is sent is about what the client holds once it has read it.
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

    FloodingHost(Framing framing, qint64 bodyBytes)
        : m_framing(framing)
        , m_bodyBytes(bodyBytes)
    {
    }

    ~FloodingHost()
    {
        m_stopping = true;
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
    bool IsDone() const { return m_done; }
    /// The client closed the connection before the body was whole.
    bool WasCutOff() const { return m_cutOff; }
    /// The body bytes (compressed, for gzip) that the connection took.
    qint64 BodyBytesSent() const { return m_sent; }

private:
    static bool WaitFor(int descriptor, short events, const std::atomic<bool> &stopping)
    {
        // Long enough for a loaded machine; the test fails on its own waits well before.
        for (int waited = 0; waited < 60000 && !stopping; waited += 100) {
            pollfd ready = {descriptor, events, 0};
            const int polled = ::poll(&ready, 1, 100);
            if (polled < 0)
                return false;
            if (polled > 0)
                return (ready.revents & events) != 0;
        }
        return false;
    }

    // False once the client has gone (or the host is stopping).
    bool SendAll(int connection, const char *data, qsizetype size, bool counted)
    {
        while (size > 0) {
            if (!WaitFor(connection, POLLOUT, m_stopping))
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
        const int connection = WaitFor(m_listener, POLLIN, m_stopping) ? ::accept(m_listener, nullptr, nullptr) : -1;
        if (connection >= 0) {
            // A small send buffer: what is counted as sent has all but reached the client.
            const int sendBuffer = 64 * 1024;
            ::setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            if (ReadRequest(connection) && Answer(connection))
                ::shutdown(connection, SHUT_WR);
            ::close(connection);
        }
        m_done = true;
    }

    bool ReadRequest(int connection)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            if (!WaitFor(connection, POLLIN, m_stopping))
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
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_cutOff = false;
    std::atomic<qint64> m_sent = 0;
};

} // namespace Orzola::Testing
