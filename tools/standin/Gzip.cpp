/*
 * Produces gzip streams with zlib, either from given bytes in one call or from a run of zeros in a
 * loop that keeps only the compressed output growing. Both return an empty array unless zlib
 * reports the end of the stream, so a partial stream never gets out.
 */
#include "standin/Gzip.h"

#include <zlib.h>

namespace Orzola::Testing {

QByteArray GzipCompress(const QByteArray &data)
{
    z_stream stream{};
    // 16 added to the window bits asks zlib for a gzip header and trailer.
    constexpr int gzipWindowBits = 15 + 16;
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};

    // deflateBound is an upper limit for the compressed size, which lets a single Z_FINISH call
    // complete; the array is cut to the real length afterwards.
    QByteArray compressed(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    const int result = deflate(&stream, Z_FINISH);
    compressed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? compressed : QByteArray();
}

QByteArray GzipOfZeros(qint64 bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    QByteArray compressed;
    int result = Z_OK;
    // For 2.5 MiB the takes are 1 MiB, 1 MiB and 0.5 MiB, the last one with Z_FINISH. For 0 bytes
    // the first pass already finishes, giving a valid stream of nothing.
    for (qint64 left = bytes; result != Z_STREAM_END;) {
        const qint64 take = qMin<qint64>(left, zeros.size());
        left -= take;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(take);
        // A full output piece may mean zlib holds more, so it is drained before next_in is set
        // again.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(piece.data());
            stream.avail_out = uInt(piece.size());
            result = deflate(&stream, left > 0 ? Z_NO_FLUSH : Z_FINISH);
            compressed.append(piece.constData(), piece.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return result == Z_STREAM_END ? compressed : QByteArray();
}

} // namespace Orzola::Testing
