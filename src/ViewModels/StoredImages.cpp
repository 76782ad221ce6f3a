/*
 * Keeps image bytes in one process-wide list guarded by a mutex, and hands out addresses made from
 * their SHA-256 digest. Put adds and evicts, Get searches the list by key; both hold the lock
 * while they touch the entries.
 */
#include "ViewModels/StoredImages.h"

#include <QCryptographicHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace Orzola::ViewModels {

namespace {

struct Store
{
    QMutex mutex;
    QList<std::pair<QString, QByteArray>> entries; // oldest first
    qsizetype size = 0;
};

Store &store()
{
    static Store instance;
    return instance;
}

} // namespace

QUrl StoredImages::Put(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return {};
    }
    const QString key = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    Store &images = store();
    {
        // Image providers read from the loader threads.
        QMutexLocker lock(&images.mutex);
        const bool known = std::any_of(images.entries.cbegin(), images.entries.cend(),
                                       [&key](const auto &entry) { return entry.first == key; });
        // Storing known bytes again neither adds to the size nor moves the entry, so it keeps its
        // place in the eviction order.
        if (!known) {
            images.entries.append({key, bytes});
            images.size += bytes.size();
            // With a capacity of 32 MiB, a second 20 MiB image makes 40 and pushes out the first.
            // The newest entry stays even if it alone exceeds the capacity.
            while (images.size > Capacity && images.entries.size() > 1) {
                images.size -= images.entries.takeFirst().second.size();
            }
        }
    }
    return QUrl(QStringLiteral("image://%1/%2").arg(ProviderId, key));
}

QByteArray StoredImages::Get(const QString &key)
{
    Store &images = store();
    QMutexLocker lock(&images.mutex);
    for (const auto &[storedKey, bytes] : std::as_const(images.entries)) {
        if (storedKey == key) {
            return bytes;
        }
    }
    return {};
}

} // namespace Orzola::ViewModels
