#include "Views/Helpers/ImageNetworkAccess.h"
#include "App/App.h"
#include "Views/Helpers/PictureImageProvider.h"
#include "support/FloodingHost.h"
#include "support/TemporaryHome.h"

#include "standin/Gzip.h"
#include "standin/StandInServer.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Orzola;
using Orzola::Testing::FloodingHost;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::Views::ImageNetworkAccess;

namespace {

constexpr int imageReady = 1;
constexpr int imageError = 3;
const QByteArray etag = "\"plate-1\"";
const QByteArray freshForADay = "public, max-age=86400";
// Qt counts a lifetime in whole seconds, so "max-age=0" stays fresh for up to one.
const QByteArray expired = "public, max-age=0, must-revalidate";

QByteArray Png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffU;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

QByteArray BigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray PngChunk(const QByteArray &type, const QByteArray &data)
{
    return BigEndian(quint32(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A grey picture of edge by edge pixels in a file of a few KiB: all its rows are zeros. Qt's
// own bound lets 5000 by 5000 through.
QByteArray TinyFileOfAHugePicture(quint32 edge)
{
    const QByteArray header = BigEndian(edge) + BigEndian(edge) + QByteArray("\x08\x00\x00\x00\x00", 5);
    const QByteArray rows(qsizetype(edge) * (edge + 1), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", qCompress(rows, 9).mid(4)) +
           PngChunk("IEND", {});
}

bool IsPrivateFolder(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo(path).isDir() && !(QFile::permissions(path) & others);
}

enum class Oversize { Announced, WhileReading, DecodedPixels };

// Far beyond the bound, so that a client that reads on shows it plainly.
constexpr qint64 floodBytes = 128 * 1024 * 1024;

} // namespace

Q_DECLARE_METATYPE(Oversize)
Q_DECLARE_METATYPE(FloodingHost::Framing)

// Pictures through the engines' network access, against a loopback image host whose answers
// say how long a picture may be kept.
class ImageNetworkAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.IsValid()); }

    // Each case its own engine (so its own network access) and an empty cache folder.
    void init()
    {
        QVERIFY(QDir(ImageNetworkAccess::CacheFolder()).removeRecursively());
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->Start());
        m_engine = std::make_unique<QQmlEngine>();
        App::ConfigureEngine(*m_engine);
    }

    void cleanup()
    {
        m_engine.reset();
        m_server.reset();
    }

    void theCacheIsBounded()
    {
        const auto *cache = qobject_cast<QNetworkDiskCache *>(m_engine->networkAccessManager()->cache());
        QVERIFY(cache);
        QCOMPARE(cache->maximumCacheSize(), ImageNetworkAccess::MaximumCacheBytes);
        QCOMPARE(QDir(cache->cacheDirectory()).canonicalPath(),
                 QDir(ImageNetworkAccess::CacheFolder()).canonicalPath());
    }

    // However many threads load pictures, each with its own network access, the pictures on
    // disk are one store, counted once.
    void everyNetworkAccessSharesOneStore()
    {
        Host(freshForADay);
        const std::unique_ptr<QNetworkAccessManager> first(ImageNetworkAccess::Instance().create(nullptr));
        const std::unique_ptr<QNetworkAccessManager> second(ImageNetworkAccess::Instance().create(nullptr));
        QVERIFY(first->cache() && second->cache());
        QCOMPARE(second->cache()->cacheSize(), 0);

        QNetworkReply *reply = first->get(QNetworkRequest(PictureUrl()));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        delete reply;

        QVERIFY(first->cache()->cacheSize() > 0);
        QCOMPARE(second->cache()->cacheSize(), first->cache()->cacheSize());
        QVERIFY(second->cache()->metaData(PictureUrl()).isValid());
    }

    void theCacheFolderIsPrivate_data()
    {
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("made anew") << false;
        QTest::newRow("left open by an earlier version") << true;
    }

