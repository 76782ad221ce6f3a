#include "Views/Helpers/ImageNetworkAccess.h"

#include "Platform/LocalFiles.h"
#include "Platform/NetworkAccess.h"
#include "Services/Server/GzipDecoder.h"
#include "Services/Server/HttpClient.h"
#include "Services/Server/HttpRequestException.h"
#include "Views/ViewsLogging.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMultiHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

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

// What Qt may read of a picture ahead of us.
constexpr qint64 pictureReadAheadBytes = 256 * 1024;
const QByteArray acceptEncoding = QByteArrayLiteral("Accept-Encoding");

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

// The one store of pictures on disk for the process. Each thread that loads pictures has its
// own network access, and Qt's disk cache counts what it holds by itself: caches of their own,
// counted apart, would let the folder grow past its bound, and one could remove a file that
// another reads. Each network access sees the store through a SharedPictureCache instead.
struct PictureStore
{
    QMutex Lock;
    PictureDiskCache Cache;
    // What each view is writing into the store, by address: only its own view may cancel it.
    QMultiHash<QUrl, const QObject *> Writers;

    static PictureStore &Instance()
    {
        static PictureStore store;
        return store;
    }
};

// One network access's view of the picture store; it keeps nothing itself. Qt calls a cache
// only from its network access's thread, and the store takes one call at a time.
class SharedPictureCache : public QNetworkDiskCache
{
public:
    SharedPictureCache(const QString &folder, QObject *parent)
        : QNetworkDiskCache(parent)
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        if (store.Cache.cacheDirectory() != QDir(folder).absolutePath() + QLatin1Char('/')) {
            store.Cache.setCacheDirectory(folder);
            store.Cache.setMaximumCacheSize(ImageNetworkAccess::MaximumCacheBytes);
        }
        // What is read of a cache's folder and bound; nothing is written through them here.
        setCacheDirectory(folder);
        setMaximumCacheSize(ImageNetworkAccess::MaximumCacheBytes);
    }

    ~SharedPictureCache() override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        for (auto writer = store.Writers.begin(); writer != store.Writers.end();)
            writer = writer.value() == this ? store.Writers.erase(writer) : std::next(writer);
    }

    QNetworkCacheMetaData metaData(const QUrl &url) override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        return store.Cache.metaData(url);
    }

    void updateMetaData(const QNetworkCacheMetaData &metaData) override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        store.Cache.updateMetaData(metaData);
    }

    QIODevice *data(const QUrl &url) override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        return store.Cache.data(url);
    }

    // Also cancels what is being written for the address: what another view writes is left to
    // it (the store would delete the device that view writes into), and replaces the copy.
    bool remove(const QUrl &url) override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        const QList<const QObject *> writers = store.Writers.values(url);
        if (std::any_of(writers.cbegin(), writers.cend(), [this](const QObject *writer) { return writer != this; }))
            return false;
        store.Writers.remove(url);
        for (auto written = m_writing.begin(); written != m_writing.end();)
            written = written.value() == url ? m_writing.erase(written) : std::next(written);
        return store.Cache.remove(url);
    }

    qint64 cacheSize() const override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        return store.Cache.cacheSize();
    }

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        QIODevice *device = store.Cache.prepare(metaData);
        if (device) {
            store.Writers.insert(metaData.url(), this);
            m_writing.insert(device, metaData.url());
        }
        return device;
    }

    void insert(QIODevice *device) override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        store.Writers.remove(m_writing.take(device), this);
        store.Cache.insert(device);
    }

    void clear() override
    {
        PictureStore &store = PictureStore::Instance();
        const QMutexLocker lock(&store.Lock);
        store.Cache.clear();
    }

private:
    QHash<const QIODevice *, QUrl> m_writing;
};

class PictureNetworkAccessManager;

