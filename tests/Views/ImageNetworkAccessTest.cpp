#include "Views/Helpers/ImageNetworkAccess.h"
#include "App/App.h"
#include "support/TemporaryHome.h"

#include "standin/StandInServer.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace Orzola;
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

} // namespace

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

    // What the host says of a picture, and what showing it a second time asks of the host.
    void aPictureIsFetchedAgainOnlyWhenTheHostSaysSo_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("requestsForTheSecond");
        QTest::addColumn<bool>("asksWhetherItChanged");
        QTest::newRow("fresh for a day: kept") << freshForADay << QByteArray("image/png") << 0 << false;
        QTest::newRow("expired: confirmed with its tag") << expired << QByteArray("image/png") << 1 << true;
        QTest::newRow("no-store: fetched whole") << QByteArray("no-store") << QByteArray("image/png") << 1 << false;
        QTest::newRow("not labelled an image: not kept") << freshForADay << QByteArray("text/html") << 1 << false;
    }

    void aPictureIsFetchedAgainOnlyWhenTheHostSaysSo()
    {
        QFETCH(QByteArray, cacheControl);
        QFETCH(QByteArray, contentType);
        QFETCH(int, requestsForTheSecond);
        QFETCH(bool, asksWhetherItChanged);
        Host(cacheControl, contentType);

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
              const QByteArray &expires = {})
    {
        m_server->Route("GET", "/pictures/plate.png", [=](const RecordedRequest &request) {
            StandInResponse answer;
            if (request.Header("If-None-Match") == etag) {
                answer.Status = 304;
            } else {
                answer.Body = Png();
                answer.Headers.Append("Content-Type", contentType);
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

    // The status a new image item of the engine reaches for the address; the engine's own
    // memory of decoded pictures is left out, so every showing goes to the network access.
    int Show(const QUrl &url = {})
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nImage { cache: false; asynchronous: true }", QUrl());
        std::unique_ptr<QObject> image(
            component.createWithInitialProperties({{QStringLiteral("source"), url.isEmpty() ? PictureUrl() : url}}));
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
