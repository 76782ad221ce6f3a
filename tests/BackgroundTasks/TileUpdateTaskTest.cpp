#include "BackgroundTasks/TileUpdateTask.h"

#include "Platform/LocalFiles.h"
#include "Platform/LocalSettings.h"
#include "Platform/TileUpdater.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/HomeFeed/SignedInHome.h"
#include "Services/Platform/PlatformService.h"
#include "Settings/AppSettings.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/RecordingAnalyticsService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace Orzola;
using Orzola::BackgroundTasks::TileUpdateTask;
using Orzola::Platform::BackgroundTaskInstance;
using Orzola::Testing::SignedInHome;
using Orzola::Testing::StandInResponse;

namespace {

const QByteArray feedPath = "/mapi/v6/homefeed";
// Compared byte for byte where a run must leave the tile alone; the task's own tiles carry recipe
// text, which this one lacks.
const QByteArray earlierTile = "<tile><visual version='2'><binding template='earlier'/></visual></tile>";

class OfflinePlatformService : public PlatformService
{
public:
    bool IsInternetAvailable() const override { return false; }
};

// Builds a feed of one recipe. QJsonDocument does the escaping, so a quote or line break in the
// name reaches the task intact.
QByteArray GlanceOf(const QString &name, const QString &image)
{
    QJsonObject content{{QStringLiteral("id"), QStringLiteral("Tart-1")},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("zofs"), QJsonObject{{QStringLiteral("count"), 0},
                                                             {QStringLiteral("this-user"), QStringLiteral("none")}}}};
    // An empty address leaves the images key out altogether, rather than sending an empty list;
    // the "recipe without an image" row relies on this.
    if (!image.isEmpty())
        content.insert(QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("resizableImageUrl"), image}}});
    const QJsonObject entry{{QStringLiteral("content"), content}};
    return QJsonDocument(QJsonObject{{QStringLiteral("feed"), QJsonArray{entry}}}).toJson();
}

QString TilePath()
{
    return Platform::TileUpdater::CreateTileUpdaterForApplication().DocumentPath();
}

// A missing file and an empty one both give an empty array, so the test for a cleared tile asks
// QFile::exists() instead.
QByteArray StoredTile()
{
    QFile file(TilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every text element and image of the stored tile, when it is well-formed.
std::optional<std::pair<QStringList, QStringList>> TileContent()
{
    const QByteArray document = StoredTile();
    QXmlStreamReader reader(document);
    QStringList texts;
    QStringList images;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("image"))
            images.append(reader.attributes().value(QStringLiteral("src")).toString());
        else if (reader.name() == QLatin1String("text"))
            texts.append(reader.readElementText());
    }
    // atEnd() also turns true on an error, so the loop ends early on malformed XML and the texts
    // gathered up to then are thrown away here.
    if (reader.hasError() || document.isEmpty())
        return std::nullopt;
    return std::pair{texts, images};
}

} // namespace

class TileUpdateTaskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        HomeFeedJsonParser::SetAnalyticsServiceFactory([] { return std::make_shared<RecordingAnalyticsService>(); });
        // The install ping of a first run goes nowhere.
        qputenv("ORZOLA_DEEP_LINK_SERVICE_URL", "http://127.0.0.1:9/");
    }

    void init()
    {
        m_home = std::make_unique<SignedInHome>();
        QVERIFY(m_home->IsValid());
        // With "homefeed" added this gives the path routed in the tests, /mapi/v6/homefeed.
        // cleanup() unsets the variable, so it is set again for each test.
        qputenv("ORZOLA_SERVER_API_BASE_URL", m_server.BaseUrl().toUtf8() + "mapi/v6/");
        AppSettings::SetRecipesWithImages(true);
        // The server outlives the single test; without this, requests of an earlier test would
        // count in the checks for exactly one.
        m_server.ClearRequests();
        QVERIFY(Platform::LocalFiles::WriteAtomically(TilePath(), earlierTile));
    }

    void cleanup()
    {
        // Dropped here and not left to the next init(): make_unique would build the new home
        // before the assignment destroys the old one, and the two would overlap.
        m_home.reset();
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    void tileShowsTheGlanceRecipe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("image");

        QTest::newRow("plain") << "Lemon Tart"
                               << "https://images.invalid/tart";
        // Covers the five characters XML reserves, in element text (the name) and in an attribute
        // value (the address).
        QTest::newRow("markup in the name and address") << "Mac & <Cheese> \"quoted\" 'too'"
                                                        << "https://images.invalid/a?b=1&c='2'";
        // A line break survives in element text, while an XML reader turns it into a space in an
        // attribute value.
        QTest::newRow("line break in the name") << "Two\nlines"
                                                << "https://images.invalid/x";
    }

    void tileShowsTheGlanceRecipe()
    {
        QFETCH(QString, name);
        QFETCH(QString, image);
        m_server.Route("GET", feedPath, StandInResponse::Json(GlanceOf(name, image)));

        RunTask(std::make_shared<PlatformService>());

        QCOMPARE(m_server.Requests().size(), 1);
        QVERIFY(m_server.Requests().first().Target.contains("homefeedType=glance"));
        const auto content = TileContent();
        QVERIFY2(content, StoredTile().constData());
        // The name and the image must each appear three times: "Lemon Tart" gives three equal
        // texts. Comparing whole lists also catches a fourth text or a stray image.
        QCOMPARE(content->first, QStringList(3, name));
        QCOMPARE(content->second, QStringList(3, image));
        // Each run is a start of its own.
        QVERIFY(Platform::LocalSettings::Default().Get<QUuid>(QStringLiteral("SessionGuid")));
    }

    void tileIsClearedWithoutARecipe_data()
    {
        QTest::addColumn<QByteArray>("answer");

        QTest::newRow("empty feed") << QByteArray("{\"feed\": []}");
        QTest::newRow("no feed") << QByteArray("{}");
        QTest::newRow("recipe without an image") << GlanceOf(QStringLiteral("Pea Soup"), QString());
    }

    void tileIsClearedWithoutARecipe()
    {
        QFETCH(QByteArray, answer);
        m_server.Route("GET", feedPath, StandInResponse::Json(answer));

        RunTask(std::make_shared<PlatformService>());

        QCOMPARE(m_server.Requests().size(), 1);
        QVERIFY(!QFile::exists(TilePath()));
    }

    void failuresLeaveTheTileAsItIs_data()
    {
        QTest::addColumn<StandInResponse>("answer");

        // Unlike the empty feeds above, these answers say nothing about whether there is a recipe,
        // so the tile must not be cleared. The cut-off "{\"feed\": [" is a failure, whereas the
        // complete "{}" is an answer without a recipe.
        QTest::newRow("server error") << StandInResponse::Text(500, "oops");
        QTest::newRow("not JSON") << StandInResponse::Json("{\"feed\": [");
        QTest::newRow("unauthorized") << StandInResponse::Text(401, "");
    }

    void failuresLeaveTheTileAsItIs()
    {
        QFETCH(StandInResponse, answer);
        m_server.Route("GET", feedPath, answer);

        RunTask(std::make_shared<PlatformService>());

        QVERIFY(!m_server.Requests().isEmpty());
        QCOMPARE(StoredTile(), earlierTile);
    }

    void offlineNothingIsAsked()
    {
        // The server would answer with a good recipe, so an unchanged tile shows that the task did
        // not ask.
        m_server.Route("GET", feedPath,
                       StandInResponse::Json(GlanceOf(QStringLiteral("Tart"), QStringLiteral("https://i.invalid/t"))));

        RunTask(std::make_shared<OfflinePlatformService>());

        QVERIFY(m_server.Requests().isEmpty());
        QCOMPARE(StoredTile(), earlierTile);
        QVERIFY(!Platform::LocalSettings::Default().Get<QUuid>(QStringLiteral("SessionGuid")));
    }

    void missingDatabaseEndsTheRunCleanly()
    {
        m_server.Route("GET", feedPath,
                       StandInResponse::Json(GlanceOf(QStringLiteral("Tart"), QStringLiteral("https://i.invalid/t"))));
        Orzola::Testing::Await(Db::DeleteDbAsync());

        RunTask(std::make_shared<PlatformService>());

        QCOMPARE(StoredTile(), earlierTile);
    }

private:
    // Waits for the run to finish before returning, so the callers can check at once, and the task
    // and its instance outlive the coroutine that uses them.
    void RunTask(std::shared_ptr<PlatformService> platformService)
    {
        TileUpdateTask task([platformService] { return platformService; });
        BackgroundTaskInstance instance;
        Orzola::Testing::Await(task.Run(instance));
    }

    Testing::StandInServer m_server;
    std::unique_ptr<SignedInHome> m_home;
};

QTEST_GUILESS_MAIN(TileUpdateTaskTest)
#include "TileUpdateTaskTest.moc"
