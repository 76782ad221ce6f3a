/*
 * Runs SearchService against a local HTTP server and compares the exact query bytes it sends, the
 * recipes and suggestions it returns, and the exceptions it raises. The usual path is a user row
 * put in the database, a call awaited on the service, and then a look at the requests the server
 * recorded. Other tests read or write the saved filter file directly and build the service a
 * second time to see what survives. The server lives for the whole run, while home folder,
 * database, aggregator and sign-in are rebuilt for each test. The service is created on first use,
 * so a test must prepare whatever the service should find before it asks for it.
 */
#include "Services/Search/SearchService.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Messages/DietaryPreferencesUpdatedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Platform/NetworkAccess.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Json/AnswerReading.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "Services/Server/HttpRequestException.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/Fixtures.h"
#include "support/RecordingAnalyticsService.h"
#include "support/SmallDisk.h"
#include "support/SwitchableSignIn.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::Testing::SwitchableSignIn;
using Orzola::Testing::TemporaryHome;

namespace {

// Both paths must agree with the base URL that initTestCase() puts in the environment, which ends
// in "mapi/v6/"; otherwise the routes would not match what the service requests.
constexpr char recipesPath[] = "/mapi/v6/recipes.mobile";
constexpr char suggestPath[] = "/mapi/v6/suggest";
constexpr char excludedSource[] = "Kitchen & Co";
// Sent while the diet preference switch is off. With the switch on these three are absent, and the
// signed-in user's own diets, allergies and disliked ingredients take their place at the front of
// the query.
const QByteArray noPreferences = "&userPreferences.foodfinder-apply-dietary-restrictions=no"
                                 "&userPreferences.foodfinder-apply-allergy-restrictions=no"
                                 "&userPreferences.foodfinder-exclude-disliked-ingredients=no";
// The source name is escaped twice: first the ampersand for HTML, giving "Kitchen &amp; Co", then
// the whole for the URL, so "&amp;" arrives as "%26amp%3B" and each blank as "%20".
const QByteArray excludedSourceParameter = "&excludedSource[]=Kitchen%20%26amp%3B%20Co";
// Fits calls that ask for 15 recipes from position 0 while pictures are required. Tests that page
// further or change the pictures setting spell out their own ending.
const QByteArray pageEnd = "&start=0&maxResult=15&requirePictures=1";

using Setter = std::function<void(ISearchService &, double)>;

// Lets a data row name a setter as text, such as "prep=4". QHash::value() gives an empty function
// for a name that is not listed here, and calling that throws std::bad_function_call, so a new row
// may need a new entry.
const QHash<QString, Setter> setters{
    {QStringLiteral("prep"), &ISearchService::SetPrepTimeValue},
    {QStringLiteral("calories"), &ISearchService::SetCaloriesValue},
    {QStringLiteral("carbs"), &ISearchService::SetCarbsValue},
    {QStringLiteral("fat"), &ISearchService::SetFatValue},
    {QStringLiteral("cholesterol"), &ISearchService::SetCholesterolValue},
    {QStringLiteral("salty"), &ISearchService::SetSaltyValue},
    {QStringLiteral("savory"), &ISearchService::SetSavoryValue},
    {QStringLiteral("sour"), &ISearchService::SetSourValue},
    {QStringLiteral("bitter"), &ISearchService::SetBitterValue},
    {QStringLiteral("sweet"), &ISearchService::SetSweetValue},
    {QStringLiteral("spicy"), &ISearchService::SetSpicyValue},
};

// Email and token are derived from the username, so two users made here differ in both. Diets and
// allergies are comma-separated ids and the disliked ingredients comma-separated names, stored as
// given, damaged pieces included.
User UserWith(const QString &username, const QString &diets, const QString &allergies, const QString &disliked)
{
    User user;
    user.Username = username;
    user.Email = username + QStringLiteral("@example.org");
    user.Token = QStringLiteral("token-of-") + username;
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Diets = diets;
    user.Allergies = allergies;
    user.DislikedIngredients = disliked;
    return user;
}

Filter CuisineFilter(const QString &id, const QString &name)
{
    Filter filter;
    filter.Id = id;
    filter.Name = name;
    // The caret belongs to the value and reaches the server as "%5E": id "cuisine-thai" is sent as
    // "cuisine%5Ecuisine-thai".
    filter.SearchValue = QStringLiteral("cuisine^") + id;
    filter.Type = QStringLiteral("cuisine");
    return filter;
}

// Keeps the order of the filters, because the tests check the order as well as the content.
QStringList Ids(const QList<Filter> &filters)
{
    QStringList ids;
    for (const Filter &filter : filters)
        ids.append(filter.Id);
    return ids;
}

QString SavedFiltersPath()
{
    // Looked up at each call instead of being kept in a constant, since init() makes a new home
    // for each test.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u'/' +
           Constants::SEARCH_FILTER_FILE;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file does not create its folders, so they come first. A QVERIFY that fails in here
    // marks the test as failed but returns from this helper alone; the calling test carries on.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes may still be buffered here; the file's destructor flushes and closes it on return,
    // before the caller builds a service that reads it.
    file.write(bytes);
}

/// The query bytes after the search term's "q=" value.
QByteArray AfterTerm(const RecordedRequest &request, const QByteArray &term)
{
    // The term must be given already percent-encoded. With term "tart", the query
    // "adsSearch=0&q=tart&start=0" yields "&start=0".
    const QByteArray head = QByteArray("adsSearch=0&q=") + term;
    const QByteArray query = request.RawQuery();
    // A query with another head is returned whole behind a marker, so the failing comparison
    // prints what was really sent.
    return query.startsWith(head) ? query.mid(head.size()) : QByteArray("unexpected query: ") + query;
}

} // namespace