    void theCacheFolderIsPrivate()
    {
        QFETCH(bool, openBefore);
        const QString folder = ImageNetworkAccess::CacheFolder();
        const QString base = QFileInfo(folder).absolutePath();
        QVERIFY(QDir(base).removeRecursively());
        if (openBefore) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder,
                                          QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther));
        }
        m_engine = std::make_unique<QQmlEngine>();
        App::ConfigureEngine(*m_engine);
        QVERIFY(m_engine->networkAccessManager()->cache());

        QVERIFY(IsPrivateFolder(folder));
        if (!openBefore)
            QVERIFY(IsPrivateFolder(base));
    }

    // Too large a picture fails (the tile keeps its placeholder), and its bytes are not stored.
    void anOversizedPictureIsRefused_data()
    {
        QTest::addColumn<Oversize>("oversize");
        QTest::newRow("announced larger than the bound") << Oversize::Announced;
        QTest::newRow("growing past the bound with no length") << Oversize::WhileReading;
        QTest::newRow("a small file of too many pixels") << Oversize::DecodedPixels;
    }

    void anOversizedPictureIsRefused()
    {
        QFETCH(Oversize, oversize);
        StandInResponse answer;
        answer.Headers.Append("Content-Type", "image/png");
        answer.Headers.Append("Cache-Control", freshForADay);
        if (oversize == Oversize::Announced)
            answer.Body = Png().leftJustified(ImageNetworkAccess::MaximumPictureBytes + 1, '\0');
        else if (oversize == Oversize::WhileReading)
            answer = answer.BrokenBy(StandInResponse::Breakage::EndlessChunks);
        else
            answer.Body = TinyFileOfAHugePicture(5000);
        m_server->Route("GET", "/pictures/plate.png", [answer](const RecordedRequest &) { return answer; });

        QCOMPARE(Show(), imageError);

        if (oversize != Oversize::DecodedPixels) {
            QDirIterator stored(ImageNetworkAccess::CacheFolder(), QDir::Files, QDirIterator::Subdirectories);
            QVERIFY2(!stored.hasNext(), qPrintable(stored.hasNext() ? stored.next() : QString()));
        }
    }

    // However a picture comes, and however fast, reading stops at the bound and the request ends:
    // the tile keeps its placeholder and nothing is stored.
    void aPictureIsReadNoFurtherThanTheBound_data()
    {
        QTest::addColumn<FloodingHost::Framing>("framing");
        QTest::newRow("its length given") << FloodingHost::Framing::Length;
        QTest::newRow("chunked") << FloodingHost::Framing::Chunked;
        QTest::newRow("streamed until the host closes") << FloodingHost::Framing::UntilClose;
        QTest::newRow("gzip-encoded") << FloodingHost::Framing::Gzip;
    }

    void aPictureIsReadNoFurtherThanTheBound()
    {
        QFETCH(FloodingHost::Framing, framing);
        FloodingHost host(framing, floodBytes);
        QVERIFY(host.Start());

        QCOMPARE(Show(host.Url(QStringLiteral("/pictures/flood.png"))), imageError);

        QTRY_VERIFY_WITH_TIMEOUT(host.IsDone(), 30000);
        QVERIFY(host.WasCutOff());
        // The bound, what Qt reads ahead, and the loopback's own buffers.
        QVERIFY2(host.BodyBytesSent() < 2 * ImageNetworkAccess::MaximumPictureBytes,
                 qPrintable(QString::number(host.BodyBytesSent())));
        QDirIterator stored(ImageNetworkAccess::CacheFolder(), QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!stored.hasNext(), qPrintable(stored.hasNext() ? stored.next() : QString()));
    }

    // A picture whose body Qt gives up inflating (it would pass Qt's own bound) fails at once;
    // it is not held until the application quits.
    void aPictureQtCannotInflateFails()
    {
        StandInResponse answer;
        answer.Headers.Append("Content-Type", "image/png");
        answer.Headers.Append("Content-Encoding", "gzip");
        answer.Body = Testing::GzipOfZeros(qint64(1024) * 1024 * 1024);
        m_server->Route("GET", "/pictures/plate.png", [answer](const RecordedRequest &) { return answer; });

        QCOMPARE(Show(), imageError);
    }

    // Qt keeps six connections to a host at most: pictures whose host falls silent end as their
    // placeholder, and free their connections for the pictures after them. A picture waiting for
    // one of those connections is not silent: it gets its turn however long the wait.
    void picturesBehindHeldConnectionsGetTheirTurn_data()
    {
        QTest::addColumn<StandInResponse>("ahead");
        QTest::addColumn<QNetworkReply::NetworkError>("aheadEnds");
        // The head, 100 bytes, then nothing.
        QTest::newRow("stalled") << StandInResponse::Text(200, QByteArray(100, 'x'))
                                        .WithHeader("Content-Type", "image/png")
                                        .BrokenBy(StandInResponse::Breakage::WrongContentLength)
                                 << QNetworkReply::OperationCanceledError;
        // Never silent, and longer in coming than the silence allowed.
        QTest::newRow("slow") << StandInResponse::Text(200, QByteArray(60, 'x'))
                                     .WithHeader("Content-Type", "image/png")
                                     .WithHeader("Connection", "close")
                                     .BrokenBy(StandInResponse::Breakage::Trickle)
                              << QNetworkReply::NoError;
    }

    void picturesBehindHeldConnectionsGetTheirTurn()
    {
        QFETCH(StandInResponse, ahead);
        QFETCH(QNetworkReply::NetworkError, aheadEnds);
        qputenv("ORZOLA_REQUEST_TIMEOUT_MS", "1500");
        const auto restore = qScopeGuard([] { qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS"); });
        m_server->Route(
            "GET", "/pictures/held", [ahead](const RecordedRequest &) { return ahead; },
            StandInServer::PathMatch::Prefix);
        Host(freshForADay);
        const std::unique_ptr<QNetworkAccessManager> access(ImageNetworkAccess::Instance().create(nullptr));

        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int i = 0; i < 6; ++i)
            replies.emplace_back(
                access->get(QNetworkRequest(m_server->Url("/pictures/held/" + QByteArray::number(i)))));
        replies.emplace_back(access->get(QNetworkRequest(PictureUrl())));

        QVERIFY(QTest::qWaitFor(
            [&replies] {
                return std::all_of(replies.cbegin(), replies.cend(),
                                   [](const std::unique_ptr<QNetworkReply> &reply) { return reply->isFinished(); });
            },
            30000));
        for (std::size_t i = 0; i + 1 < replies.size(); ++i)
            QCOMPARE(replies[i]->error(), aheadEnds);
        QCOMPARE(replies.back()->error(), QNetworkReply::NoError);
        QVERIFY(!replies.back()->readAll().isEmpty());
    }

    // An address asked at no size (an item not laid out yet) is neither fetched nor read.
    void aPictureAskedAtNoSizeIsNotFetched()
    {
        Host("no-store");
        Views::PictureImageProvider provider;
        const std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
            QString::fromLatin1(QUrl::toPercentEncoding(PictureUrl().toString())), QSize()));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);

        QVERIFY(finished.wait(10000));
        QCOMPARE(response->errorString(), QString());
        QCOMPARE(PictureRequests().size(), 0);
    }

    // A filled picture is read once its item has a size, and not again while the item keeps its
    // shape and does not outgrow it; an item that grows is read again with room to grow more.
    void aFilledPictureIsReadOnceWhateverItsItemsSize()
    {
        Host("no-store");
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Orzola.Views\nFilledPicture { cache: false }", QUrl());
        const std::unique_ptr<QObject> created(
            component.createWithInitialProperties({{QStringLiteral("address"), PictureUrl().toString()}}));
        auto *picture = qobject_cast<QQuickItem *>(created.get());
        QVERIFY2(picture, qPrintable(component.errorString()));
        QCOMPARE(picture->property("status").toInt(), 0);

        picture->setSize(QSizeF(300, 200));
        QTRY_COMPARE(picture->property("status").toInt(), imageReady);
        QCOMPARE(PictureRequests().size(), 1);
        QCOMPARE(picture->property("sourceSize").toSize(), QSize(300, 200));
        for (int step = 1; step <= 90; ++step) {
            picture->setSize(QSizeF(300 - step, 200 - step * 2.0 / 3));
            QCOMPARE(picture->property("status").toInt(), imageReady);
        }
        picture->setSize(QSizeF(330, 220));
        QTRY_COMPARE(picture->property("status").toInt(), imageReady);
        for (int step = 1; step <= 80; ++step) {
            picture->setSize(QSizeF(330 + step, 220 + step * 2.0 / 3));
            QCOMPARE(picture->property("status").toInt(), imageReady);
        }
        QCOMPARE(PictureRequests().size(), 2);
    }

    // What the host says of a picture, and what showing it a second time asks of the host.
    void aPictureIsFetchedAgainOnlyWhenTheHostSaysSo_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("requestsForTheSecond");
        QTest::addColumn<bool>("asksWhetherItChanged");
        QTest::addColumn<bool>("gzipped");
        QTest::newRow("fresh for a day: kept") << freshForADay << QByteArray("image/png") << 0 << false << false;
        QTest::newRow("fresh for a day, gzip-encoded: kept")
            << freshForADay << QByteArray("image/png") << 0 << false << true;
        QTest::newRow("expired: confirmed with its tag") << expired << QByteArray("image/png") << 1 << true << false;
        QTest::newRow("expired, gzip-encoded: confirmed with its tag")
            << expired << QByteArray("image/png") << 1 << true << true;
        QTest::newRow("no-store: fetched whole")
            << QByteArray("no-store") << QByteArray("image/png") << 1 << false << false;
        QTest::newRow("not labelled an image: not kept")
            << freshForADay << QByteArray("text/html") << 1 << false << false;
    }

    void aPictureIsFetchedAgainOnlyWhenTheHostSaysSo()
    {
        QFETCH(QByteArray, cacheControl);
        QFETCH(QByteArray, contentType);
        QFETCH(int, requestsForTheSecond);
        QFETCH(bool, asksWhetherItChanged);
        QFETCH(bool, gzipped);
        Host(cacheControl, contentType, {}, gzipped);

        QCOMPARE(Show(), imageReady);
        QCOMPARE(PictureRequests().size(), 1);
        QCOMPARE(Show(), imageReady);
        const QList<RecordedRequest> requests = PictureRequests();
        QCOMPARE(requests.size(), 1 + requestsForTheSecond);
        if (requestsForTheSecond > 0)
            QCOMPARE(requests.last().Header("If-None-Match"), asksWhetherItChanged ? etag : QByteArray());
    }

    // Past its lifetime, but the host did not forbid showing it stale (must-revalidate would).
    void aStalePictureStillShowsWhenTheHostCannotBeReached()
    {
        Host("public", "image/png", "Thu, 01 Jan 2015 00:00:00 GMT");
        QCOMPARE(Show(), imageReady);
        const QUrl gone = PictureUrl();
        m_server.reset();

        QCOMPARE(Show(gone), imageReady);
        // A picture never seen has nothing to fall back on.
        QUrl unseen = gone;
        unseen.setPath(QStringLiteral("/pictures/other.png"));
        QCOMPARE(Show(unseen), imageError);
    }

    // Damage to the stored pictures costs a new fetch, never the picture.
    void aDamagedCacheFolderCostsAFetchOnly_data()
    {
        QTest::addColumn<bool>("fileInPlaceOfTheFolder");
        QTest::newRow("stored entries overwritten with junk") << false;
        QTest::newRow("a file where the folder should be") << true;
    }

    void aDamagedCacheFolderCostsAFetchOnly()
    {
        QFETCH(bool, fileInPlaceOfTheFolder);
        Host(freshForADay);
        QCOMPARE(Show(), imageReady);
        const QString folder = ImageNetworkAccess::CacheFolder();
        if (fileInPlaceOfTheFolder) {
            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            int damaged = 0;
            for (QDirIterator entries(folder, QDir::Files, QDirIterator::Subdirectories); entries.hasNext();
                 ++damaged) {
                QFile entry(entries.next());
                QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
                entry.write("not a cache entry");
            }
            QVERIFY(damaged > 0);
        }
        // A new engine, as a new start of the application makes.
        m_engine = std::make_unique<QQmlEngine>();
        App::ConfigureEngine(*m_engine);

        QCOMPARE(Show(), imageReady);
        QCOMPARE(PictureRequests().size(), 2);
        QCOMPARE(Show(), imageReady);
        QCOMPARE(PictureRequests().size(), fileInPlaceOfTheFolder ? 3 : 2);
    }

