#pragma once

#include "standin/RecordedRequest.h"

#include <QByteArray>

#include <optional>

namespace Orzola::Testing {

/// Splits the bytes of one HTTP/1.1 connection into requests: request line, header fields,
/// and a body framed by Content-Length or chunked transfer coding.
class RequestParser
{
public:
    void Feed(const QByteArray &bytes);
    /// The next complete request, or none while more bytes are needed or after a failure.
    std::optional<RecordedRequest> Next();
    /// The status to answer with once the bytes could not be read as a request; 0 while fine.
    int FailureStatus() const { return m_failureStatus; }

private:
    std::optional<RecordedRequest> Fail(int status);
    bool ParseHead(QByteArrayView head, RecordedRequest &request);
    /// Where the line starting at `from` ends; none while it is incomplete, and a failure
    /// with the status once it has grown too long.
    std::optional<qsizetype> FindLineEnd(qsizetype from, int tooLongStatus);
    /// The joined body and the bytes it took from the buffer; none while it is incomplete.
    std::optional<std::pair<QByteArray, qsizetype>> ParseChunked(qsizetype from);

    QByteArray m_buffer;
    int m_failureStatus = 0;
};

} // namespace Orzola::Testing