// Qt Test runs initTestCase() once, then init(), the test and cleanup() for each test and each of
// its data rows. A slot whose name ends in _data supplies the rows for the slot of the same name.
// Since the server outlives the single test, its routes and recorded requests have to be put back
// in init().
class SearchServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The server has to be running before its base URL is put into the environment, and the
        // environment has to be complete before the first service is built.
        QVERIFY(m_server.Start());
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        qputenv("ORZOLA_EXCLUDED_RECIPE_SOURCE", excludedSource);
        // Tokens go to a key file of the test's home, never to a keyring.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orzola-test-bus");
        // The factory is static and so stays in force for the whole run. Each call hands out a
        // fresh recorder.
        RecipeJsonParser::SetAnalyticsServiceFactory([] { return std::make_shared<RecordingAnalyticsService>(); });
    }

    void init()
    {
        // Set again before each test, because several tests replace a route with a failure or a
        // delayed answer that must not reach the next one.
        m_server.Route("GET", recipesPath, StandInResponse::Json(Orzola::Testing::Fixture("search/page.json")));
        m_server.Route("GET", suggestPath, StandInResponse::Json(Orzola::Testing::Fixture("search/suggestions.json")));
        m_home = std::make_unique<TemporaryHome>();
        QVERIFY(m_home->IsValid());
        // The order matters: the folder must exist and be known to Db before the database is
        // created in it, and the repository is needed by the sign-in below.
        Db::SetFolder(m_home->FilePath(QStringLiteral("db")));
        Await(Db::CreateDbAsync());
        m_repository = std::make_shared<Repository>();
        m_platform = std::make_shared<FixedPlatformService>();
        m_aggregator = std::make_unique<Mvvm::EventAggregator>();
        m_signIn = std::make_shared<SwitchableSignIn>();
        // Starts with nobody signed in. It uses the database, repository, platform, aggregator and
        // sign-in switch, so it has to follow them all.
        SignInAnew();
        // Cleared last, so that a test can count its own requests from zero.
        m_server.ClearRequests();
    }

    void cleanup()
    {
        // The service goes first: it holds a plain pointer to the aggregator, which the next
        // init() replaces. The database is then deleted while the home folder that contains it
        // still exists.
        m_service.reset();
        Await(Db::DeleteDbAsync());
        m_home.reset();
    }

    void defaultFiltersSendThePreferenceSwitchesAndTheExcludedSourceOnly()
    {
        SearchService &service = Service();
        // The switch is on by default, so it must be turned off to get the three "no" parameters.
        service.SetUseDietPref(false);

        const SearchResult result = Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));

        QCOMPARE(m_server.Requests().size(), 1);
        // Nutrition, time and taste values still at their defaults add nothing to the query. The
        // image size, 300, is not sent either; it affects the recipes that are returned.
        QCOMPARE(m_server.Requests().first().Target,
                 QByteArray(recipesPath) + "?adsSearch=0&q=tart" + noPreferences + excludedSourceParameter + pageEnd);
        QCOMPARE(result.TotalMatchCount, 57);
    }

    // Each row gives the settings as "name=value" and the parameters expected between the excluded
    // source and the page bounds.
    void filterValuesBecomeTheirParameters_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QByteArray>("parameters");

        // The limit is set in milligrams and sent in grams: 30 / 1000 = 0.03. The other nutrition
        // limits go out unchanged.
        QTest::newRow("cholesterol 30 mg as grams")
            << QStringList{QStringLiteral("cholesterol=30")} << QByteArray("&nutrition.CHOLE.max=0.03");
        QTest::newRow("calories 800") << QStringList{QStringLiteral("calories=800")}
                                      << QByteArray("&nutrition.ENERC_KCAL.max=800");
        QTest::newRow("carbs 50.5") << QStringList{QStringLiteral("carbs=50.5")}
                                    << QByteArray("&nutrition.CHOCDF.max=50.5");
        QTest::newRow("fat 10") << QStringList{QStringLiteral("fat=10")} << QByteArray("&nutrition.FASAT.max=10");
        // The preparation time is a step on an uneven scale, not a number of minutes: step 0 is
        // 300 s (5 minutes), step 1 is 600 s, step 6 is 2700 s (45 minutes) and step 12 is 43200 s
        // (12 hours).
        QTest::newRow("prep step 0") << QStringList{QStringLiteral("prep=0")}
                                     << QByteArray("&maxTotalTimeInSeconds=300");
        // The fraction is dropped, so 6.7 counts as step 6; rounding would have picked step 7.
        QTest::newRow("prep step 6.7 truncated")
            << QStringList{QStringLiteral("prep=6.7")} << QByteArray("&maxTotalTimeInSeconds=2700");
        QTest::newRow("prep step 12") << QStringList{QStringLiteral("prep=12")}
                                      << QByteArray("&maxTotalTimeInSeconds=43200");
        // A step with no entry on the scale still sends the parameter, with an empty value. A
        // taste beyond its scale behaves alike, with both bounds empty.
        QTest::newRow("prep step beyond the scale")
            << QStringList{QStringLiteral("prep=20")} << QByteArray("&maxTotalTimeInSeconds=");
        // A taste step selects a range between 0 and 1. Low steps start at 0 and widen (0 ends at
        // 0.16, 1 at 0.4, 2 at 0.66); high steps end at 1 and narrow (4 starts at 0.4, 5 at 0.66,
        // 6 at 0.83).
        QTest::newRow("salty 1") << QStringList{QStringLiteral("salty=1")}
                                 << QByteArray("&flavor.salty.min=0&flavor.salty.max=0.4");
        QTest::newRow("sour 0") << QStringList{QStringLiteral("sour=0")}
                                << QByteArray("&flavor.sour.min=0&flavor.sour.max=0.16");
        QTest::newRow("bitter 2") << QStringList{QStringLiteral("bitter=2")}
                                  << QByteArray("&flavor.bitter.min=0&flavor.bitter.max=0.66");
        QTest::newRow("sweet 4") << QStringList{QStringLiteral("sweet=4")}
                                 << QByteArray("&flavor.sweet.min=0.4&flavor.sweet.max=1");
        // The server's name for a taste can differ from the setter's: savory is sent as "meaty"
        // and spicy as "piquant".
        QTest::newRow("savory 5 as meaty")
            << QStringList{QStringLiteral("savory=5")} << QByteArray("&flavor.meaty.min=0.66&flavor.meaty.max=1");
        QTest::newRow("spicy 6 as piquant")
            << QStringList{QStringLiteral("spicy=6")} << QByteArray("&flavor.piquant.min=0.83&flavor.piquant.max=1");
        QTest::newRow("taste beyond the scale")
            << QStringList{QStringLiteral("salty=7")} << QByteArray("&flavor.salty.min=&flavor.salty.max=");
        // The settings are made in the order spicy, salty, cholesterol, prep, calories, yet sent
        // as time, calories, cholesterol, salty, piquant. Calories 0 is sent as a real limit of 0
        // and not taken for "not set".
        QTest::newRow("fixed order whatever the setting order")
            << QStringList{QStringLiteral("spicy=0"), QStringLiteral("salty=6"), QStringLiteral("cholesterol=102"),
                           QStringLiteral("prep=1"), QStringLiteral("calories=0")}
            << QByteArray("&maxTotalTimeInSeconds=600&nutrition.ENERC_KCAL.max=0&nutrition.CHOLE.max=0.102"
                          "&flavor.salty.min=0.83&flavor.salty.max=1&flavor.piquant.min=0&flavor.piquant.max=0.16");
    }

    void filterValuesBecomeTheirParameters()
    {
        QFETCH(QStringList, settings);
        QFETCH(QByteArray, parameters);
        SearchService &service = Service();
        service.SetUseDietPref(false);
        for (const QString &setting : settings) {
            const QStringList nameAndValue = setting.split(u'=');
            setters.value(nameAndValue.first())(service, nameAndValue.last().toDouble());
        }

        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));

        // Checks position as well as content: the limits must stand directly between the excluded
        // source and the page bounds.
        QCOMPARE(AfterTerm(m_server.Requests().first(), "tart"),
                 noPreferences + excludedSourceParameter + parameters + pageEnd);
    }

    // The second column is the term as UTF-8 with everything but letters, digits and the marks - _
    // . ~ percent-encoded. Without that, "&" would end the value, "#" would cut off the rest of
    // the URL, and "+" could be read as a blank.
    void searchTermArrivesIntactInItsQueryValue_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("sent");

        QTest::newRow("ampersand, hash, caret")
            << QStringLiteral("salt & pepper #1 ^") << QByteArray("salt%20%26%20pepper%20%231%20%5E");
        QTest::newRow("letters beyond ASCII")
            << QStringLiteral("crème brûlée") << QByteArray("cr%C3%A8me%20br%C3%BBl%C3%A9e");
        QTest::newRow("trailing blank kept") << QStringLiteral("tart ") << QByteArray("tart%20");
        QTest::newRow("plus, equals, slash") << QStringLiteral("a+b=c/d") << QByteArray("a%2Bb%3Dc%2Fd");
        QTest::newRow("unreserved marks") << QStringLiteral("a-b_c.d~e") << QByteArray("a-b_c.d~e");
        // Unlike the suggestion calls, which skip the request for an empty term, a search sends
        // "q=" with nothing behind it.
        QTest::newRow("empty term still asks for a page") << QString() << QByteArray();
    }

    void searchTermArrivesIntactInItsQueryValue()
    {
        QFETCH(QString, term);
        QFETCH(QByteArray, sent);
        SearchService &service = Service();
        service.SetUseDietPref(false);

        Await(service.GetRecipesAsync(term, 0, 15, 300));

        QCOMPARE(AfterTerm(m_server.Requests().first(), sent), noPreferences + excludedSourceParameter + pageEnd);
    }

    void allowedFiltersAndPageBoundsFollowTheFilters()
    {
        SearchService &service = Service();
        service.SetUseDietPref(false);
        // Thai is chosen before Italian and must be sent in that order, so the filters go out as
        // they were chosen and are not sorted.
        service.ToggleFilter(CuisineFilter(QStringLiteral("cuisine-thai"), QStringLiteral("Thai")));
        service.ToggleFilter(CuisineFilter(QStringLiteral("cuisine-italian"), QStringLiteral("Italian")));

        Await(service.GetRecipesAsync(QStringLiteral("tart"), 30, 15, 300));

        QCOMPARE(AfterTerm(m_server.Requests().first(), "tart"),
                 noPreferences + excludedSourceParameter +
                     "&allowedAttribute[]=cuisine%5Ecuisine-thai&allowedAttribute[]=cuisine%5Ecuisine-italian" +
                     "&start=30&maxResult=15&requirePictures=1");
    }

    // The ids are looked up in tables that give the server's code and name: diet "2" is sent as
    // "387^Lacto-ovo vegetarian" and allergy "3" as "393^Gluten-Free". Allergies come before
    // diets, and ingredients last.
    void signedInUsersPreferencesFilterTheSearch_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("diets");
        QTest::addColumn<QString>("allergies");
        QTest::addColumn<QString>("disliked");
        QTest::addColumn<QByteArray>("preferences");

        // The empty piece between the two commas is skipped, and ingredient names are sent in
        // lower case: "Garlic,,Pine Nuts" gives "garlic" and "pine nuts".
        QTest::newRow("diet, allergy and disliked ingredients")
            << true << "2"
            << "3"
            << "Garlic,,Pine Nuts"
            << QByteArray("&allowedAllergy[]=393%5EGluten-Free&allowedDiet[]=387%5ELacto-ovo%20vegetarian"
                          "&excludedIngredient[]=garlic&excludedIngredient[]=pine%20nuts");
        // Of "6,x,1,99", "x" is no number and 99 has no table row. The remaining ids follow the
        // table and not the user's text, so 1 (Lacto vegetarian) comes before 6 (Vegan).
        QTest::newRow("rows in table order, unknown ids and damaged pieces left out")
            << true << "6,x,1,99"
            << ""
            << "" << QByteArray("&allowedDiet[]=388%5ELacto%20vegetarian&allowedDiet[]=386%5EVegan");
        // Such a user sends no preference parameters at all, not the three "no" switches, which
        // belong to the switch being off.
        QTest::newRow("nothing chosen") << true << ""
                                        << ""
                                        << "" << QByteArray();
        QTest::newRow("nobody signed in") << false << ""
                                          << ""
                                          << "" << QByteArray();
    }

    void signedInUsersPreferencesFilterTheSearch()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, diets);
        QFETCH(QString, allergies);
        QFETCH(QString, disliked);
        QFETCH(QByteArray, preferences);
        // Without this call the state from init() holds, in which the user table is empty.
        if (signedIn)
            SignInAnew(UserWith(QStringLiteral("cook"), diets, allergies, disliked));
        SearchService &service = Service();
        service.SetUseDietPref(true);

        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));

        const RecordedRequest request = m_server.Requests().first();
        QCOMPARE(AfterTerm(request, "tart"), preferences + excludedSourceParameter + pageEnd);
        QCOMPARE(request.Headers.Contains("X-Orzola-Auth-Token"), signedIn);
        // A signed-in user who chose nothing still has a value here, one with no diets in it; the
        // missing value is kept for nobody being signed in.
        QCOMPARE(service.UserDiets().has_value(), signedIn);
        QCOMPARE(service.DislikedIngredients().has_value(), signedIn);
    }

    void preferenceCachesAreEmptiedByMessagesAndTheSwitch_data()
    {
        QTest::addColumn<QString>("cause");

        QTest::newRow("sign-out") << QStringLiteral("sign-out");
        QTest::newRow("preferences updated") << QStringLiteral("preferences updated");
        QTest::newRow("switch turned off") << QStringLiteral("switch");
    }

    void preferenceCachesAreEmptiedByMessagesAndTheSwitch()
    {
        QFETCH(QString, cause);
        SignInAnew(
            UserWith(QStringLiteral("cook"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Garlic")));
        SearchService &service = Service();
        service.SetUseDietPref(true);
        // The search fills the caches, and the next line proves it. Without that, finding them
        // empty at the end would say nothing about the cause under test.
        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));
        QVERIFY(service.UserDiets() && service.UserAllergies() && service.DislikedIngredients());

        if (cause == QLatin1String("sign-out"))
            Await(m_signIn->LogoutAsync());
        else if (cause == QLatin1String("preferences updated"))
            m_aggregator->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
        else
            service.SetUseDietPref(false);

        QVERIFY(!service.UserDiets());
        QVERIFY(!service.UserAllergies());
        QVERIFY(!service.DislikedIngredients());
    }

    void anotherUsersSignInNeverSeesTheFirstUsersPreferences()
    {
        SignInAnew(
            UserWith(QStringLiteral("first"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Garlic")));
        SearchService &service = Service();
        service.SetUseDietPref(true);
        // Loads the first user's diet, allergy and ingredient into the service, so that a leftover
        // would show in the later queries.
        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));

        Await(m_signIn->LogoutAsync());
        SignInAnew(UserWith(QStringLiteral("second"), QStringLiteral("6"), QString(), QStringLiteral("Olives")));
        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));
        // Replaced without a sign-out, as a sign-in in another part of the application does.
        SignInAnew(UserWith(QStringLiteral("third"), QString(), QString(), QStringLiteral("Leeks")));
        // No sign-out message announces this change, so emptying the caches on sign-out is not
        // enough: the search itself has to notice that the user is another one.
        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));

        QCOMPARE(m_server.Requests().size(), 3);
        // The second user has no allergies, so an allergy parameter or "garlic" here would come
        // from the first user.
        QCOMPARE(AfterTerm(m_server.Requests().at(1), "tart"),
                 "&allowedDiet[]=386%5EVegan&excludedIngredient[]=olives" + excludedSourceParameter + pageEnd);
        QCOMPARE(AfterTerm(m_server.Requests().at(2), "tart"),
                 "&excludedIngredient[]=leeks" + excludedSourceParameter + pageEnd);
    }

    // The diets column is what the user must have after the attempt: the new "6" when the save
    // works, the old "2" when the database refuses it.
    void dietSavedThroughTheUserOperationReachesTheNextSearch_data()
    {
        QTest::addColumn<bool>("databaseRefuses");
        QTest::addColumn<QString>("diets");
        QTest::addColumn<QByteArray>("preferences");
        QTest::newRow("saved") << false << QStringLiteral("6") << QByteArray("&allowedDiet[]=386%5EVegan");
        QTest::newRow("database refuses the row")
            << true << QStringLiteral("2") << QByteArray("&allowedDiet[]=387%5ELacto-ovo%20vegetarian");
    }

    void dietSavedThroughTheUserOperationReachesTheNextSearch()
    {
        QFETCH(bool, databaseRefuses);
        QFETCH(QString, diets);
        QFETCH(QByteArray, preferences);
        SignInAnew(UserWith(QStringLiteral("cook"), QStringLiteral("2"), QString(), QString()));
        SearchService &service = Service();
        service.SetUseDietPref(true);
        // This search puts diet "2" into the caches, so the second search shows whether they were
        // really refreshed.
        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));
        const User current = *Await(m_signIn->GetCurrentUserAsync());
        UserChange changed;
        changed.Diets = QStringLiteral("6");
        changed.IsDietaryPreferencesChanged = true;
        // Set up only now, since the user row had to be written before updates of its table are
        // refused.
        if (databaseRefuses)
            StorageTesting::RefuseUpdatesOf(Db::FullPath(), QStringLiteral("User"));

        bool failed = false;
        try {
            // A save that works must report true. A refused one must end in a StorageException,
            // which is noted and compared with the row's expectation below.
            QVERIFY(Await(m_signIn->ChangeCurrentUserAsync(User::SignInOf(current.Token), changed)));
        } catch (const StorageException &) {
            failed = true;
        }
        // As the preferences screen does after a save.
        m_aggregator->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
        Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));

        QCOMPARE(failed, databaseRefuses);
        QCOMPARE(m_server.Requests().size(), 2);
        QCOMPARE(AfterTerm(m_server.Requests().at(1), "tart"), preferences + excludedSourceParameter + pageEnd);
        // The current user must agree with the database: after a refused save it still has the old
        // diet and no changed mark, so a failed write leaves no trace in memory.
        const User after = *Await(m_signIn->GetCurrentUserAsync());
        QCOMPARE(after.Diets, diets);
        QCOMPARE(after.IsDietaryPreferencesChanged, !databaseRefuses);
    }

    void serviceThatNeverAnswersFailsTheSearchAfterTheTimeOut()
    {
        constexpr int timeoutMs = 400;
        // Set before Service() builds the service. The guard below removes it even when a failing
        // check leaves the test early, so later tests keep the normal time-out.
        qputenv("ORZOLA_REQUEST_TIMEOUT_MS", QByteArray::number(timeoutMs));
        const auto restore = qScopeGuard([] { qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS"); });
        // Ten minutes, far beyond the 400 ms limit, so the answer cannot arrive before the service
        // gives up.
        m_server.Route("GET", recipesPath, StandInResponse::Json("{}").WithDelay(600000));
        SearchService &service = Service();
        service.SetUseDietPref(false);

        QElapsedTimer elapsed;
        elapsed.start();
        std::exception_ptr inner;
        try {
            Await(service.GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));
        } catch (const ServerException &e) {
            inner = e.InnerException();
        }
        const qint64 waited = elapsed.elapsed();

        // Empty when the search succeeded or its exception carried no cause. Both fail here,
        // before the rethrow, which needs a non-null pointer.
        QVERIFY(inner);
        try {
            // Rethrowing is the way to get at the type of a stored exception: the general server
            // failure must wrap an HTTP one that names the time-out.
            std::rethrow_exception(inner);
        } catch (const HttpRequestException &e) {
            QVERIFY(e.IsUnreachable());
            QCOMPARE(e.NetworkError(), QNetworkReply::TimeoutError);
        }
        // The lower bound rules out a connection that failed at once; the upper one, 5400 ms,
        // leaves room for a slow machine.
        QVERIFY2(waited >= timeoutMs && waited < timeoutMs + 5000, QByteArray::number(waited).constData());
        // One request means that the search was not tried again after the time-out.
        QCOMPARE(m_server.Requests().size(), 1);
    }

    void picturesSettingNarrowsTheRecipesAndEverySizeIsTheOneAskedFor_data()
    {
        QTest::addColumn<bool>("withImages");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("pictures");

        QTest::newRow("pictures required")
            << true << QStringList{QStringLiteral("Lemon Tart")} << QByteArray("&requirePictures=1");
        QTest::newRow("pictures optional")
            << false << QStringList{QStringLiteral("Lemon Tart"), QStringLiteral("Plum Tart")}
            << QByteArray("&requirePictures=0");
    }

    void picturesSettingNarrowsTheRecipesAndEverySizeIsTheOneAskedFor()
    {
        QFETCH(bool, withImages);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, pictures);
        // Set before the search, which takes both the query parameter and the choice of recipes
        // from it.
        AppSettings::SetRecipesWithImages(withImages);

        // 360 differs from the 300 used elsewhere, so the check on each recipe's size shows that
        // it follows the argument.
        const SearchResult result = Await(Service().GetRecipesAsync(QStringLiteral("tart"), 0, 15, 360));

        QVERIFY(m_server.Requests().first().Target.endsWith(pictures));
        // The total is the server's count of matches, 57 in both rows, and not the length of the
        // list, which is one or two.
        QCOMPARE(result.TotalMatchCount, 57);
        QStringList received;
        for (const Recipe &recipe : result.Recipes) {
            received.append(recipe.Name);
            QCOMPARE(recipe.ImageSize, 360);
        }
        // The server sends the same page whatever the query says, so with pictures required it is
        // the service that leaves out "Plum Tart" after reading the answer.
        QCOMPARE(received, names);
    }

    void searchFailuresHaveTheirKinds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");

        QTest::newRow("server error") << 500 << QByteArray("{}") << QStringLiteral("server");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << QStringLiteral("json");
        // Well-formed JSON without a list of matches counts as an unreadable answer and not as an
        // empty result.
        QTest::newRow("no matches") << 200 << QByteArray("{\"totalMatchCount\":3}") << QStringLiteral("json");
    }

    void searchFailuresHaveTheirKinds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        m_server.Route("GET", recipesPath, StandInResponse::Json(body, status));

        QString caught;
        try {
            Await(Service().GetRecipesAsync(QStringLiteral("tart"), 0, 15, 300));
        } catch (const ServerException &e) {
            // A server failure must carry the fixed message and the original exception. One that
            // lacks either is named "bare server", which equals no expected kind and so fails the
            // comparison.
            const bool wrapsTheFailure = e.Message() == ServerException::RetrieveMessage && e.InnerException();
            caught = wrapsTheFailure ? QStringLiteral("server") : QStringLiteral("bare server");
        } catch (const JsonException &) {
            caught = QStringLiteral("json");
        }
        // Still empty if nothing was thrown, which fails for each row too.
        QCOMPARE(caught, kind);
    }

    void savedFiltersAndValuesOutliveTheInstance()
    {
        {
            // This reference is confined to the block because the object behind it is destroyed by
            // the reset further down.
            SearchService &first = Service();
            first.SetUseDietPref(false);
            first.SetPrepTimeValue(4);
            first.SetCholesterolValue(30);
            first.SetSpicyValue(6);
            Filter thai = CuisineFilter(QStringLiteral("cuisine-thai"), QStringLiteral("Thai"));
            // The quotes have to be escaped in the JSON file and come back unchanged; the second
            // filter does the same for a letter beyond ASCII.
            thai.Description = QStringLiteral("Thai \"street\" food");
            first.ToggleFilter(thai);
            first.ToggleFilter(CuisineFilter(QStringLiteral("cuisine-crêpes"), QStringLiteral("Crêpes")));
            Await(first.Suspend());
        }
        QFile file(SavedFiltersPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A byte-for-byte comparison, so it fixes the file's layout, member order and escaping
        // too. A change in any of these needs a new fixture.
        QCOMPARE(file.readAll(), Orzola::Testing::Fixture("search/saved-filters.json"));

        // Makes the next Service() call build a new instance, which can know the earlier values
        // only from storage.
        m_service.reset();
        SearchService &second = Service();
        QCOMPARE(second.UseDietPref(), false);
        QCOMPARE(second.PrepTimeValue(), 4.0);
        QCOMPARE(second.CholesterolValue(), 30.0);
        QCOMPARE(second.SpicyValue(), 6.0);
        // Never set above, so it has to come back as the default.
        QCOMPARE(second.CaloriesValue(), Constants::CALORIES_DEFAULT);
        const QList<Filter> filters = second.AllowedFilters();
        // The extra parentheses keep the macro from taking the comma inside the braces as the
        // start of another argument.
        QCOMPARE(Ids(filters), (QStringList{QStringLiteral("cuisine-thai"), QStringLiteral("cuisine-crêpes")}));
        QCOMPARE(filters.first().Description, QStringLiteral("Thai \"street\" food"));
        QCOMPARE(filters.first().Name, QStringLiteral("Thai"));
        QCOMPARE(filters.first().SearchValue, QStringLiteral("cuisine^cuisine-thai"));
        QCOMPARE(filters.first().Type, QStringLiteral("cuisine"));
        // The second filter never had a description. It must come back null and not merely empty,
        // so the file has to keep the two apart.
        QVERIFY(filters.last().Description.isNull());
    }

    void fullDiskKeepsTheFiltersSavedBefore()
    {
        // Mounted over the filter file's folder before anything is written there, so that both
        // saves land on the small disk.
        Orzola::Testing::SmallDisk disk(QFileInfo(SavedFiltersPath()).absolutePath());
        if (!disk.IsMounted())
            QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
        SearchService &service = Service();
        service.ToggleFilter(CuisineFilter(QStringLiteral("cuisine-thai"), QStringLiteral("Thai")));
        Await(service.Suspend());
        QFile file(SavedFiltersPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        // Closed so that the same object can open the file again after the second save.
        file.close();
        QVERIFY(disk.Fill());

        service.ToggleFilter(CuisineFilter(QStringLiteral("cuisine-greek"), QStringLiteral("Greek")));
        // Announced before the call that logs them. Qt Test fails the test if an announced message
        // does not come, so both warnings are required, while Suspend() itself must not throw.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sf.dat cannot be written")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("filters could not be saved")));
        Await(service.Suspend());

        QVERIFY(file.open(QIODevice::ReadOnly));
        // The failed save must leave the earlier file whole, which truncating it in place before
        // writing would not.
        QCOMPARE(file.readAll(), before);
    }

    void freshInstallationStartsWithDefaultsAndNoFilters()
    {
        SearchService &service = Service();

        // The other tests that need the switch off rely on this default when they turn it off
        // themselves.
        QCOMPARE(service.UseDietPref(), true);
        QCOMPARE(service.PrepTimeValue(), Constants::PREPTIME_DEFAULT);
        QCOMPARE(service.SaltyValue(), Constants::TASTE_DEFAULT);
        QVERIFY(service.AllowedFilters().isEmpty());
        // Starting up and reading the defaults must not create the file.
        QVERIFY(!QFile::exists(SavedFiltersPath()));
    }

    void unusableSavedFilterFileReadsAsNoFilters_data()
    {
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty list") << QByteArray("[]");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n garbage");
        // The first 60 bytes of a good file stand for a write that was cut short in the middle of
        // the JSON.
        QTest::newRow("torn write") << Orzola::Testing::Fixture("search/saved-filters.json").left(60);
        QTest::newRow("an object, not a list") << QByteArray(R"({"Id":"cuisine-thai"})");
        QTest::newRow("a list of numbers") << QByteArray("[1,2]");
        // The list and its object are in order here, but a member has the wrong kind of value; the
        // entry must not come through half read.
        QTest::newRow("a filter whose member is a list") << QByteArray(R"([{"Id":["cuisine-thai"]}])");
    }

    void unusableSavedFilterFileReadsAsNoFilters()
    {
        QFETCH(QByteArray, content);
        // Written before Service() is first called, so the service meets the file as if an earlier
        // run had left it.
        WriteFile(SavedFiltersPath(), content);

        QVERIFY(Service().AllowedFilters().isEmpty());
    }

    void togglingMatchesFiltersById()
    {
        SearchService &service = Service();
        const Filter thai = CuisineFilter(QStringLiteral("cuisine-thai"), QStringLiteral("Thai"));
        const Filter italian = CuisineFilter(QStringLiteral("cuisine-italian"), QStringLiteral("Italian"));
        // Shares its id with the first filter and differs in name, which shows that the id alone
        // decides whether two filters are the same.
        Filter otherThai = CuisineFilter(QStringLiteral("cuisine-thai"), QStringLiteral("Thai, again"));

        service.ToggleFilter(thai);
        service.ToggleFilter(italian);
        QCOMPARE(Ids(service.AllowedFilters()),
                 (QStringList{QStringLiteral("cuisine-thai"), QStringLiteral("cuisine-italian")}));
        // Removes the stored Thai filter although the name differs; a comparison of whole filters
        // would have added a second one.
        service.ToggleFilter(otherThai);
        QCOMPARE(Ids(service.AllowedFilters()), QStringList{QStringLiteral("cuisine-italian")});
        // A filter that returns is added at the end and does not get its old place back: Italian,
        // Thai.
        service.ToggleFilter(thai);
        QCOMPARE(Ids(service.AllowedFilters()),
                 (QStringList{QStringLiteral("cuisine-italian"), QStringLiteral("cuisine-thai")}));
        // Two toggles do not restore the list. From Italian, Thai the first leaves Thai, and the
        // second appends Italian behind it.
        service.ToggleFilter(italian);
        service.ToggleFilter(italian);
        QCOMPARE(Ids(service.AllowedFilters()),
                 (QStringList{QStringLiteral("cuisine-thai"), QStringLiteral("cuisine-italian")}));
    }

    void suggestionsFollowTheAnswer_data()
    {
        QTest::addColumn<bool>("ingredientsOnly");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("queries, then ingredients")
            << false << 200
            << QStringList{QStringLiteral("apple pie"), QStringLiteral("apple crumble"), QStringLiteral("apple cake"),
                           QStringLiteral("apple"), QStringLiteral("apple juice")};
        QTest::newRow("ingredients only")
            << true << 200 << QStringList{QStringLiteral("apple"), QStringLiteral("apple juice")};
        // A time-out reported by the server gives an empty list, which differs from the missing
        // value for an empty or superseded call and from the exception for status 500.
        QTest::newRow("request time-out gives none") << false << 408 << QStringList();
    }

    void suggestionsFollowTheAnswer()
    {
        QFETCH(bool, ingredientsOnly);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        if (status != 200)
            m_server.Route("GET", suggestPath, StandInResponse::Text(status, "slow"));
        SearchService &service = Service();

        const std::optional<QStringList> suggestions =
            ingredientsOnly ? Await(service.GetIngredientsSuggestionsAsync(QStringLiteral("apple "), {}))
                            : Await(service.GetSearchSuggestionsAsync(QStringLiteral("apple "), {}));

        QVERIFY(suggestions);
        QCOMPARE(*suggestions, expected);
        // The trailing blank is kept and sent. Both kinds of call use the same address, so the
        // restriction to ingredients is made on the answer.
        QCOMPARE(m_server.Requests().first().Target, QByteArray(suggestPath) + "?q=apple%20");
    }

    void suggestionsOfAnEmptyTermAreNoneWithoutARequest()
    {
        SearchService &service = Service();

        // A null string and an empty one are treated alike: no value, and the server is never
        // asked.
        QVERIFY(!Await(service.GetSearchSuggestionsAsync(QString(), {})));
        QVERIFY(!Await(service.GetIngredientsSuggestionsAsync(QStringLiteral(""), {})));
        QVERIFY(m_server.Requests().isEmpty());
    }

    void failedSuggestionRequestIsAServerFailure()
    {
        m_server.Route("GET", suggestPath, StandInResponse::Text(500, "down"));

        // Status 500 is raised to the caller, whereas 408 just gives no suggestions.
        QVERIFY_THROWS_EXCEPTION(ServerException,
                                 Await(Service().GetSearchSuggestionsAsync(QStringLiteral("apple"), {})));
    }

    // A call that was cancelled must give no value whether its answer then turns out good, failed
    // or unreadable. The last column chooses between cancelling while the request is under way and
    // cancelling once the answer is in.
    void supersededSuggestionCallYieldsNothing_data()
    {
        QTest::addColumn<int>("lateStatus");
        QTest::addColumn<QByteArray>("lateAnswer");
        QTest::addColumn<bool>("cancelledWhileRead");

        const QByteArray answer = Orzola::Testing::Fixture("search/suggestions.json");
        // Large enough to be read on a worker, during which the caller gives up.
        QByteArray large = "{\"searches\": [";
        // Each entry ends in a comma, which is valid because "apple" always follows the last one.
        // The check below makes sure that the text stays above the worker's threshold if that is
        // raised.
        for (int i = 0; i < 20000; ++i)
            large += "\"apple pie number " + QByteArray::number(i) + "\",";
        large += "\"apple\"], \"ingredients\": []}";
        QVERIFY(large.size() >= AnswerReading::WorkerFrom);

        QTest::newRow("late answer") << 200 << answer << false;
        QTest::newRow("late failure") << 500 << answer << false;
        QTest::newRow("large answer, cancelled while read") << 200 << large << true;
        // Overwrites the last 20 bytes, so the text is sound until just before its end and the
        // reader gets through nearly all of it before it fails.
        QTest::newRow("large unreadable answer, cancelled while read")
            << 200 << QByteArray(large).replace(large.size() - 20, 20, "{{{{") << true;
    }

    void supersededSuggestionCallYieldsNothing()
    {
        QFETCH(int, lateStatus);
        QFETCH(QByteArray, lateAnswer);
        QFETCH(bool, cancelledWhileRead);
        const QByteArray answer = Orzola::Testing::Fixture("search/suggestions.json");
        const int delay = cancelledWhileRead ? 0 : 300;
        // The handler stays with the server after this test returns, until the route is set again,
        // so it captures its values by copy. It tells the calls apart by query: "ap" gets the late
        // answer, "app" the normal one.
        m_server.Route("GET", suggestPath, [answer, lateAnswer, lateStatus, delay](const RecordedRequest &request) {
            const StandInResponse response =
                lateStatus == 200 ? StandInResponse::Json(lateAnswer) : StandInResponse::Text(lateStatus, "down");
            return request.RawQuery() == "q=ap" ? response.WithDelay(delay) : StandInResponse::Json(answer);
        });
        SearchService &service = Service();

        CancellationToken first;
        QMetaObject::Connection answered;
        if (cancelledWhileRead) {
            // The answer is in; the caller gives up once the service has begun to read it.
            answered =
                connect(Platform::NetworkAccess::Manager(), &QNetworkAccessManager::finished, this, [first]() mutable {
                    // Queued, not called directly: the signal comes as the reply ends, and the
                    // cancellation has to wait for the next turn of the event loop so that the
                    // service can start reading first. The lambdas hold copies of the token, and
                    // cancelling a copy cancels the original, as the check on first at the end
                    // shows.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [first]() mutable { first.Cancel(); }, Qt::QueuedConnection);
                });
        }
        // The network manager outlives this test, so the connection is undone on any way out. For
        // the rows that never connected, disconnecting an empty connection does nothing.
        const auto disconnectAnswered = qScopeGuard([answered] { QObject::disconnect(answered); });
        // Started but not awaited yet, so that it overlaps with the second call.
        QCoro::Task<std::optional<QStringList>> early = service.GetSearchSuggestionsAsync(QStringLiteral("ap"), first);
        // The first request must have reached the server before it is cancelled; otherwise it
        // might never be sent and the count of two below would not hold.
        QVERIFY(m_server.WaitForRequests(1));
        if (!cancelledWhileRead)
            first.Cancel();
        const std::optional<QStringList> latest = Await(service.GetSearchSuggestionsAsync(QStringLiteral("app"), {}));
        // Awaited last. It must finish normally without a value: a late status 500 or a parse
        // error may not surface as an exception.
        const std::optional<QStringList> superseded = Await(std::move(early));

        QVERIFY(first.IsCancellationRequested());
        // Five is the number of suggestions in the fixture, so the later call got its own full
        // answer, untouched by the cancelled one.
        QVERIFY(latest && latest->size() == 5);
        QVERIFY(!superseded);
        QCOMPARE(m_server.Requests().size(), 2);
    }

private:
    SearchService &Service()
    {
        // Built on first use and kept until reset, so repeated calls within a test reach the same
        // instance with its caches and settings.
        if (!m_service) {
            m_service = std::make_unique<SearchService>(m_signIn, m_aggregator.get(), m_platform, m_repository);
        }
        return *m_service;
    }

    // A user row replaces any other, and a new authentication service reads it, as a sign-in does.
    void SignInAnew(std::optional<User> user = std::nullopt)
    {
        // Clearing the table first leaves at most one user. Without an argument the table stays
        // empty, which means nobody is signed in.
        Await(m_repository->DeleteAllAsync<User>());
        if (user)
            Await(m_repository->InsertAsync(*user));
        // The switch object stays the same and only what it forwards to is replaced, so a service
        // built earlier sees the new sign-in through the pointer it already has.
        m_signIn->SwitchTo(std::make_shared<AuthenticationService>(m_aggregator.get(), m_repository, m_platform));
    }

    StandInServer m_server;
    std::unique_ptr<TemporaryHome> m_home;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<FixedPlatformService> m_platform;
    std::unique_ptr<Mvvm::EventAggregator> m_aggregator;
    std::shared_ptr<SwitchableSignIn> m_signIn;
    // Declared last and so destroyed first, while the aggregator it points to still exists.
    std::unique_ptr<SearchService> m_service;
};

// Creates a QCoreApplication without any GUI. Its event loop drives the network and the awaited
// tasks, and the queued cancellation above is posted to that application object.
QTEST_GUILESS_MAIN(SearchServiceTest)
#include "SearchServiceTest.moc"
