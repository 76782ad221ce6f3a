#pragma once

#include "standin/HttpHeaders.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace Orzola::Testing {

/// What the stand-in answers to one request. Content-Length is added when sent unless
/// the headers carry one already.
class StandInResponse
{
public:
    /// Ways to break an answer after its status line, so clients meet faulty servers.
    enum class Breakage {
        None,
        /// Announces the whole body (at least one byte), sends its first half and closes the
        /// connection.
        CloseMidBody,
        /// Sends only the first half of the body with a Content-Length that matches it:
        /// a well-formed answer whose content is cut off.
        TruncatedBody,
        /// Announces one byte more than it sends and leaves the connection open: the client
        /// waits for the rest until it gives up.
        WrongContentLength,
        /// Sends the body one byte every 50 ms, after a head that announces it whole.
        Trickle,
        /// Sends a chunked body that never ends, one 64 KiB chunk whenever the last has left.
        EndlessChunks,
        /// Sends nothing and closes the connection (after the delay or the hold): a service
        /// that drops a request it held.
        CloseUnanswered,
    };

    int Status = 200;
    HttpHeaders Headers;
    QByteArray Body;
    int DelayMs = 0;
    std::function<bool()> Held;
    Breakage Breaks = Breakage::None;

    /// A plain-text answer; without a body it has no Content-Type either.
    static StandInResponse Text(int status, const QByteArray &body = {});
    static StandInResponse Json(const QByteArray &body, int status = 200);
    /// The file's bytes with a content type after its name; 500 and a warning when it cannot be read.
    static StandInResponse File(const QString &path);
    static StandInResponse Redirect(const QByteArray &location, int status = 302);

    [[nodiscard]] StandInResponse WithHeader(const QByteArray &name, const QByteArray &value) const;
    /// Waits this long before answering; later requests on the connection wait their turn.
    [[nodiscard]] StandInResponse WithDelay(int milliseconds) const;
    /// Answers only once held() says false (asked every 10 ms), so a test decides when an
    /// answer arrives; later requests on the connection wait their turn.
    [[nodiscard]] StandInResponse HeldWhile(std::function<bool()> held) const;
    [[nodiscard]] StandInResponse BrokenBy(Breakage breakage) const;
    /// The body compressed as a gzip stream and labelled "Content-Encoding: gzip".
    [[nodiscard]] StandInResponse Gzipped() const;

    static QByteArray ReasonPhrase(int status);
};

} // namespace Orzola::Testing
