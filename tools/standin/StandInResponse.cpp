/*
 * Builds answers as plain values: a static function makes a basic one, and the modifiers each
 * return a changed copy, so calls can be chained and a base answer reused. Delay, hold and
 * breakage are only stored here and take effect when the connection sends the answer. Reason
 * phrases for the status line come from here too.
 */
#include "standin/StandInResponse.h"

#include "standin/Gzip.h"
#include "standin/StandInLog.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace Orzola::Testing {

StandInResponse StandInResponse::Text(int status, const QByteArray &body)
{
    StandInResponse response;
    response.Status = status;
    response.Body = body;
    if (!body.isEmpty())
        response.Headers.Append("Content-Type", "text/plain; charset=utf-8");
    return response;
}

StandInResponse StandInResponse::Json(const QByteArray &body, int status)
{
    StandInResponse response;
    response.Status = status;
    response.Body = body;
    response.Headers.Append("Content-Type", "application/json; charset=utf-8");
    return response;
}

StandInResponse StandInResponse::File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStandIn) << "cannot read" << path << file.errorString();
        // The client is told only the file name; the full path goes to the log.
        return Text(500, "cannot read " + QFileInfo(path).fileName().toUtf8() + '\n');
    }
    StandInResponse response;
    response.Body = file.readAll();
    // MatchExtension decides by name alone, so the content is not examined.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QByteArray contentType = type.name().toLatin1();
    // Also true for types derived from text/plain, such as text/css.
    if (type.inherits(QStringLiteral("text/plain")))
        contentType += "; charset=utf-8";
    response.Headers.Append("Content-Type", contentType);
    return response;
}

StandInResponse StandInResponse::Redirect(const QByteArray &location, int status)
{
    // There is no body, so Location is the only header field set here.
    return Text(status).WithHeader("Location", location);
}

StandInResponse StandInResponse::WithHeader(const QByteArray &name, const QByteArray &value) const
{
    StandInResponse response = *this;
    // Appends rather than replaces: setting a name again leaves two fields, and a lookup returns
    // the earlier one.
    response.Headers.Append(name, value);
    return response;
}

StandInResponse StandInResponse::WithDelay(int milliseconds) const
{
    StandInResponse response = *this;
    response.DelayMs = milliseconds;
    return response;
}

StandInResponse StandInResponse::HeldWhile(std::function<bool()> held) const
{
    StandInResponse response = *this;
    // Runs again on each poll until it says false, so whatever it captures has to live until then.
    response.Held = std::move(held);
    return response;
}

StandInResponse StandInResponse::BrokenBy(Breakage breakage) const
{
    StandInResponse response = *this;
    // Only one breakage is kept; a second call replaces the first.
    response.Breaks = breakage;
    return response;
}

StandInResponse StandInResponse::Gzipped() const
{
    StandInResponse response = *this;
    // The length is worked out on sending and so fits the compressed bytes. A truncating breakage
    // likewise cuts the gzip stream, not the original text, in whichever order the two are
    // chained.
    response.Body = GzipCompress(Body);
    response.Headers.Append("Content-Encoding", "gzip");
    return response;
}

QByteArray StandInResponse::ReasonPhrase(int status)
{
    // Also supplies the body text for requests the parser refuses, such as "Bad Request" for 400.
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Keeps the status line complete for a code not listed, such as 418.
        return "Status";
    }
}

} // namespace Orzola::Testing
