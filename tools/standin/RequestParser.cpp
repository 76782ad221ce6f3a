/*
 * Turns a byte stream that arrives in arbitrary pieces into whole HTTP requests. Feed appends to a
 * buffer and Next tries to take one request off its front, so callers repeat Next until it returns
 * none. Nothing of an incomplete request is removed or remembered: the next attempt parses it
 * again from its first byte. The first error stores a status and ends parsing for good, and
 * FailureStatus is what tells that apart from waiting for more bytes.
 */
#include "standin/RequestParser.h"

#include <algorithm>
#include <cctype>

namespace Orzola::Testing {

namespace {

// Bounds keep a confused or hostile client from growing the buffer without end.
constexpr qsizetype maxHeadSize = 64 * 1024;
constexpr qsizetype maxBodySize = 64 * 1024 * 1024;
// Keeps toLongLong from overflowing: 15 hexadecimal digits are 60 bits, which also leaves room to
// add the size of the body read so far.
constexpr qsizetype maxLengthDigits = 15;

constexpr QByteArrayView crlf = "\r\n";

bool IsToken(QByteArrayView text)
{
    static constexpr QByteArrayView punctuation = "!#$%&'*+-.^_`|~";
    // The cast matters because std::isalnum is undefined for negative char values.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || punctuation.contains(c);
    });
}

bool IsNumber(QByteArrayView text, int base)
{
    return !text.isEmpty() && text.size() <= maxLengthDigits && std::all_of(text.begin(), text.end(), [base](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return base == 16 ? std::isxdigit(byte) != 0 : std::isdigit(byte) != 0;
    });
}

bool HasControlCharacter(QByteArrayView text)
{
    // Lines are already split at CRLF, so a CR or LF found here stands alone.
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

} // namespace

void RequestParser::Feed(const QByteArray &bytes)
{
    // Bytes after a failure are dropped, as there is no known place to resume from.
    if (m_failureStatus == 0)
        m_buffer += bytes;
}

std::optional<RecordedRequest> RequestParser::Next()
{
    if (m_failureStatus != 0)
        return std::nullopt;
    // An empty line before a request line is to be ignored.
    while (m_buffer.startsWith(crlf))
        m_buffer.remove(0, crlf.size());

    // For "GET / HTTP/1.1", CRLF, "Host: a" and the empty line, headEnd is 23 and the body starts
    // at 27.
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return m_buffer.size() > maxHeadSize ? Fail(431) : std::nullopt;
    // A long head can arrive complete in one go, so the limit is checked here as well as while
    // waiting.
    if (headEnd > maxHeadSize)
        return Fail(431);

    RecordedRequest request;
    if (!ParseHead(QByteArrayView(m_buffer).first(headEnd), request))
        return Fail(400);
    const qsizetype bodyStart = headEnd + 2 * crlf.size();

    if (request.Headers.Contains("Transfer-Encoding")) {
        if (!request.Headers.HasToken("Transfer-Encoding", "chunked"))
            return Fail(501);
        // None means either incomplete or failed; in the second case ParseChunked has already
        // recorded the status.
        const auto chunked = ParseChunked(bodyStart);
        if (!chunked)
            return std::nullopt;
        request.Body = chunked->first;
        m_buffer.remove(0, chunked->second);
        return request;
    }

    // Without a Content-Length the body is empty, and the request is complete with its head.
    qsizetype length = 0;
    if (const auto value = request.Headers.Value("Content-Length")) {
        if (!IsNumber(*value, 10))
            return Fail(400);
        length = value->toLongLong();
        if (length > maxBodySize)
            return Fail(413);
    }
    if (m_buffer.size() - bodyStart < length)
        return std::nullopt;
    // The body is copied out before the buffer is cut. What follows it stays as the start of the
    // next pipelined request.
    request.Body = m_buffer.mid(bodyStart, length);
    m_buffer.remove(0, bodyStart + length);
    return request;
}

