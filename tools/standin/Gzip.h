#pragma once

#include <QByteArray>

namespace Orzola::Testing {

/// A gzip stream (RFC 1952) of the data; qCompress writes the zlib format, which
/// "Content-Encoding: gzip" is not.
QByteArray GzipCompress(const QByteArray &data);

/// A gzip stream of `bytes` zero bytes, made a piece at a time: an answer that inflates to
/// gigabytes in about a thousandth of that, without holding what it inflates to.
QByteArray GzipOfZeros(qint64 bytes);

} // namespace Orzola::Testing
