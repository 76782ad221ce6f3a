#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Every target defines this; libFuzzer calls it, and so does the replay program of the
// normal build for each file of the target's corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace FuzzTarget {

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString Text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(Bytes(data, size));
}

// Readers log what they find wrong; over a million runs that is noise only.
inline void Quiet()
{
    static const bool installed = [] {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg)
                qt_assert(qPrintable(message), __FILE__, __LINE__);
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace FuzzTarget