// A picture as its host sends it, taken as it arrives and bounded. Qt holds back what it reads
// ahead to a small buffer, and this reply takes it from there at once, so at most the bound is
// held however fast the host sends and in whatever framing; one byte past the bound ends the
// request. The picture's reader takes the body only once it is whole, and Qt tells the progress
// only now and then, so neither can stop a fast host in time.
// Where a stored copy exists and no answer came at all (no network, the host gone), the stored
// copy is passed on instead, however old: a picture the user has seen stays visible offline.
class PictureReply : public QNetworkReply
{
public:
    PictureReply(PictureNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *network,
                 bool mayFallBack);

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
        return QNetworkReply::bytesAvailable() + (m_gathering ? 0 : m_body.size());
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_body.isEmpty() || m_gathering)
            return isFinished() ? -1 : 0;
        const qint64 taken = qMin<qint64>(maxSize, m_body.size());
        std::memcpy(data, m_body.constData(), size_t(taken));
        m_body.remove(0, qsizetype(taken));
        return taken;
    }

private:
    void Follow(QNetworkReply *source);
    void Take();
    bool StopIfOversized(qint64 bytes);
    void CopyMetaData();
    void Finish();
    bool IsGzip() const;
    void EndIfLeftOpen();
    void End(NetworkError failure, const QString &errorText);

    QPointer<PictureNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_source;
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_mayFallBack = false;
    // A gzip body is held until it is whole and inflated.
    bool m_gathering = false;
    // Runs from the moment the request goes out, never while it waits for one of the host's
    // connections: a picture queued behind stalled ones gets its own turn.
    QTimer m_silence;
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
        setCache(new SharedPictureCache(folder, this));
    }

    QNetworkReply *Unwrapped(const QNetworkRequest &request)
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(GetOperation, request, nullptr);
        Platform::NetworkAccess::LimitReadAhead(reply, pictureReadAheadBytes);
        return reply;
    }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &original, QIODevice *data) override
    {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        const bool picture = operation == GetOperation && IsPictureAddress(request.url());
        if (!picture) {
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            return QNetworkAccessManager::createRequest(operation, request, data);
        }
        // Qt stores no body that it inflated itself; a picture asked for as gzip by us is stored
        // as it came, and inflated here.
        if (!request.hasRawHeader(acceptEncoding))
            request.setRawHeader(acceptEncoding, QByteArrayLiteral("gzip"));
        const bool keep = cache() && !CarriesCredentials(request);
        // A copy within the freshness the host gave is used as it is; a stale one is sent with
        // its validators, and the host answers 304 or with the new picture.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             keep ? QNetworkRequest::PreferNetwork : QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, keep);
        const bool stored = keep && cache()->metaData(request.url()).isValid();
        QNetworkReply *network = QNetworkAccessManager::createRequest(operation, request, data);
        Platform::NetworkAccess::LimitReadAhead(network, pictureReadAheadBytes);
        return new PictureReply(this, request, network, stored);
    }
};

PictureReply::PictureReply(PictureNetworkAccessManager *manager, const QNetworkRequest &request, QNetworkReply *network,
                           bool mayFallBack)
    : QNetworkReply(manager)
    , m_manager(manager)
    , m_mayFallBack(mayFallBack)
{
    setOperation(QNetworkAccessManager::GetOperation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly);
    // Qt keeps at most six connections to a host: pictures that stall would hold them all, and
    // every later picture of that host would wait behind them. Qt's own transfer time-out counts
    // that wait as silence, so it would end the waiting pictures with the stalled ones.
    m_silence.setSingleShot(true);
    // A picture's host may stay silent as long as the service may take for a whole answer.
    m_silence.setInterval(
        std::min(HttpClient::RequestTimeout(), std::chrono::milliseconds(std::numeric_limits<int>::max())));
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (!m_source || !m_source->isRunning())
            return;
        qCInfo(lcImages) << "Picture from" << url().host() << "given up: its host fell silent";
        m_source->abort();
    });
    Follow(network);
}