private:
    QUrl PictureUrl() const { return m_server->Url("/pictures/plate.png"); }

    // The host of one picture, answering a request that holds its tag with 304.
    void Host(const QByteArray &cacheControl, const QByteArray &contentType = "image/png",
              const QByteArray &expires = {}, bool gzipped = false)
    {
        m_server->Route("GET", "/pictures/plate.png", [=](const RecordedRequest &request) {
            StandInResponse answer;
            if (request.Header("If-None-Match") == etag) {
                answer.Status = 304;
            } else {
                answer.Body = Png();
                answer.Headers.Append("Content-Type", contentType);
                if (gzipped)
                    answer = answer.Gzipped();
            }
            answer.Headers.Append("Cache-Control", cacheControl);
            answer.Headers.Append("ETag", etag);
            if (!expires.isEmpty())
                answer.Headers.Append("Expires", expires);
            return answer;
        });
    }

    QList<RecordedRequest> PictureRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_server->Requests()) {
            if (request.Path().startsWith("/pictures/"))
                found.append(request);
        }
        return found;
    }

    // A new image item of the engine loading the address; the engine's own memory of decoded
    // pictures is left out, so every showing goes to the network access.
    std::unique_ptr<QObject> Tile(const QUrl &url)
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nImage { cache: false; asynchronous: true }", QUrl());
        return std::unique_ptr<QObject>(component.createWithInitialProperties({{QStringLiteral("source"), url}}));
    }

    // The status a new image item reaches for the address.
    int Show(const QUrl &url = {})
    {
        const std::unique_ptr<QObject> image = Tile(url.isEmpty() ? PictureUrl() : url);
        if (!image)
            return -1;
        const auto status = [&image] { return image->property("status").toInt(); };
        if (!QTest::qWaitFor([&] { return status() == imageReady || status() == imageError; }, 10000))
            return -1;
        return status();
    }

    Testing::TemporaryHome m_home;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QQmlEngine> m_engine;
};

QTEST_MAIN(ImageNetworkAccessTest)

#include "ImageNetworkAccessTest.moc"
