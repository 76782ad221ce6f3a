#include "Services/HomeFeed/GlanceService.h"
#include "Services/HomeFeed/HomeFeedService.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/HomeFeed/SignedInHome.h"
#include "Settings/AppSettings.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/Fixtures.h"
#include "support/RecordingAnalyticsService.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::SignedInHome;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

// The tests steer the services through these environment variables: the first gives the server
// address, the second a recipe source to leave out.
constexpr char baseVariable[] = "ORZOLA_SERVER_API_BASE_URL";
constexpr char excludedVariable[] = "ORZOLA_EXCLUDED_RECIPE_SOURCE";
const QByteArray feedPath = "/mapi/v6/homefeed";

// Lets one data table drive both services; the test picks the call from this value.
enum class Feed { Page, Glance };

StandInResponse Fixture(const char *name)
{
    return StandInResponse::File(Testing::FixturePath(QStringLiteral("feed/") + QLatin1StringView(name)));
}

// Keeps the order of the recipes, so comparing the result also checks their order.
QStringList ServerIds(const QList<Recipe> &recipes)
{
    QStringList ids;
    for (const Recipe &recipe : recipes)
        ids.append(recipe.ServerId);
    return ids;
}

} // namespace

class FeedServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(), which needs the started server for its base URL.
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        // The feed's own warnings are the parser's concern; here they only keep the log quiet.
        HomeFeedJsonParser::SetAnalyticsServiceFactory([] { return std::make_shared<RecordingAnalyticsService>(); });
    }

    void init()
    {
        // The pattern matches a warning with at least one character, so an unexpected one fails
        // the test. Qt Test drops such patterns after each test function, which is why this is set
        // here and not in initTestCase().
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        m_home = std::make_unique<SignedInHome>();
        QVERIFY(m_home->IsValid());
        // With the "homefeed" that the services append, this gives the path in feedPath.
        qputenv(baseVariable, m_server.BaseUrl().toUtf8() + "mapi/v6/");
        // A value inherited from the calling environment would add an excludedSource to the query
        // and break the exact comparisons.
        qunsetenv(excludedVariable);
        AppSettings::SetRecipesWithImages(true);
        // The server is shared by the tests; without this, the checks for exactly one request
        // would count earlier ones too.
        m_server.ClearRequests();
        // The default answer. A test that needs another routes the same path again, and the next
        // init() restores this one.
        m_server.Route("GET", feedPath, Fixture("glance.json"));
    }

    void cleanup()
    {
        m_home.reset();
        qunsetenv(baseVariable);
        qunsetenv(excludedVariable);
    }

    void feedPageAddressCarriesStartLimitExcludedSourceAndPictures_data()
    {
        QTest::addColumn<QByteArray>("excludedSource");
        QTest::addColumn<bool>("withImages");
        QTest::addColumn<QByteArray>("query");

        // The title is escaped as HTML first and percent-encoded afterwards: "Tarts & Co" becomes
        // "Tarts &amp; Co", then "Tarts%20%26amp%3B%20Co".
        QTest::newRow("one excluded title, pictures required")
            << QByteArray("Tarts & Co") << true
            << QByteArray("start=40&limit=20&allowedContent[]=single_recipe&excludedSource[]=Tarts%20%26amp%3B%20Co"
                          "&requirePictures=1");
        // The null array means that the variable stays unset, unlike the blank title in the next
        // row, which is set but must have the same effect on the query.
        QTest::newRow("no excluded title, pictures not required")
            << QByteArray() << false
            << QByteArray("start=40&limit=20&allowedContent[]=single_recipe&requirePictures=0");
        QTest::newRow("blank title excludes nothing")
            << QByteArray("  ") << true
            << QByteArray("start=40&limit=20&allowedContent[]=single_recipe&requirePictures=1");
    }

    void feedPageAddressCarriesStartLimitExcludedSourceAndPictures()
    {
        QFETCH(QByteArray, excludedSource);
        QFETCH(bool, withImages);
        QFETCH(QByteArray, query);
        if (!excludedSource.isNull())
            qputenv(excludedVariable, excludedSource);
        AppSettings::SetRecipesWithImages(withImages);

        // 40 and 20 reappear in the query as start and limit. The image size 360 does not; it
        // shows up only on the returned recipes.
        Await(HomeFeedService(m_home->SignIn(std::nullopt), m_platform).GetHomeFeedAsync(40, 20, 360));

        // Also guards the next line, since first() must not be called on an empty list.
        QCOMPARE(m_server.Requests().size(), 1);
        QCOMPARE(m_server.Requests().first().Target, feedPath + '?' + query);
    }

    void feedDropsRecipesWithoutImagesOnlyWhenPicturesAreRequired_data()
    {
        QTest::addColumn<bool>("withImages");
        QTest::addColumn<QStringList>("recipes");

        // The fixture starts with Pea-Soup-2, which has no image. Requiring pictures removes it
        // and leaves the order of the other two unchanged.
        QTest::newRow("pictures required")
            << true << QStringList{QStringLiteral("Lemon-Tart-1"), QStringLiteral("Fig-Jam-3")};
        QTest::newRow("pictures not required")
            << false
            << QStringList{QStringLiteral("Pea-Soup-2"), QStringLiteral("Lemon-Tart-1"), QStringLiteral("Fig-Jam-3")};
    }

    void feedDropsRecipesWithoutImagesOnlyWhenPicturesAreRequired()
    {
        QFETCH(bool, withImages);
        QFETCH(QStringList, recipes);
        AppSettings::SetRecipesWithImages(withImages);

        const QList<Recipe> page =
            Await(HomeFeedService(m_home->SignIn(std::nullopt), m_platform).GetHomeFeedAsync(0, 10, 360));

        QCOMPARE(ServerIds(page), recipes);
        // The requested size is set on each returned recipe, including the one without an image
        // when pictures are not required.
        for (const Recipe &recipe : page)
            QCOMPARE(recipe.ImageSize, 360);
    }

    void glanceTakesTheFirstRecipeWithAnImage_data()
    {
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("withImages");
        QTest::addColumn<QString>("recipe");

        QTest::newRow("first has no image") << Fixture("glance.json") << true << QStringLiteral("Lemon-Tart-1");
        // The setting makes no difference to the glance: Pea-Soup-2 is skipped here too, although
        // the feed page would keep it.
        QTest::newRow("first has no image, pictures not required")
            << Fixture("glance.json") << false << QStringLiteral("Lemon-Tart-1");
        // An empty QString in the last column stands for no recipe. Finding none is a normal
        // result and not an exception, also for an empty or absent feed.
        QTest::newRow("no recipe with an image, pictures not required")
            << Fixture("no-images.json") << false << QString();
        QTest::newRow("empty feed") << StandInResponse::Json("{\"feed\": []}") << true << QString();
        QTest::newRow("no feed") << StandInResponse::Json("{}") << true << QString();
    }

    void glanceTakesTheFirstRecipeWithAnImage()
    {
        QFETCH(StandInResponse, answer);
        QFETCH(bool, withImages);
        QFETCH(QString, recipe);
        AppSettings::SetRecipesWithImages(withImages);
        m_server.Route("GET", feedPath, answer);

        const std::optional<Recipe> glance =
            Await(GlanceService(m_home->SignIn(std::nullopt), m_platform).GetRecipeAsync(310));

        QCOMPARE(glance ? glance->ServerId : QString(), recipe);
        if (glance)
            QCOMPARE(glance->ImageSize, 310);
        // One request is the limit even if the answer holds no suitable recipe; the service does
        // not ask again for more.
        QCOMPARE(m_server.Requests().size(), 1);
        // The query asks for one entry, yet the service still searches whatever the answer
        // contains, as the fixture with several recipes shows.
        QCOMPARE(m_server.Requests().first().Target,
                 feedPath + "?offset=0&limit=1&homefeedType=glance&ads=false&fetchUserCollections=false");
    }

    void requestsCarryAuthenticationOnlyForASignedInUser_data()
    {
        QTest::addColumn<Feed>("feed");
        QTest::addColumn<bool>("signedIn");

        QTest::newRow("feed page, signed in") << Feed::Page << true;
        QTest::newRow("feed page, nobody") << Feed::Page << false;
        QTest::newRow("glance, signed in") << Feed::Glance << true;
        QTest::newRow("glance, nobody") << Feed::Glance << false;
    }

    void requestsCarryAuthenticationOnlyForASignedInUser()
    {
        QFETCH(Feed, feed);
        QFETCH(bool, signedIn);
        // Passing nullopt signs nobody in. The returned object is what the services take the user
        // from, so it is made before either of them.
        const auto authentication = m_home->SignIn(
            signedIn ? std::optional(SignedInHome::Cook(QStringLiteral("cook42"), QStringLiteral("tok-feed")))
                     : std::nullopt);

        if (feed == Feed::Page)
            Await(HomeFeedService(authentication, m_platform).GetHomeFeedAsync(0, 10, 360));
        else
            Await(GlanceService(authentication, m_platform).GetRecipeAsync(310));

        QCOMPARE(m_server.Requests().size(), 1);
        const auto &headers = m_server.Requests().first().Headers;
        // For nobody the header has to be absent, not merely empty: Value() must give nullopt.
        QCOMPARE(headers.Value("X-Orzola-Auth-Token"), signedIn ? std::optional<QByteArray>("tok-feed") : std::nullopt);
        QCOMPARE(headers.Value("x-orzola-tracking-username"),
                 signedIn ? std::optional<QByteArray>("cook42") : std::nullopt);
    }

    // A failing status gives ServerException, whatever the body is. Status 200 with a body that
    // cannot be read gives JsonException. The last column says which of the two is expected.
    void unusableAnswersFailWithTheirTexts_data()
    {
        QTest::addColumn<Feed>("feed");
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("serverFailure");

        QTest::newRow("feed page, status 500") << Feed::Page << StandInResponse::Text(500, "down") << true;
        QTest::newRow("glance, status 404") << Feed::Glance << StandInResponse::Text(404) << true;
        QTest::newRow("feed page, not JSON") << Feed::Page << StandInResponse::Text(200, "<html>") << false;
        QTest::newRow("glance, entry not an object")
            << Feed::Glance << StandInResponse::Json("{\"feed\": [3]}") << false;
    }

    void unusableAnswersFailWithTheirTexts()
    {
        QFETCH(Feed, feed);
        QFETCH(StandInResponse, answer);
        QFETCH(bool, serverFailure);
        m_server.Route("GET", feedPath, answer);
        const auto authentication = m_home->SignIn(std::nullopt);

        // An error reaches the test as an exception out of Await(). Each handler first checks that
        // its type is the one the row expects, so a mix-up of the two fails.
        try {
            if (feed == Feed::Page)
                Await(HomeFeedService(authentication, m_platform).GetHomeFeedAsync(0, 10, 360));
            else
                Await(GlanceService(authentication, m_platform).GetRecipeAsync(310));
            QFAIL("the answer was accepted");
        } catch (const ServerException &e) {
            QVERIFY(serverFailure);
            QCOMPARE(e.Message(), ServerException::RetrieveMessage);
            QVERIFY(e.InnerException());
        } catch (const JsonException &e) {
            QVERIFY(!serverFailure);
            QCOMPARE(e.Message(), JsonException::ParseMessage);
        }
    }

private:
    // Started once and used by all tests, while its routes and recorded requests are renewed in
    // init().
    StandInServer m_server;
    // Made anew by init() and dropped by cleanup(), so a sign-in does not carry over to the next
    // row.
    std::unique_ptr<SignedInHome> m_home;
    std::shared_ptr<FixedPlatformService> m_platform = std::make_shared<FixedPlatformService>();
};

QTEST_GUILESS_MAIN(FeedServicesTest)
#include "FeedServicesTest.moc"
