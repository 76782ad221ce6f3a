#pragma once

#include "standin/HttpHeaders.h"

#include <QByteArray>

namespace Orzola::Testing {

/// One request exactly as it reached the stand-in: nothing is decoded or normalised,
/// except that a chunked body is joined.
class RecordedRequest
{
public:
    QByteArray Method;
    /// The request target as on the request line: the path, and "?" with the raw query bytes.
    QByteArray Target;
    QByteArray Version;
    HttpHeaders Headers;
    QByteArray Body;
    /// Counts the connections of one server from 1, so tests can tell whether one was reused.
    int ConnectionId = 0;

    QByteArray Path() const;
    /// The bytes after the first "?", still percent-encoded.
    QByteArray RawQuery() const;
    /// The first value of a header, empty when it is absent (Headers.Contains tells the two apart).
    QByteArray Header(const QByteArray &name) const { return Headers.Value(name).value_or(QByteArray()); }
};

} // namespace Orzola::Testing
