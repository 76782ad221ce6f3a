/*
 * Inflates a gzip body chunk by chunk, checking the collected size after each append, until zlib
 * reports the stream's end or an error.
 */
#include "Services/Server/GzipDecoder.h"

#include "Services/Server/HttpRequestException.h"

#include <zlib.h>

namespace Orzola {

QByteArray GzipDecoder::Inflate(const QByteArray &compressed, qint64 maxBodyBytes)
{
    z_stream stream{};
    // 16 added to the window bits makes zlib expect a gzip header and trailer.
    constexpr int gzipWindowBits = MAX_WBITS + 16;
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK) {
        throw HttpRequestException(QStringLiteral("The gzip decoder could not start."), QNetworkReply::ProtocolFailure);
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray inflated;
    char chunk[16384];
    // The size is checked only after an append, so the result can pass the maximum by one chunk:
    // with 100000 allowed, up to 116384 bytes fit without reallocation.
    inflated.reserve(qsizetype(maxBodyBytes + qint64(sizeof chunk)));
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // What avail_out has left is unused room, so the difference is this step's output; it is
        // appended before the result is looked at because the final call can also deliver bytes.
        inflated.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (inflated.size() > maxBodyBytes) {
            inflateEnd(&stream);
            throw HttpRequestException(QStringLiteral("The gzip-encoded answer inflates beyond its maximum."),
                                       QNetworkReply::ProtocolFailure);
        }
    }
    inflateEnd(&stream);
    inflated.squeeze();
    // A body that is empty or cut short ends here too: with no input left and nothing to write,
    // inflate returns Z_BUF_ERROR, which stops the loop.
    if (result != Z_STREAM_END) {
        throw HttpRequestException(QStringLiteral("The gzip-encoded answer is corrupt."),
                                   QNetworkReply::ProtocolFailure);
    }
    return inflated;
}

} // namespace Orzola
