#include "SampleCatalogue.h"
#include "SampleService.h"

#include "Infrastructure/Storage/Db.h"
#include "Models/Entities/Filter.h"
#include "Mvvm/EventAggregator.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Search/SearchService.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/RecordingAnalyticsService.h"
#include "support/SwitchableSignIn.h"
#include "support/TemporaryHome.h"

#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;

namespace {

// Expected matches in the order the service returns them, since the lists are compared element by
// element. Mapo tofu and tom yum soup have no chicken in their ids and are here because
// ingredients match as well as names.
const QStringList chicken{QStringLiteral("herb-roast-chicken"),
                          QStringLiteral("chicken-tikka-masala"),
                          QStringLiteral("lemon-garlic-chicken-thighs"),
                          QStringLiteral("chicken-fajitas"),
                          QStringLiteral("chicken-noodle-soup"),
                          QStringLiteral("thai-green-chicken-curry"),
                          QStringLiteral("chicken-caesar-salad"),
                          QStringLiteral("chicken-teriyaki"),
                          QStringLiteral("kung-pao-chicken"),
                          QStringLiteral("mapo-tofu"),
                          QStringLiteral("chicken-tagine-with-apricots"),
                          QStringLiteral("chicken-souvlaki"),
                          QStringLiteral("chicken-enchiladas"),
                          QStringLiteral("tom-yum-soup")};
const QStringList soup{QStringLiteral("tomato-basil-soup"), QStringLiteral("chicken-noodle-soup"),
                       QStringLiteral("miso-soup"), QStringLiteral("french-onion-soup"),
                       QStringLiteral("tom-yum-soup")};

// Builds the search value as kind, caret and id, for example "cuisine^cuisine-indian". The id
// doubles as the display name.
Filter AttributeFilter(const QString &kind, const QString &id)
{
    Filter filter;
    filter.Id = id;
    filter.Name = id;
    filter.SearchValue = kind + u'^' + id;
    filter.Type = kind;
    return filter;
}

// Reduces a result to its server ids and keeps their order, so that a comparison also checks the
// sorting.
QStringList Ids(const SearchResult &result)
{
    QStringList ids;
    for (const Recipe &recipe : result.Recipes)
        ids.append(recipe.ServerId);
    return ids;
}

} // namespace