std::optional<RecordedRequest> RequestParser::Fail(int status)
{
    // Clearing the buffer invalidates every view into it, so callers return straight after this.
    m_failureStatus = status;
    m_buffer.clear();
    return std::nullopt;
}

bool RequestParser::ParseHead(QByteArrayView head, RecordedRequest &request)
{
    qsizetype lineStart = 0;
    bool requestLine = true;
    // The last line has no CRLF of its own: its end becomes head.size(), which puts lineStart past
    // the end and stops the loop.
    while (lineStart <= head.size()) {
        qsizetype lineEnd = head.indexOf(crlf, lineStart);
        if (lineEnd < 0)
            lineEnd = head.size();
        const QByteArrayView line = head.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + crlf.size();
        if (HasControlCharacter(line))
            return false;

        if (requestLine) {
            requestLine = false;
            // Two blanks in a row produce an empty fourth part, so such a request line is refused.
            const QList<QByteArray> parts = line.toByteArray().split(' ');
            if (parts.size() != 3 || !IsToken(parts[0]) || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1."))
                return false;
            request.Method = parts[0];
            request.Target = parts[1];
            request.Version = parts[2];
            continue;
        }

        const qsizetype colon = line.indexOf(':');
        // A blank before the colon or a folded line is refused rather than guessed at.
        if (colon <= 0 || !IsToken(line.first(colon)))
            return false;
        request.Headers.Append(line.first(colon).toByteArray(), line.sliced(colon + 1).toByteArray().trimmed());
    }
    return true;
}

std::optional<qsizetype> RequestParser::FindLineEnd(qsizetype from, int tooLongStatus)
{
    const qsizetype end = m_buffer.indexOf(crlf, from);
    if (end >= 0)
        return end;
    // A line still open after 64 KiB fails; until then none simply means that more bytes are
    // needed.
    if (m_buffer.size() - from > maxHeadSize)
        Fail(tooLongStatus);
    return std::nullopt;
}

std::optional<std::pair<QByteArray, qsizetype>> RequestParser::ParseChunked(qsizetype from)
{
    QByteArray body;
    qsizetype position = from;
    // With "5", CRLF, "hello", CRLF, "0", CRLF, CRLF starting at 0, position goes to 3 after the
    // size line, 10 after the data, 13 after the last size line and 15 after the empty line. That
    // 15 is what the caller removes.
    for (;;) {
        const auto lineEnd = FindLineEnd(position, 400);
        if (!lineEnd)
            return std::nullopt;
        QByteArrayView sizeText = QByteArrayView(m_buffer).sliced(position, *lineEnd - position);
        // Chunk extensions are ignored: "1A;x=1" is read as "1A", which is 26 bytes.
        if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
            sizeText = sizeText.first(extension);
        sizeText = sizeText.trimmed();
        if (!IsNumber(sizeText, 16)) {
            Fail(400);
            return std::nullopt;
        }
        const qsizetype size = sizeText.toLongLong(nullptr, 16);
        // Checked on the announced size, so an oversized chunk is refused before its data is
        // waited for.
        if (body.size() + size > maxBodySize) {
            Fail(413);
            return std::nullopt;
        }
        position = *lineEnd + crlf.size();

        if (size == 0) {
            // Trailer fields, if any, end with an empty line; they are not recorded.
            for (;;) {
                const auto trailerEnd = FindLineEnd(position, 431);
                if (!trailerEnd)
                    return std::nullopt;
                const bool emptyLine = *trailerEnd == position;
                position = *trailerEnd + crlf.size();
                if (emptyLine)
                    return std::pair{body, position};
            }
        }

        // Waits for the data together with its closing CRLF, which the next check reads.
        if (m_buffer.size() < position + size + crlf.size())
            return std::nullopt;
        if (QByteArrayView(m_buffer).sliced(position + size, crlf.size()) != crlf) {
            Fail(400);
            return std::nullopt;
        }
        body += QByteArrayView(m_buffer).sliced(position, size);
        position += size + crlf.size();
    }
}

} // namespace Orzola::Testing
