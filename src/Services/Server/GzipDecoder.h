#pragma once

#include <QByteArray>

namespace Orzola {

/// Inflates a gzip-encoded answer body.
class GzipDecoder
{
public:
    GzipDecoder() = delete;

    /// The inflated bytes; throws HttpRequestException (ProtocolFailure) for a corrupt stream
    /// and as soon as the output grows beyond maxBodyBytes.
    static QByteArray Inflate(const QByteArray &compressed, qint64 maxBodyBytes);
};

} // namespace Orzola