// The sample service answers the searches of the real search service as the recipe service
// would: every filter the search screen offers narrows a common term, by the catalogue's values.
class SampleSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the server must be running before its base URL is put into the
    // environment, and the catalogue must have loaded before it is moved out of the optional.
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        std::optional<StandIn::SampleCatalogue> catalogue = StandIn::SampleCatalogue::Load();
        QVERIFY(catalogue);
        m_sample = std::make_unique<StandIn::SampleService>(std::move(*catalogue), m_server);
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        // Tokens go to a key file of the test's home, never to a keyring.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orzola-test-bus");
        RecipeJsonParser::SetAnalyticsServiceFactory([] { return std::make_shared<RecordingAnalyticsService>(); });
    }

    void init()
    {
        // A fresh home per row keeps settings and database rows from leaking. It has to exist
        // before the database folder is derived from it, and the folder must be set before the
        // database is created.
        m_home = std::make_unique<Testing::TemporaryHome>();
        QVERIFY(m_home->IsValid());
        Db::SetFolder(m_home->FilePath(QStringLiteral("db")));
        Await(Db::CreateDbAsync());
        // The excluded-source row sets this variable for the whole process, so it is cleared here
        // before each row.
        qunsetenv("ORZOLA_EXCLUDED_RECIPE_SOURCE");
        // Every recipe of the catalogue, pictured or not, unless a row asks for pictures.
        AppSettings::SetRecipesWithImages(false);
        m_repository = std::make_shared<Repository>();
        m_platform = std::make_shared<Testing::FixedPlatformService>();
        m_signIn = std::make_shared<Testing::SwitchableSignIn>();
        // Built while the new database holds no cook. The search service keeps the switchable
        // wrapper, so SignInCook can later exchange what lies behind it without rebuilding the
        // search service.
        m_signIn->SwitchTo(std::make_shared<AuthenticationService>(&m_events, m_repository, m_platform));
        m_service = std::make_unique<SearchService>(m_signIn, &m_events, m_platform, m_repository);
        // Off by default, so that a cook's preferences count only in the rows that sign one in.
        m_service->SetUseDietPref(false);
    }

    void cleanup()
    {
        // Torn down in dependency order: first the search service, then the database, and last the
        // home folder that contains the database files.
        m_service.reset();
        Await(Db::DeleteDbAsync());
        m_home.reset();
    }

    void unfilteredTermsMatchNamesAndIngredients()
    {
        QCOMPARE(Ids(Search(QStringLiteral("chicken"))), chicken);
        QCOMPARE(Ids(Search(QStringLiteral("soup"))), soup);
    }

    // Each row sets one filter as the filter panel does (the diet, allergy and disliked
    // ingredient as the signed-in cook's preferences) and names the recipes left of the term.
    void eachFilterNarrowsTheTerm_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("ids");

        // Takes the value as text so that one table can hold slider numbers, attribute ids,
        // preference rows and names; Apply interprets it according to the filter.
        const auto row = [](const char *name, const char *term, const char *filter, const char *value,
                            const QStringList &ids) {
            QTest::newRow(name) << QString::fromLatin1(term) << QString::fromLatin1(filter) << QString::fromUtf8(value)
                                << ids;
        };
        const auto ids = [](std::initializer_list<const char *> names) {
            QStringList list;
            for (const char *name : names)
                list.append(QString::fromLatin1(name));
            return list;
        };

        // The value is a slider step, not minutes: step 5 stands for 30 minutes, step 4 for 25 and
        // step 0 for 5, which is (step + 1) * 5. The calorie, carbohydrate, fat and cholesterol
        // rows below give the limit itself.
        row("prep time under 30 minutes", "chicken", "prep", "5",
            ids({"chicken-fajitas", "chicken-caesar-salad", "chicken-teriyaki", "kung-pao-chicken", "mapo-tofu",
                 "tom-yum-soup"}));
        row("prep time under 25 minutes", "soup", "prep", "4", ids({"miso-soup"}));
        row("calories up to 400", "chicken", "calories", "400",
            ids({"herb-roast-chicken", "chicken-noodle-soup", "kung-pao-chicken", "mapo-tofu", "chicken-souvlaki",
                 "tom-yum-soup"}));
        row("carbohydrates up to 20 g", "chicken", "carbs", "20",
            ids({"herb-roast-chicken", "chicken-tikka-masala", "lemon-garlic-chicken-thighs",
                 "thai-green-chicken-curry", "chicken-caesar-salad", "kung-pao-chicken", "mapo-tofu",
                 "chicken-souvlaki", "tom-yum-soup"}));
        row("saturated fat up to 5 g", "chicken", "fat", "5",
            ids({"chicken-fajitas", "chicken-noodle-soup", "chicken-teriyaki", "kung-pao-chicken", "mapo-tofu",
                 "chicken-souvlaki", "tom-yum-soup"}));
        // Sent in grams, stated in milligrams.
        row("cholesterol up to 50 mg", "chicken", "cholesterol", "50", ids({"mapo-tofu"}));
        row("cholesterol up to 50 mg, soups", "soup", "cholesterol", "50", ids({"tomato-basil-soup", "miso-soup"}));
        // Taste values are levels, not amounts. Rows from both ends of the scale show that a level
        // can hold a taste down as well as demand more of it.
        row("less salty", "chicken", "salty", "1", ids({"chicken-tagine-with-apricots"}));
        row("more salty", "chicken", "salty", "5",
            ids({"chicken-caesar-salad", "chicken-teriyaki", "kung-pao-chicken", "mapo-tofu"}));
        row("less savory", "chicken", "savory", "1", ids({"tom-yum-soup"}));
        row("most savory", "chicken", "savory", "6", ids({"herb-roast-chicken", "lemon-garlic-chicken-thighs"}));
        row("least sour", "soup", "sour", "0", ids({"chicken-noodle-soup", "miso-soup", "french-onion-soup"}));
        row("more sour", "chicken", "sour", "5", ids({"lemon-garlic-chicken-thighs", "tom-yum-soup"}));
        row("more bitter", "chicken", "bitter", "4", ids({"chicken-caesar-salad"}));
        row("more sweet", "chicken", "sweet", "5", ids({"chicken-teriyaki"}));
        row("least sweet", "chicken", "sweet", "0",
            ids({"herb-roast-chicken", "lemon-garlic-chicken-thighs", "chicken-fajitas", "chicken-noodle-soup",
                 "chicken-caesar-salad", "mapo-tofu", "chicken-souvlaki"}));
        row("most spicy", "chicken", "spicy", "6",
            ids({"thai-green-chicken-curry", "kung-pao-chicken", "mapo-tofu", "tom-yum-soup"}));
        // The value is the attribute's id, which AttributeFilter joins to the filter name.
        row("a cuisine", "chicken", "cuisine", "cuisine-indian", ids({"chicken-tikka-masala"}));
        row("a course", "chicken", "course", "course-Soups", ids({"chicken-noodle-soup", "tom-yum-soup"}));
        row("a technique", "chicken", "technique", "technique-roasting",
            ids({"herb-roast-chicken", "lemon-garlic-chicken-thighs"}));
        // Row 4 of the seeded diets, 1 of the allergies.
        row("the cook's diet", "chicken", "diet", "4",
            ids({"lemon-garlic-chicken-thighs", "chicken-tagine-with-apricots"}));
        row("the cook's vegan diet, soups", "soup", "diet", "6", ids({"tomato-basil-soup"}));
        row("the cook's allergy", "chicken", "allergy", "1",
            ids({"lemon-garlic-chicken-thighs", "chicken-fajitas", "chicken-noodle-soup", "thai-green-chicken-curry",
                 "chicken-teriyaki", "kung-pao-chicken", "mapo-tofu", "chicken-tagine-with-apricots", "tom-yum-soup"}));
        row("the cook's disliked ingredient", "chicken", "disliked", "Garlic",
            ids({"chicken-fajitas", "chicken-noodle-soup", "thai-green-chicken-curry", "chicken-caesar-salad",
                 "chicken-teriyaki", "kung-pao-chicken", "mapo-tofu", "chicken-tagine-with-apricots",
                 "chicken-enchiladas", "tom-yum-soup"}));
        // HTML-encoded on the way: "Smoke &amp; Salt".
        row("an excluded source", "chicken", "source", "Smoke & Salt",
            ids({"chicken-tikka-masala", "lemon-garlic-chicken-thighs", "chicken-noodle-soup",
                 "thai-green-chicken-curry", "chicken-caesar-salad", "chicken-teriyaki", "kung-pao-chicken",
                 "mapo-tofu", "chicken-tagine-with-apricots", "chicken-enchiladas", "tom-yum-soup"}));
        // Apply ignores the text "on". Only tom-yum-soup drops out of the five soups.
        row("pictures required", "soup", "pictures", "on",
            ids({"tomato-basil-soup", "chicken-noodle-soup", "miso-soup", "french-onion-soup"}));
    }

    void eachFilterNarrowsTheTerm()
    {
        QFETCH(QString, term);
        QFETCH(QString, filter);
        QFETCH(QString, value);
        QFETCH(QStringList, ids);
        // Has to be counted before Apply, since the filter stays set on the service for the rest
        // of the row.
        const int unfiltered = Search(term).TotalMatchCount;
        Apply(filter, value);

        const SearchResult result = Search(term);

        QCOMPARE(Ids(result), ids);
        // The total must shrink with the filter as well, not just the page. It can equal the list
        // size because the whole result fits on the single page that Search asks for.
        QCOMPARE(result.TotalMatchCount, ids.size());
        // Guards the table itself: a row that expects nothing, or as many recipes as the plain
        // term, would prove little. The first row passes with 6 of 14.
        QVERIFY2(!ids.isEmpty() && ids.size() < unfiltered, "the filter must visibly narrow the term");
    }

    // Bounds the slider cannot reach the catalogue's values with, and a page past the first.
    void edgesOfTheFilters()
    {
        // Every step beyond the scale or at its no-limit end, and a taste level beyond the
        // scale, sends an empty bound: nothing is narrowed.
        m_service->SetPrepTimeValue(20);
        m_service->SetSaltyValue(7);
        QCOMPARE(Search(QStringLiteral("chicken")).TotalMatchCount, chicken.size());

        // A prep-time step of 0 leaves only what is ready in five minutes.
        m_service->SetPrepTimeValue(0);
        QCOMPARE(Ids(Search(QStringLiteral(""))),
                 (QStringList{QStringLiteral("mango-lassi"), QStringLiteral("overnight-oats")}));

        // Both filters are put back first; with the prep-time step still at 0, too few recipes
        // would be left to fill a later page.
        m_service->SetPrepTimeValue(Constants::PREPTIME_DEFAULT);
        m_service->SetSaltyValue(Constants::TASTE_DEFAULT);
        // Skips 10 matches and takes 3, which are the tagine, the souvlaki and the enchiladas at
        // indexes 10 to 12. The total still reports all 14.
        const SearchResult second = Await(m_service->GetRecipesAsync(QStringLiteral("chicken"), 10, 3, 300));
        QCOMPARE(second.TotalMatchCount, chicken.size());
        QCOMPARE(Ids(second), chicken.mid(10, 3));
    }

