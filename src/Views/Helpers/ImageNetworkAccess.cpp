#include "Views/Helpers/ImageNetworkAccess.h"

#include "Platform/LocalFiles.h"
#include "Views/ViewsLogging.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace Orzola::Views {

namespace {

bool IsPictureAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool IsOversized(qint64 bytes)
{
    return bytes > ImageNetworkAccess::MaximumPictureBytes;
}

// Stops a picture that grows past the bound, by what its host announces or by what came so far.
// The aborted answer fails, so the tile keeps its placeholder, and its cache entry is dropped.
void BoundPicture(QNetworkReply *reply)
{
    const auto stopIfOversized = [reply](qint64 bytes) {
        if (!IsOversized(bytes) || !reply->isRunning())
            return;
        qCInfo(lcImages) << "Picture from" << reply->url().host() << "refused: larger than"
                         << ImageNetworkAccess::MaximumPictureBytes << "bytes";
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stopIfOversized] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            stopIfOversized(announced);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [stopIfOversized](qint64 received, qint64) { stopIfOversized(received); });
}

// A request that carries credentials answers for one user only.
bool CarriesCredentials(const QNetworkRequest &request)
{
    return request.hasRawHeader("Authorization") || request.hasRawHeader("Cookie") ||
           request.hasRawHeader("X-Orzola-Auth-Token");
}

// Keeps images only. Qt leaves a cookie the answer sets out of what it stores, and no request
// of ours sends one.
class PictureDiskCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        if (!IsPictureAddress(metaData.url()))
            return nullptr;
        const QNetworkCacheMetaData::RawHeaderList headers = metaData.rawHeaders();
        const bool isImage = std::any_of(headers.cbegin(), headers.cend(), [](const auto &header) {
            return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0 &&
                   header.second.trimmed().toLower().startsWith("image/");
        });
        const bool oversized = std::any_of(headers.cbegin(), headers.cend(), [](const auto &header) {
            bool known = false;
            const qint64 bytes = header.second.trimmed().toLongLong(&known);
            return header.first.compare("Content-Length", Qt::CaseInsensitive) == 0 && (!known || IsOversized(bytes));
        });
        return isImage && !oversized ? QNetworkDiskCache::prepare(metaData) : nullptr;
    }
};

class PictureNetworkAccessManager;

// Passes the host's answer on; where no answer came at all (no network, the host gone), the
// stored copy instead, however old: a picture the user has seen stays visible offline.
class StoredCopyFallbackReply : public QNetworkReply
{
public:
    StoredCopyFallbackReply(PictureNetworkAccessManager *manager, const QNetworkRequest &request,
                            QNetworkReply *network);

    void abort() override
    {
        if (m_source)
            m_source->abort();
    }

    void close() override
    {
        abort();
        QNetworkReply::close();
    }

    bool isSequential() const override { return true; }

    qint64 bytesAvailable() const override
    {
        return QNetworkReply::bytesAvailable() + (m_source ? m_source->bytesAvailable() : 0);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return m_source ? m_source->read(data, maxSize) : -1; }

private:
    void Follow(QNetworkReply *source);
    void CopyMetaData();
    void Finish();

    QPointer<PictureNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_source;
    bool m_fellBack = false;
};

class PictureNetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit PictureNetworkAccessManager(QObject *parent)
        : QNetworkAccessManager(parent)
    {
        const QString folder = ImageNetworkAccess::CacheFolder();
        // A folder that cannot be made (a file in its way, no rights) leaves the pictures uncached.
        // Private as the application's other folders; one made open by an older version is closed.
        if (folder.isEmpty() || !Platform::LocalFiles::MakePrivateFolder(folder) ||
            !QFile::setPermissions(folder, Platform::LocalFiles::PrivateFolder)) {
            qCInfo(lcImages) << "Pictures are not kept: no cache folder at" << folder;
            return;
        }
        auto *cache = new PictureDiskCache(this);
        cache->setCacheDirectory(folder);
        cache->setMaximumCacheSize(ImageNetworkAccess::MaximumCacheBytes);
        setCache(cache);
    }

    QNetworkReply *Unwrapped(const QNetworkRequest &request)
    {
        return QNetworkAccessManager::createRequest(GetOperation, request, nullptr);
    }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &original, QIODevice *data) override
    {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        const bool picture = operation == GetOperation && IsPictureAddress(request.url());
        const bool keep = cache() && picture && !CarriesCredentials(request);
        if (!keep) {
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, data);
            if (picture)
                BoundPicture(reply);
            return reply;
        }
        // A copy within the freshness the host gave is used as it is; a stale one is sent with
        // its validators, and the host answers 304 or with the new picture.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, data);
        BoundPicture(reply);
        if (!cache()->metaData(request.url()).isValid())
            return reply;
        return new StoredCopyFallbackReply(this, request, reply);
    }
};

StoredCopyFallbackReply::StoredCopyFallbackReply(PictureNetworkAccessManager *manager, const QNetworkRequest &request,
                                                 QNetworkReply *network)
    : QNetworkReply(manager)
    , m_manager(manager)
{
    setOperation(QNetworkAccessManager::GetOperation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly);
    Follow(network);
}

void StoredCopyFallbackReply::Follow(QNetworkReply *source)
{
    m_source = source;
    source->setParent(this);
    connect(source, &QNetworkReply::metaDataChanged, this, [this] {
        CopyMetaData();
        Q_EMIT metaDataChanged();
    });
    connect(source, &QIODevice::readyRead, this, [this] { Q_EMIT readyRead(); });
    connect(source, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(source, &QNetworkReply::finished, this, [this] { Finish(); });
}

void StoredCopyFallbackReply::CopyMetaData()
{
    for (const auto &[name, value] : m_source->rawHeaderPairs())
        setRawHeader(name, value);
    for (const QNetworkRequest::Attribute attribute :
         {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
          QNetworkRequest::RedirectionTargetAttribute, QNetworkRequest::SourceIsFromCacheAttribute})
        setAttribute(attribute, m_source->attribute(attribute));
}

void StoredCopyFallbackReply::Finish()
{
    const QNetworkReply::NetworkError failure = m_source->error();
    const bool unanswered = !m_source->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (failure != NoError && failure != OperationCanceledError && unanswered && !m_fellBack && m_manager) {
        m_fellBack = true;
        qCDebug(lcImages) << "No answer from" << url().host() << "- the stored picture is shown";
        QNetworkRequest stored = request();
        stored.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        QNetworkReply *unreachable = m_source;
        unreachable->disconnect(this);
        unreachable->deleteLater();
        Follow(m_manager->Unwrapped(stored));
        return;
    }
    CopyMetaData();
    if (failure != NoError)
        setError(failure, m_source->errorString());
    setFinished(true);
    if (failure != NoError)
        Q_EMIT errorOccurred(failure);
    Q_EMIT finished();
}

} // namespace

ImageNetworkAccess &ImageNetworkAccess::Instance()
{
    static ImageNetworkAccess factory;
    return factory;
}

QString ImageNetworkAccess::CacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/images");
}

QNetworkAccessManager *ImageNetworkAccess::create(QObject *parent)
{
    return new PictureNetworkAccessManager(parent);
}

} // namespace Orzola::Views
