#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Orzola::ViewModels {

/// Image bytes kept in the local database, offered to QML at "image://stored/<key>". Keys
/// are the bytes' digest, so one picture is kept once; the oldest go when the store is full
/// (a view that showed them keeps its decoded copy).
class StoredImages
{
public:
    static inline const QString ProviderId = QStringLiteral("stored");
    static constexpr qsizetype Capacity = 32 * 1024 * 1024;

    /// The address of `bytes`; empty for no bytes.
    static QUrl Put(const QByteArray &bytes);
    /// Null when `key` is unknown (never stored, or dropped since).
    static QByteArray Get(const QString &key);
};

} // namespace Orzola::ViewModels