private:
    // Asks for the first 20 matches, enough for the 14 chicken recipes and the 5 soups. If the
    // catalogue outgrows that, comparing the total with the length of the list no longer holds.
    SearchResult Search(const QString &term) { return Await(m_service->GetRecipesAsync(term, 0, 20, 300)); }

    // Maps the filter column of the table to the control that sets it. Names without a branch go
    // to SignInCook, which treats anything but diet and allergy as a disliked ingredient, so a new
    // kind of filter needs its own branch here.
    void Apply(const QString &filter, const QString &value)
    {
        // Gives 0 for text that is not a number, which does no harm because only the slider
        // branches use it.
        const double number = value.toDouble();
        if (filter == u"prep")
            m_service->SetPrepTimeValue(number);
        else if (filter == u"calories")
            m_service->SetCaloriesValue(number);
        else if (filter == u"carbs")
            m_service->SetCarbsValue(number);
        else if (filter == u"fat")
            m_service->SetFatValue(number);
        else if (filter == u"cholesterol")
            m_service->SetCholesterolValue(number);
        else if (filter == u"salty")
            m_service->SetSaltyValue(number);
        else if (filter == u"savory")
            m_service->SetSavoryValue(number);
        else if (filter == u"sour")
            m_service->SetSourValue(number);
        else if (filter == u"bitter")
            m_service->SetBitterValue(number);
        else if (filter == u"sweet")
            m_service->SetSweetValue(number);
        else if (filter == u"spicy")
            m_service->SetSpicyValue(number);
        else if (filter == u"cuisine" || filter == u"course" || filter == u"technique")
            m_service->ToggleFilter(AttributeFilter(filter, value));
        else if (filter == u"source")
            qputenv("ORZOLA_EXCLUDED_RECIPE_SOURCE", value.toUtf8());
        else if (filter == u"pictures")
            AppSettings::SetRecipesWithImages(true);
        else
            SignInCook(filter, value);
    }

    // The cook's preferences, applied by the switch of the filter panel.
    void SignInCook(const QString &preference, const QString &value)
    {
        // The conditional expression below yields one of the three preference fields itself, not a
        // copy, so the assignment fills exactly one and a row tests a single preference.
        User cook;
        cook.Username = QStringLiteral("cook");
        cook.Email = QStringLiteral("cook@example.org");
        cook.Token = QStringLiteral("token-of-cook");
        cook.AuthenticationProviderName = QStringLiteral("orzola");
        (preference == u"diet"      ? cook.Diets
         : preference == u"allergy" ? cook.Allergies
                                    : cook.DislikedIngredients) = value;
        // The cook is stored before the new authentication service is created over the same
        // repository, so the record is already there when that service looks for its user.
        Await(m_repository->InsertAsync(cook));
        m_signIn->SwitchTo(std::make_shared<AuthenticationService>(&m_events, m_repository, m_platform));
        m_service->SetUseDietPref(true);
    }

    // Members are destroyed in reverse order, so the server outlives the sample service that was
    // given it.
    Testing::StandInServer m_server;
    std::unique_ptr<StandIn::SampleService> m_sample;
    std::unique_ptr<Testing::TemporaryHome> m_home;
    // Declared ahead of the sign-in and search services because both receive its bare address and
    // must be gone before it is.
    Mvvm::EventAggregator m_events;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<Testing::FixedPlatformService> m_platform;
    std::shared_ptr<Testing::SwitchableSignIn> m_signIn;
    std::unique_ptr<SearchService> m_service;
};

QTEST_GUILESS_MAIN(SampleSearchTest)
#include "SampleSearchTest.moc"
