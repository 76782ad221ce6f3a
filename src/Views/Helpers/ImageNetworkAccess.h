#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace Orzola::Views {

/// The network access of every QML engine. Pictures from web addresses are kept in a bounded
/// disk cache in the user's cache folder: a fresh copy is shown without asking the host, a stale
/// one only after the host confirmed it (or sent a new one), and where the host cannot be
/// reached at all the stored copy is shown however old. Nothing else is kept: no other address,
/// no request that carries credentials, no answer that sets a cookie or is not an image. A
/// picture larger than MaximumPictureBytes is refused and never stored, however it is framed;
/// what a picture may take once decoded is bounded for the whole process (StoredImageProvider),
/// and one read to fill an item takes no more pixels than the item (PictureImageProvider).
class ImageNetworkAccess : public QQmlNetworkAccessManagerFactory
{
public:
    /// The most the stored pictures take on disk; the oldest go first beyond it.
    static constexpr qint64 MaximumCacheBytes = 50 * 1024 * 1024;
    /// The most one picture may take as it comes from its host; a larger one fails to load.
    static constexpr qint64 MaximumPictureBytes = 8 * 1024 * 1024;

    /// The one factory of the process; engines do not own their factory.
    static ImageNetworkAccess &Instance();
    /// "<user cache folder>/images"; empty where the user has no cache folder.
    static QString CacheFolder();

    /// Called by each engine, on the threads that load its QML and its pictures.
    QNetworkAccessManager *create(QObject *parent) override;
};

} // namespace Orzola::Views
