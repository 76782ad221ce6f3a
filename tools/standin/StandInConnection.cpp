/*
 * Serves one socket: bytes go through the parser, each finished request goes to the responder at
 * once, and the answers queue up to be sent in order. SendNext works on the front of the queue,
 * waiting out a hold and then a delay, SendFirst takes it off, and Write puts it on the socket.
 * m_sending marks that the front answer is being dealt with, and m_readingDone that no more
 * requests are parsed. When Write returns false, the answers still queued are dropped.
 */
#include "standin/StandInConnection.h"

#include <QTcpSocket>
#include <QTimer>

namespace Orzola::Testing {

namespace {

bool KeepsAlive(const RecordedRequest &request)
{
    // "close" wins over everything else. Without it, HTTP/1.1 connections persist by default,
    // while HTTP/1.0 ones need an explicit "keep-alive".
    if (request.Headers.HasToken("Connection", "close"))
        return false;
    return request.Version != "HTTP/1.0" || request.Headers.HasToken("Connection", "keep-alive");
}

bool MayHaveBody(int status)
{
    // HTTP gives 1xx, 204 and 304 answers no body; Write then adds no Content-Length either.
    return status >= 200 && status != 204 && status != 304;
}

} // namespace

StandInConnection::StandInConnection(QTcpSocket *socket, int id, Responder responder, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_id(id)
    , m_responder(std::move(responder))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &StandInConnection::ReadRequests);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Data may have arrived before readyRead was connected, and no further signal is due for it.
    ReadRequests();
}

void StandInConnection::ReadRequests()
{
    if (m_readingDone) {
        // Still drained, so that unread input does not pile up in the socket.
        m_socket->readAll();
        return;
    }
    m_parser.Feed(m_socket->readAll());
    while (auto request = m_parser.Next()) {
        request->ConnectionId = m_id;
        const bool close = !KeepsAlive(*request);
        // The responder runs when the request is parsed, not when its answer is sent, so a held
        // answer does not stop later requests from being seen.
        m_answers.append({m_responder(*request), request->Method == "HEAD", close});
        if (close) {
            // Whatever a client sends after asking to close is not read.
            m_readingDone = true;
            break;
        }
    }
    // The error joins the end of the queue, so valid requests that came before the bad bytes are
    // answered first.
    if (!m_readingDone && m_parser.FailureStatus() != 0) {
        m_readingDone = true;
        const int status = m_parser.FailureStatus();
        m_answers.append({StandInResponse::Text(status, StandInResponse::ReasonPhrase(status) + '\n'), false, true});
    }
    SendNext();
}

void StandInConnection::SendNext()
{
    // New input calls this while a timer is pending; without the flag a second timer would be
    // started for the same answer.
    if (m_sending || m_answers.isEmpty())
        return;
    m_sending = true;
    const std::function<bool()> &held = m_answers.first().Response.Held;
    if (held && held()) {
        QTimer::singleShot(10, this, [this] {
            // Cleared first, or the repeated call would return at its guard.
            m_sending = false;
            SendNext();
        });
        return;
    }
    // Read only once the hold is over, so a delay counts from that moment.
    const int delay = m_answers.first().Response.DelayMs;
    if (delay > 0)
        QTimer::singleShot(delay, this, &StandInConnection::SendFirst);
    else
        SendFirst();
}

void StandInConnection::SendFirst()
{
    const Answer answer = m_answers.takeFirst();
    m_sending = false;
    if (Write(answer)) {
        SendNext();
        return;
    }
    // Reached also when the socket stays open, as with WrongContentLength or a stream; later input
    // is then drained unanswered.
    m_answers.clear();
    m_readingDone = true;
}

bool StandInConnection::Write(const Answer &answer)
{
    const StandInResponse &response = answer.Response;
    if (response.Breaks == StandInResponse::Breakage::CloseUnanswered) {
        m_socket->disconnectFromHost();
        return false;
    }
    QByteArray body = response.Body;
    // The announced length is kept apart from the body so that the two can disagree.
    qsizetype announced = body.size();
    bool close = answer.Close || response.Headers.HasToken("Connection", "close");
    switch (response.Breaks) {
    case StandInResponse::Breakage::None:
        break;
    case StandInResponse::Breakage::CloseMidBody:
        // A body of 10 bytes announces 10 and sends 5. An empty one announces 1 and sends none, so
        // it is still cut short.
        announced = qMax<qsizetype>(body.size(), 1);
        body.truncate(body.size() / 2);
        close = true;
        break;
    case StandInResponse::Breakage::TruncatedBody:
        body.truncate(body.size() / 2);
        announced = body.size();
        break;
    case StandInResponse::Breakage::WrongContentLength:
        announced = body.size() + 1;
        break;
    case StandInResponse::Breakage::Trickle:
    case StandInResponse::Breakage::EndlessChunks:
    case StandInResponse::Breakage::CloseUnanswered:
        break;
    }
    const bool streams = response.Breaks == StandInResponse::Breakage::Trickle ||
                         response.Breaks == StandInResponse::Breakage::EndlessChunks;

    const bool hasBody = MayHaveBody(response.Status);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' +
                      StandInResponse::ReasonPhrase(response.Status) + "\r\n";
    for (const auto &[name, value] : response.Headers.Fields())
        head += name + ": " + value + "\r\n";
    // A chunked answer gets no computed length. Otherwise a Content-Length among the response's
    // own headers stands, even against the breakage's figure.
    if (response.Breaks == StandInResponse::Breakage::EndlessChunks)
        head += "Transfer-Encoding: chunked\r\n";
    else if (hasBody && !response.Headers.Contains("Content-Length"))
        head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    if (close && !response.Headers.Contains("Connection"))
        head += "Connection: close\r\n";
    head += "\r\n";

    m_socket->write(head);
    if (streams) {
        Stream(body, response.Breaks);
        return false;
    }
    // A HEAD answer keeps the length of the body it leaves out.
    if (hasBody && !answer.HeadOnly)
        m_socket->write(body);

    if (response.Breaks == StandInResponse::Breakage::WrongContentLength)
        return false;
    if (close) {
        // Qt closes only after the pending bytes are written, so the answer still gets out.
        m_socket->disconnectFromHost();
        return false;
    }
    return true;
}

void StandInConnection::Stream(QByteArray rest, StandInResponse::Breakage breakage)
{
    if (breakage == StandInResponse::Breakage::EndlessChunks) {
        // The chunk size is written in hexadecimal: 10000 is 65536, the number of bytes that
        // follow.
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        m_socket->write(chunk);
        // The next chunk follows once this one has left, so the stand-in holds one at a time.
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this, chunk] {
            if (m_socket->bytesToWrite() == 0)
                m_socket->write(chunk);
        });
        return;
    }
    auto *timer = new QTimer(this);
    // The lambda owns its copy of rest and shortens it on each tick, so 20 bytes take about a
    // second. The timer belongs to the connection and ends with it.
    connect(timer, &QTimer::timeout, this, [this, timer, rest]() mutable {
        if (rest.isEmpty()) {
            timer->stop();
            return;
        }
        m_socket->write(rest.left(1));
        rest.remove(0, 1);
    });
    timer->start(50);
}

} // namespace Orzola::Testing