void PictureReply::Follow(QNetworkReply *source)
{
    m_source = source;
    source->setParent(this);
    const auto heard = [this] { m_silence.start(); };
    for (const auto signal :
         {&QNetworkReply::socketStartedConnecting, &QNetworkReply::requestSent, &QNetworkReply::metaDataChanged})
        connect(source, signal, this, heard);
    connect(source, &QIODevice::readyRead, this, heard);
    connect(source, &QNetworkReply::finished, this, [this] { m_silence.stop(); });
    connect(source, &QNetworkReply::metaDataChanged, this, [this] {
        CopyMetaData();
        bool known = false;
        const qint64 announced = m_source->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (!known || !StopIfOversized(announced))
            Q_EMIT metaDataChanged();
    });
    connect(source, &QIODevice::readyRead, this, [this] { Take(); });
    connect(source, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(source, &QNetworkReply::finished, this, [this] { Finish(); });
    // Where Qt cannot inflate the body of a success (past its own bound, or damaged) it sets an
    // error that no end follows; for every other error the end comes on its own.
    connect(source, &QNetworkReply::errorOccurred, this, [this](NetworkError failure) {
        const int status = m_source->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (failure == UnknownContentError && status >= 200 && status < 300)
            QMetaObject::invokeMethod(
                this, [this] { EndIfLeftOpen(); }, Qt::QueuedConnection);
    });
}

void PictureReply::Take()
{
    const QByteArray arrived = m_source->readAll();
    if (arrived.isEmpty())
        return;
    m_received += arrived.size();
    if (StopIfOversized(m_received))
        return;
    m_body.append(arrived);
    // A gzip stream is a picture only once it is whole and inflated.
    m_gathering = IsGzip();
    if (!m_gathering)
        Q_EMIT readyRead();
}

bool PictureReply::IsGzip() const
{
    return m_source && m_source->rawHeader("Content-Encoding").trimmed().compare("gzip", Qt::CaseInsensitive) == 0;
}

// The aborted answer fails, so the tile keeps its placeholder, and its cache entry is dropped.
bool PictureReply::StopIfOversized(qint64 bytes)
{
    if (!IsOversized(bytes))
        return false;
    if (!m_source->isRunning())
        return true;
    qCInfo(lcImages) << "Picture from" << url().host() << "refused: larger than"
                     << ImageNetworkAccess::MaximumPictureBytes << "bytes";
    m_body.clear();
    m_source->abort();
    return true;
}

void PictureReply::CopyMetaData()
{
    for (const auto &[name, value] : m_source->rawHeaderPairs())
        setRawHeader(name, value);
    for (const QNetworkRequest::Attribute attribute :
         {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
          QNetworkRequest::RedirectionTargetAttribute, QNetworkRequest::SourceIsFromCacheAttribute})
        setAttribute(attribute, m_source->attribute(attribute));
}

void PictureReply::Finish()
{
    const QNetworkReply::NetworkError failure = m_source->error();
    const bool unanswered = !m_source->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (failure != NoError && failure != OperationCanceledError && unanswered && m_mayFallBack && m_manager) {
        m_mayFallBack = false;
        qCDebug(lcImages) << "No answer from" << url().host() << "- the stored picture is shown";
        QNetworkRequest stored = request();
        stored.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        QNetworkReply *unreachable = m_source;
        unreachable->disconnect(this);
        unreachable->deleteLater();
        m_body.clear();
        m_received = 0;
        m_gathering = false;
        Follow(m_manager->Unwrapped(stored));
        return;
    }
    if (failure == NoError)
        Take();
    if (failure == NoError && IsGzip()) {
        m_gathering = false;
        try {
            m_body = GzipDecoder::Inflate(m_body, ImageNetworkAccess::MaximumPictureBytes);
        } catch (const HttpRequestException &e) {
            qCInfo(lcImages) << "Picture from" << url().host() << "unreadable:" << e.what();
            m_body.clear();
            // What Qt tells of a body it cannot inflate.
            End(UnknownContentError, QString::fromStdString(e.what()));
            return;
        }
        if (!m_body.isEmpty())
            Q_EMIT readyRead();
    }
    End(failure, m_source->errorString());
}

void PictureReply::EndIfLeftOpen()
{
    if (!m_source || m_source->isFinished() || isFinished())
        return;
    QNetworkReply *failed = m_source;
    qCInfo(lcImages) << "Picture from" << url().host() << "unreadable:" << failed->error();
    failed->disconnect(this);
    m_body.clear();
    End(failed->error(), failed->errorString());
    // Its end tells Qt's network thread to let the exchange go.
    failed->deleteLater();
}

void PictureReply::End(NetworkError failure, const QString &errorText)
{
    CopyMetaData();
    if (failure != NoError)
        setError(failure, errorText);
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
