#pragma once

#include <QByteArray>

namespace Orzola::Testing {

/// A gzip stream (RFC 1952) of the data; qCompress writes the zlib format, which
/// "Content-Encoding: gzip" is not.
QByteArray GzipCompress(const QByteArray &data);

} // namespace Orzola::Testing
