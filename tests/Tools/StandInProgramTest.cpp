/*
 * Runs a separate server program on the loopback address and checks that the application's own URI
 * builders and JSON parsers understand what it serves. One instance is started before the first
 * test and shared by the tests, which learn its port from a file and send their HTTP requests
 * through one helper that waits for the answer. The base addresses go into the environment before
 * a URI builder is used. Accounts and collections live in the shared program, so tests that change
 * them sign in under addresses of their own. Two tests start further instances, to read the log
 * and to try bad options.
 */
#include "Models/Entities/Collection.h"
#include "Models/Entities/MetaDataMessage.h"
#include "Services/Authentication/AuthenticationJsonParser.h"
#include "Services/Authentication/GetUserUriBuilder.h"
#include "Services/Authentication/LoginUriBuilder.h"
#include "Services/Authentication/UpdateUserUriBuilder.h"
#include "Services/Collections/MyZofsJsonParser.h"
#include "Services/Collections/MyZofsUriBuilder.h"
#include "Services/Collections/YuckUriBuilder.h"
#include "Services/Collections/ZoffUriBuilder.h"
#include "Services/HomeFeed/GlanceUriBuilder.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/HomeFeed/HomeFeedUriBuilder.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Search/SearchRecipeJsonParser.h"
#include "Services/Search/SuggestionsJsonParser.h"
#include "Services/Search/SuggestionsUriBuilder.h"
#include "Settings/AppSettings.h"
#include "support/RecordingAnalyticsService.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Orzola;
using Json = nlohmann::ordered_json;

namespace {

// Upper limit in milliseconds for a single wait, be it for the port file, a process to end or a
// network reply. Waits end as soon as their condition holds, so a large value costs time only when
// something fails.
constexpr int waitMs = 10000;

// An imperial amount as a cook writes it: "1 1/4 cups", "3/4 cup", "3".
QString AmountText(const QString &quantity, const QString &unit)
{
    // Text that is no number converts to 0 and so comes out as "0".
    const double value = quantity.toDouble();
    const int whole = int(value);
    const double fraction = value - whole;
    // Neighbouring shares lie at least 0.08 apart, so with the tolerance of 0.01 below at most one
    // of them can match.
    static const QList<std::pair<double, QString>> fractions{
        {0.125, QStringLiteral("1/8")}, {0.25, QStringLiteral("1/4")},    {1.0 / 3, QStringLiteral("1/3")},
        {0.5, QStringLiteral("1/2")},   {2.0 / 3, QStringLiteral("2/3")}, {0.75, QStringLiteral("3/4")}};
    // The whole part is dropped when it is 0 and a fraction follows: 0.75 starts as an empty text
    // and becomes "3/4", while 1.25 starts as "1". A plain 0 still reads "0".
    QString text = whole > 0 || fraction < 0.01 ? QString::number(whole) : QString();
    for (const auto &[share, written] : fractions) {
        // The tolerance lets rounded decimals match thirds: 0.33 is about 0.003 away from 1/3. A
        // fraction near none of the shares adds nothing, so 1.4 would read "1".
        if (std::abs(fraction - share) < 0.01)
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + written;
    }
    // Without a unit there must be no trailing blank, since the result is compared with the amount
    // in a line character by character.
    return unit.isEmpty() ? text : text + u' ' + unit;
}
// The password the tests expect the program to accept for an account;
// emailSignInAcceptsOnlyTheSamplePassword checks that a longer one starting the same way is
// refused.
const QString samplePassword = QStringLiteral("orzola");

// What the tests need of an HTTP answer, copied out so that it outlives the QNetworkReply.
struct Reply
{
    // Stays 0 when no HTTP answer came, which no test expects, so a timeout fails the status
    // comparison.
    int Status = 0;
    QByteArray ContentType;
    QByteArray Body;
    QString Text() const { return QString::fromUtf8(Body); }
};

// Starts the program with a port file and waits until it names the port.
class StandInProgram
{
public:
    // Only starts the process and does not wait for it; call WaitForPort before sending requests.
    // Extra arguments follow the port file option.
    explicit StandInProgram(const QString &portFile, const QStringList &extraArguments = {})
        : m_portFile(portFile)
    {
        // The program's own request log is part of what is checked.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Rules inherited from the shell of whoever runs the tests could silence the log messages
        // that logNamesMethodAndPathButNeverTheQuery looks for.
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        m_process.setProcessEnvironment(environment);
        // The path of the program is a string macro set by the build.
        m_process.start(QStringLiteral(ORZOLA_STANDIN_PROGRAM),
                        QStringList{QStringLiteral("--port-file"), portFile} + extraArguments);
    }

    // Stops a program that still runs, so none outlives its test. After StopAndReadLog or an exit
    // of its own there is nothing left to do.
    ~StandInProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(waitMs);
        }
    }

    // Returns 0 when the time runs out, the program quits without writing the file, or the text is
    // no number. Callers treat 0 as a failed start.
    quint16 WaitForPort()
    {
        QFile file(m_portFile);
        // Also ends when the process has quit, so a program that fails at once does not cost the
        // full ten seconds. qWaitFor keeps the event loop running, which lets QProcess notice the
        // exit.
        const bool written =
            QTest::qWaitFor([&] { return file.size() > 0 || m_process.state() == QProcess::NotRunning; }, waitMs);
        return written && file.open(QIODevice::ReadOnly) ? quint16(file.readAll().trimmed().toUInt()) : 0;
    }

    // Exit code of a program that quits on its own; -1 while it still runs.
    int WaitForExit() { return m_process.waitForFinished(waitMs) ? m_process.exitCode() : -1; }

    // Reads only after the process has ended, so that output written while shutting down is
    // included. Both channels are joined, so it does not matter which one the log goes to.
    QByteArray StopAndReadLog()
    {
        m_process.terminate();
        m_process.waitForFinished(waitMs);
        return m_process.readAllStandardError() + m_process.readAllStandardOutput();
    }

private:
    QString m_portFile;
    QProcess m_process;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot of the same name without it.
class StandInProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the temporary directory must exist before the program can write its port
    // there, and the port must be known before the base addresses can be built.
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        m_program = std::make_unique<StandInProgram>(m_home.FilePath(QStringLiteral("port")));
        const quint16 port = m_program->WaitForPort();
        QVERIFY2(port != 0, "the stand-in never wrote its port");
        m_base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        // The URI builders get no address from the tests, so the environment is how their requests
        // are led to this program. Both values depend on a port that changes from run to run.
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_base + QStringLiteral("mapi/v6/")).toUtf8());
        qputenv("ORZOLA_UPDATE_USER_URL", (m_base + QStringLiteral("api/taste")).toUtf8());
        // Requests must reach the loopback address directly, even where a proxy is configured for
        // the machine.
        m_network.setProxy(QNetworkProxy::NoProxy);
        // The lambdas hold their own shared pointers, so both parsers report to the same recorder
        // the tests read, and it stays alive as long as a factory refers to it.
        RecipeJsonParser::SetAnalyticsServiceFactory([analytics = m_analytics] { return analytics; });
        HomeFeedJsonParser::SetAnalyticsServiceFactory([analytics = m_analytics] { return analytics; });
    }

    // Runs before each data row as well, so a warning is charged to the row that caused it and not
    // to the next one.
    void init() { m_analytics->Warnings.clear(); }

    // Every recipe must read without a warning: a warning means the catalogue strays from the
    // service's shape somewhere.
    void cleanup() { QCOMPARE(m_analytics->Warnings, QStringList()); }

    // Stops the shared program through its destructor while the temporary directory still exists.
    void cleanupTestCase() { m_program.reset(); }

    // The total counts the matches of the whole search, whereas the ids are those of the one page
    // asked for, in the order served.
    void searchPagesParseToRecipes_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("totalMatchCount");
        QTest::addColumn<QStringList>("ids");

        // Each page asks for pictures: the four recipes without one are never among its matches.
        QTest::newRow("first page of everything")
            << QByteArray("q=&start=0&maxResult=3") << 50
            << QStringList{QStringLiteral("lemon-tart"), QStringLiteral("tomato-basil-soup"),
                           QStringLiteral("chickpea-curry")};
        // Positions count from 0, so of 50 matches only 46 to 49 are left: four recipes, although
        // five are asked for.
        QTest::newRow("last, shorter page")
            << QByteArray("q=&start=46&maxResult=5") << 50
            << QStringList{QStringLiteral("palak-paneer"), QStringLiteral("overnight-oats"), QStringLiteral("tiramisu"),
                           QStringLiteral("caprese-salad")};
        // A start beyond the last match gives an empty page, not an error, and the total is still
        // reported.
        QTest::newRow("past the end") << QByteArray("q=&start=60&maxResult=5") << 50 << QStringList();
        QTest::newRow("term in a name, any letter case")
            << QByteArray("q=Tart&start=0&maxResult=15") << 1 << QStringList{QStringLiteral("lemon-tart")};
        QTest::newRow("term in an ingredient")
            << QByteArray("q=lemons&start=0&maxResult=15") << 2
            << QStringList{QStringLiteral("lemon-tart"), QStringLiteral("herb-roast-chicken")};
        QTest::newRow("encoded term with a blank")
            << QByteArray("q=coconut%20milk&start=0&maxResult=15") << 2
            << QStringList{QStringLiteral("chickpea-curry"), QStringLiteral("thai-green-chicken-curry")};
        QTest::newRow("no match") << QByteArray("q=marzipan&start=0&maxResult=15") << 0 << QStringList();
        // "%5E" is an encoded "^", so the filter reads "cuisine^cuisine-italian": the kind of
        // attribute, then its value.
        QTest::newRow("one allowed cuisine")
            << QByteArray("q=&allowedAttribute[]=cuisine%5Ecuisine-italian&start=0&maxResult=15") << 7
            << QStringList{QStringLiteral("tomato-basil-soup"),   QStringLiteral("green-pea-risotto"),
                           QStringLiteral("spaghetti-carbonara"), QStringLiteral("margherita-pizza"),
                           QStringLiteral("beef-lasagne"),        QStringLiteral("tiramisu"),
                           QStringLiteral("caprese-salad")};
        // The total stays at 50, which shows that the filter was skipped rather than matched
        // against names or taken as matching nothing.
        QTest::newRow("attribute of no known kind is ignored")
            << QByteArray("q=&allowedAttribute[]=name%5ELemon%20Tart&start=0&maxResult=1") << 50
            << QStringList{QStringLiteral("lemon-tart")};
        // Values of one kind are alternatives, different kinds must all hold. Of the seven Italian
        // recipes above, the soup, the tiramisu and the salad are no main dishes; the four left
        // and three Thai ones make seven.
        QTest::newRow("two cuisines widen, a course narrows")
            << QByteArray("q=&allowedAttribute[]=cuisine%5Ecuisine-italian&allowedAttribute[]=cuisine%5Ecuisine-thai"
                          "&allowedAttribute[]=course%5Ecourse-Main%20Dishes&start=0&maxResult=15")
            << 7
            << QStringList{QStringLiteral("green-pea-risotto"),
                           QStringLiteral("thai-peanut-noodles"),
                           QStringLiteral("thai-green-chicken-curry"),
                           QStringLiteral("spaghetti-carbonara"),
                           QStringLiteral("margherita-pizza"),
                           QStringLiteral("beef-lasagne"),
                           QStringLiteral("pad-thai")};
        QTest::newRow("a term and a diet")
            << QByteArray("q=chicken&allowedDiet[]=403%5EPaleo&start=0&maxResult=15") << 2
            << QStringList{QStringLiteral("lemon-garlic-chicken-thighs"),
                           QStringLiteral("chicken-tagine-with-apricots")};
        // Six recipes satisfy both filters, and the page size of 3 cuts the list after the third.
        QTest::newRow("a diet and an allergy narrow together")
            << QByteArray("q=&allowedDiet[]=386%5EVegan&allowedAllergy[]=393%5EGluten-Free&start=0&maxResult=3") << 6
            << QStringList{QStringLiteral("tomato-basil-soup"), QStringLiteral("chickpea-curry"),
                           QStringLiteral("black-bean-tacos")};
        // Twelve is the number for "chicken" with no diet applied; the Paleo row above shows a
        // known diet cutting it to two.
        QTest::newRow("unknown diet is ignored")
            << QByteArray("q=chicken&allowedDiet[]=1%5EUnknown&start=0&maxResult=1") << 12
            << QStringList{QStringLiteral("herb-roast-chicken")};
        // The coconut milk search above finds two recipes; leaving out those with chickpeas
        // removes the chickpea curry.
        QTest::newRow("excluded ingredient, any letter case")
            << QByteArray("q=coconut%20milk&excludedIngredient[]=Chickpeas&start=0&maxResult=15") << 1
            << QStringList{QStringLiteral("thai-green-chicken-curry")};
    }

    void searchPagesParseToRecipes()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, totalMatchCount);
        QFETCH(QStringList, ids);

        // The query is already percent-encoded, so the address is put together as bytes, which
        // selects the Get overload that keeps the encoding as written.
        const Reply reply = Get(m_base.toUtf8() + "mapi/v6/recipes.mobile?adsSearch=0&" + query + "&requirePictures=1");
        QCOMPARE(reply.Status, 200);
        const SearchResult result = SearchRecipeJsonParser::ParseSearchResult(reply.Text());

        QCOMPARE(result.TotalMatchCount, totalMatchCount);
        QStringList served;
        for (const Recipe &recipe : result.Recipes) {
            served.append(recipe.ServerId);
            QVERIFY(!recipe.Name.isEmpty());
            // Picture addresses must be absolute and carry the port of this run, or the
            // application could not load them from here.
            QVERIFY(recipe.ImagePath.startsWith(m_base));
        }
        QCOMPARE(served, ids);
    }

    // The same first ingredient line in both systems: 1.25 cups in imperial measures, 160 grams in
    // metric ones.
    void recipeByIdParsesInTheChosenMeasures_data()
    {
        QTest::addColumn<MeasureUnits>("measures");
        QTest::addColumn<QString>("firstQuantity");
        QTest::addColumn<QString>("firstUnit");
        QTest::addColumn<bool>("firstIsDecimal");

        QTest::newRow("imperial") << MeasureUnits::Imperial << QStringLiteral("1.25") << QStringLiteral("cup") << false;
        QTest::newRow("metric") << MeasureUnits::Metric << QStringLiteral("160") << QStringLiteral("g") << true;
    }

    void recipeByIdParsesInTheChosenMeasures()
    {
        QFETCH(MeasureUnits, measures);
        QFETCH(QString, firstQuantity);
        QFETCH(QString, firstUnit);
        QFETCH(bool, firstIsDecimal);
        // Must come before the parsing: neither the request nor the parse calls name a measure, so
        // the choice reaches the parser only through the settings.
        AppSettings::SetMeasureUnit(measures);

        // The empty token asks as someone not signed in, which is why the recipe must not count as
        // saved further down.
        Recipe recipe = RecipeById("lemon-tart", {});
        // Loading alone is not enough here; these three calls fill in the ingredients, nutrients
        // and directions of the recipe they are given.
        RecipeJsonParser::ParseIngredients(recipe);
        RecipeJsonParser::ParseNutrients(recipe);
        RecipeJsonParser::ParseDirections(recipe);

        QCOMPARE(recipe.ServerId, QStringLiteral("lemon-tart"));
        QCOMPARE(recipe.Name, QStringLiteral("Lemon Tart"));
        QCOMPARE(recipe.OriginalNumberOfServings, 8);
        QCOMPARE(recipe.TotalTimeInSeconds, 75 * 60);
        QCOMPARE(recipe.Ingredients.size(), 5);
        QCOMPARE(recipe.Ingredients.first().Quantity.ToString(), firstQuantity);
        QCOMPARE(recipe.Ingredients.first().Unit, firstUnit);
        QCOMPARE(recipe.Ingredients.first().IsDecimal, firstIsDecimal);
        QCOMPARE(recipe.Nutrients.size(), 8);
        QCOMPARE(recipe.Nutrients.first().Name, QStringLiteral("Calories"));
        QCOMPARE(recipe.Nutrients.first().Percent, 16);
        // Sugar has no daily value, so it has no share of one either.
        const auto sugar = std::find_if(recipe.Nutrients.cbegin(), recipe.Nutrients.cend(),
                                        [](const Nutrient &nutrient) { return nutrient.Name == u"Sugar"; });
        QVERIFY(sugar != recipe.Nutrients.cend());
        QCOMPARE(sugar->DisplayQuantity(), QStringLiteral("22"));
        // A percentage of -1 stands for "none", to be told apart from a real share of 0.
        QCOMPARE(sugar->Percent, -1);
        QVERIFY(!recipe.IsZoffed);

        // The source page the recipe links to is served too.
        const Reply source = Get(recipe.SourceRecipeUrl.toUtf8());
        QCOMPARE(source.Status, 200);
        QVERIFY(source.Text().contains(QStringLiteral("Rub the butter into the flour")));
    }

    // The whole catalogue, in both measure systems: every line has an amount and names the
    // whole ingredient of its line (a line reads "<amount> <unit> <ingredient>" in imperial
    // measures, and metric ones name the same ingredient), every recipe nutrition, directions
    // on its source page and a well-formed picture.
    void everyRecipeReadsInBothMeasures()
    {
        // Leaves out requirePictures, so recipes without a picture are not filtered away, and asks
        // for more than the catalogue holds.
        const Reply all = Get(m_base.toUtf8() + "mapi/v6/recipes.mobile?q=&start=0&maxResult=100");
        const SearchResult result = SearchRecipeJsonParser::ParseSearchResult(all.Text());
        QVERIFY(result.Recipes.size() >= 40);
        // Equal numbers prove that the page was not cut off at 100 and the loops below really see
        // the whole catalogue.
        QCOMPARE(result.Recipes.size(), result.TotalMatchCount);
        // Filled in the imperial pass and compared in the metric one, so Imperial must stay first
        // in the loop. The other way round, the comparison would meet an empty list.
        QHash<QString, QStringList> imperialNames;
        for (const MeasureUnits measures : {MeasureUnits::Imperial, MeasureUnits::Metric}) {
            AppSettings::SetMeasureUnit(measures);
            for (const Recipe &listed : result.Recipes) {
                Recipe recipe = RecipeById(listed.ServerId.toUtf8(), {});
                RecipeJsonParser::ParseIngredients(recipe);
                RecipeJsonParser::ParseNutrients(recipe);
                RecipeJsonParser::ParseDirections(recipe);
                const QByteArray id = recipe.ServerId.toUtf8();
                QVERIFY2(recipe.Ingredients.size() >= 4, id.constData());
                QStringList names;
                for (const Ingredient &line : recipe.Ingredients) {
                    // Kept in a variable because the check below takes a bare pointer into these
                    // bytes for its failure message.
                    const QByteArray where = id + ": " + line.WholeLine.toUtf8();
                    QVERIFY2(!line.Quantity.ToString().isEmpty() && !line.Name.isEmpty(), where.constData());
                    QVERIFY2(line.WholeLine.endsWith(u' ' + line.Name), where.constData());
                    if (measures == MeasureUnits::Imperial) {
                        // Cuts off the ingredient and the blank before it: "1 1/4 cups flour"
                        // loses 6 characters and leaves "1 1/4 cups".
                        const QString amount = line.WholeLine.chopped(line.Name.size() + 1);
                        // The line may have no unit, the singular or the plural, and one of the
                        // three spellings has to fit exactly. A name that swallowed or lost a word
                        // of the line would leave a rest that fits none.
                        QVERIFY2(amount == AmountText(line.Quantity.ToString(), QString()) ||
                                     amount == AmountText(line.Quantity.ToString(), line.Unit) ||
                                     amount == AmountText(line.Quantity.ToString(), line.UnitPlural),
                                 where.constData());
                    }
                    names.append(line.Name);
                }
                if (measures == MeasureUnits::Imperial)
                    imperialNames.insert(recipe.ServerId, names);
                else
                    QVERIFY2(imperialNames.value(recipe.ServerId) == names, id.constData());
                QVERIFY2(recipe.Nutrients.size() >= 6, id.constData());
                QVERIFY2(recipe.OriginalNumberOfServings > 0 && recipe.TotalTimeInSeconds > 0, id.constData());
                QVERIFY2(QUrl(recipe.SourceRecipeUrl).host() == QLatin1StringView("127.0.0.1"), id.constData());
                // Source page and picture do not depend on the measures, so they are fetched in
                // one of the two passes only.
                if (measures == MeasureUnits::Metric) {
                    const Reply source = Get(recipe.SourceRecipeUrl.toUtf8());
                    QVERIFY2(source.Status == 200 && source.Text().contains(QStringLiteral("<ol><li>")),
                             id.constData());
                    const Reply picture = Get(m_base.toUtf8() + "images/" + id + "=s100");
                    QXmlStreamReader svg(picture.Body);
                    // The reader finds mistakes only as it goes, so the whole document has to be
                    // read before hasError means anything. A mistake also makes atEnd true, so the
                    // loop ends on broken input.
                    while (!svg.atEnd())
                        svg.readNext();
                    QVERIFY2(picture.Status == 200 && !svg.hasError(), id.constData());
                }
            }
        }
    }

    // The demo account already has a name and must not count as new, in contrast to the one made
    // in registrationNamesTheNewProfile.
    void demoAccountAndInstallPingAreServed()
    {
        const User demo = ProfileOf(SignIn(LoginUriBuilder(QStringLiteral("demo@example.org"), samplePassword)));
        QCOMPARE(demo.FirstName, QStringLiteral("Robin"));
        QCOMPARE(demo.LastName, QStringLiteral("Baker"));
        QVERIFY(!demo.IsNewUser);
        // The demo account has a picture of its own, served here; other accounts have none.
        QVERIFY2(demo.PictureUrl.startsWith(m_base), qPrintable(demo.PictureUrl));
        const Reply picture = Get(QUrl(demo.PictureUrl));
        QCOMPARE(picture.Status, 200);
        QCOMPARE(picture.ContentType, QByteArray("image/svg+xml"));
        QXmlStreamReader svg(picture.Body);
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name(), QStringLiteral("svg"));
        while (!svg.atEnd())
            svg.readNext();
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
        // Signing in with the sample password is enough for this address; no registration comes
        // before it.
        const User other = ProfileOf(SignIn(LoginUriBuilder(QStringLiteral("plain@example.org"), samplePassword)));
        QCOMPARE(other.PictureUrl, QString());

        // Only the status matters here. Send labels the body as form data like any other, although
        // it is written as JSON.
        QCOMPARE(Send("POST", QUrl(m_base + QStringLiteral("v1/install")), {}, "{}").Status, 200);
    }

    // The web site's pages: the front page, where shared texts' download link leads, and the
    // legal pages the about screen opens.
    void webSitePagesAreServed_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("title");

        // The empty target leaves the bare base address, which already ends in a slash.
        QTest::newRow("front page") << QByteArray() << QStringLiteral("<title>Orzola</title>");
        QTest::newRow("terms") << QByteArray("terms") << QStringLiteral("<title>Terms of Service</title>");
        QTest::newRow("privacy") << QByteArray("privacy") << QStringLiteral("<title>Privacy Policy</title>");
    }

    void webSitePagesAreServed()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, title);

        const Reply page = Get(m_base.toUtf8() + target);

        QCOMPARE(page.Status, 200);
        QCOMPARE(page.ContentType, QByteArray("text/html; charset=utf-8"));
        QVERIFY2(page.Text().contains(title), page.Body.constData());
    }

    // Covers, for each kind of address, a name that does not exist; the row with the deeper path
    // makes sure that a known recipe id is not matched by its beginning alone.
    void unknownAddressesAreNotFound_data()
    {
        QTest::addColumn<QByteArray>("target");

        QTest::newRow("unknown recipe") << QByteArray("mapi/v6/recipe/no-such-recipe");
        QTest::newRow("recipe with a deeper path") << QByteArray("mapi/v6/recipe/lemon-tart/extra");
        QTest::newRow("unknown image") << QByteArray("images/no-such-recipe=s300");
        QTest::newRow("unknown source page") << QByteArray("sources/no-such-recipe");
        QTest::newRow("picture of an unknown account") << QByteArray("avatars/no-such-cook");
        // This account signs in during demoAccountAndInstallPingAreServed. The expected answer is
        // the same when this test runs alone and the account is unknown.
        QTest::newRow("picture of an account without one") << QByteArray("avatars/plain");
        QTest::newRow("unknown endpoint") << QByteArray("mapi/v6/nothing-here");
    }

    void unknownAddressesAreNotFound()
    {
        QFETCH(QByteArray, target);

        QCOMPARE(Get(m_base.toUtf8() + target).Status, 404);
    }

    // The number after "=s" is the wanted width. Without it the picture is 400 wide, and 99999 is
    // brought down to 2048 instead of being refused.
    void imagesAreWellFormedPicturesOfTheAskedSize_data()
    {
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<QString>("width");

        QTest::newRow("asked size") << QByteArray("=s300") << QStringLiteral("300");
        QTest::newRow("no size") << QByteArray() << QStringLiteral("400");
        QTest::newRow("size out of range") << QByteArray("=s99999") << QStringLiteral("2048");
    }

    void imagesAreWellFormedPicturesOfTheAskedSize()
    {
        QFETCH(QByteArray, suffix);
        QFETCH(QString, width);

        const Reply reply = Get(m_base.toUtf8() + "images/lemon-tart" + suffix);
        QCOMPARE(reply.Status, 200);
        QCOMPARE(reply.ContentType, QByteArray("image/svg+xml"));
        QXmlStreamReader svg(reply.Body);
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name(), QStringLiteral("svg"));
        QCOMPARE(svg.attributes().value(QStringLiteral("width")), width);
        while (!svg.atEnd())
            svg.readNext();
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    }

    // The term matches at the start of a word and in any letter case, so "Ba" finds "thai basil"
    // as well as "bananas".
    void suggestionsParseQueriesThenIngredients()
    {
        const Reply reply = Get(SuggestionsUriBuilder().WithSearchTerm(QStringLiteral("Ba")).Build());
        QCOMPARE(reply.Status, 200);

        // With false the parser returns the two queries followed by the five ingredients; with
        // true, only those five, in the same order.
        QCOMPARE(SuggestionsJsonParser::ParseSuggestions(reply.Text(), false),
                 QStringList({QStringLiteral("tomato basil soup"), QStringLiteral("banana bread"),
                              QStringLiteral("basil"), QStringLiteral("bananas"), QStringLiteral("thai basil"),
                              QStringLiteral("baguette"), QStringLiteral("bacon")}));
        QCOMPARE(SuggestionsJsonParser::ParseSuggestions(reply.Text(), true),
                 QStringList({QStringLiteral("basil"), QStringLiteral("bananas"), QStringLiteral("thai basil"),
                              QStringLiteral("baguette"), QStringLiteral("bacon")}));
    }

    void metadataListsTheFilterVocabulary()
    {
        const Reply reply = Get(m_base.toUtf8() + "api/v1/metadata/mobile");
        QCOMPARE(reply.Status, 200);
        // Parsed once and used twice: as the message type the application reads, and as raw JSON
        // for the lists checked at the end.
        const Json answer = Json::parse(reply.Body.toStdString());
        const MetaDataMessage message = answer.get<MetaDataMessage>();

        // Has to hold before the lines below reach into Data.
        QVERIFY(message.Data.has_value());
        QCOMPARE(message.Data->Courses.value().size(), 8);
        QCOMPARE(message.Data->Cuisines.value().size(), 12);
        QCOMPARE(message.Data->Techniques.value().size(), 10);
        for (const char *list : {"diet", "allergy", "ingredient"})
            QVERIFY2(!answer["en-US"][list].empty(), list);
    }

    void homeFeedPagesAndGlanceParse()
    {
        const Reply page = Get(HomeFeedUriBuilder().WithStart(10).WithLimit(5).Build());
        QCOMPARE(page.Status, 200);
        const QList<Recipe> feed = HomeFeedJsonParser::ParseHomeFeed(page.Text());
        // Five are asked for from position 10 and two come back, so the feed is expected to end
        // after twelve recipes.
        QCOMPARE(feed.size(), 2);
        QCOMPARE(feed.first().ServerId, QStringLiteral("banana-bread"));
        QCOMPARE(feed.first().GroupName, QStringLiteral("Slow Mornings"));

        const Reply glance = Get(GlanceUriBuilder().Build());
        QCOMPARE(glance.Status, 200);
        // The glance answer has the same shape as a feed page, so the same parser reads it; it
        // holds a single recipe.
        const QList<Recipe> tile = HomeFeedJsonParser::ParseHomeFeed(glance.Text());
        QCOMPARE(tile.size(), 1);
        QVERIFY(!tile.first().ImagePath.isEmpty());
    }

    void emailSignInAcceptsOnlyTheSamplePassword_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");

        QTest::newRow("sample password") << QStringLiteral("ada.byron@example.org") << samplePassword << 200;
        // A bare plus sign in a query can be read as a blank, so the address has to survive
        // encoding and decoding. The profile comparison in the test would show a changed one.
        QTest::newRow("address with a plus sign") << QStringLiteral("ada+cakes@example.org") << samplePassword << 200;
        QTest::newRow("other password") << QStringLiteral("ada.byron@example.org") << QStringLiteral("orzola1") << 401;
    }

    void emailSignInAcceptsOnlyTheSamplePassword()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);

        // Uses Get and not SignIn, which would hide the status and the error text of a refusal.
        const Reply reply = Get(LoginUriBuilder(email, password).Build());

        QCOMPARE(reply.Status, status);
        const AuthenticationJsonParser parser;
        if (status == 200) {
            const AuthenticationResult result = parser.ParseAuthenticationResult(reply.Text());
            QVERIFY(result.IsSuccessful);
            QVERIFY(!result.Token.isEmpty());
            // Proves that the token works and belongs to the address that signed in.
            QCOMPARE(ProfileOf(result.Token.toUtf8()).Email, email);
        } else {
            QCOMPARE(parser.ParseAuthError(reply.Text()), QStringLiteral("invalid-password"));
        }
    }

    void profileNeedsAValidToken_data()
    {
        QTest::addColumn<QByteArray>("token");

        // Send leaves out the token header altogether when the token is empty.
        QTest::newRow("no token") << QByteArray();
        QTest::newRow("made-up token") << QByteArray("00000000-0000-0000-0000-000000000000");
    }

    void profileNeedsAValidToken()
    {
        QFETCH(QByteArray, token);

        QCOMPARE(Get(GetUserUriBuilder().Build(), token).Status, 401);
    }

    // The builder with first and last name registers an account, where the one with address and
    // password signs in. The user name is the part of the address before the "@".
    void registrationNamesTheNewProfile()
    {
        const QByteArray token = SignIn(LoginUriBuilder(QStringLiteral("Grace"), QStringLiteral("Hopper"),
                                                        QStringLiteral("grace@example.org"), samplePassword));
        const User user = ProfileOf(token);

        QCOMPARE(user.FirstName, QStringLiteral("Grace"));
        QCOMPARE(user.LastName, QStringLiteral("Hopper"));
        QVERIFY(user.IsNewUser);
        QCOMPARE(user.Username, QStringLiteral("grace"));
    }

    void tasteUpdateReachesTheProfile()
    {
        const QByteArray token = SignIn(LoginUriBuilder(QStringLiteral("taste@example.org"), samplePassword));

        // Form encoding writes a blank as "+" and "^" as "%5E". A choice arrives as number and
        // name, such as "386^Vegan", and the profile gives it back as "vegan"; the allergy called
        // Unknown is dropped without failing the update.
        const Reply update = Send("POST", UpdateUserUriBuilder().Build(), token,
                                  "dislikedIng[]=blue+cheese&diet-preference[]=386%5EVegan"
                                  "&allergy-preference[]=395%5ETree+Nut-Free&allergy-preference[]=1%5EUnknown");
        QCOMPARE(update.Status, 200);
        // Reads the profile in a new request, so the test sees what the program stored and not
        // just its answer to the update.
        const User user = ProfileOf(token);

        QCOMPARE(user.DislikedIngredients, QStringLiteral("blue cheese"));
        QCOMPARE(user.Diets, QStringLiteral("vegan"));
        QCOMPARE(user.Allergies, QStringLiteral("tree-nut-free"));
    }

    void zofAndUnZofChangeTheCollections()
    {
        const QByteArray auth = SignIn(LoginUriBuilder(QStringLiteral("zof.fan@example.org"), samplePassword));
        const QString userName = ProfileOf(auth).Username;
        const MyZofsJsonParser parser;
        // Asks the program anew on each call, so it can be used before and after a change. The
        // result -1 means that the collection is not listed, which the first check rules out.
        const auto allZofsCount = [&] {
            const QUrl list(m_base + QStringLiteral("mapi/v6/collections/%1/images?limit=5").arg(userName));
            for (const Collection &collection : parser.ParseCollections(Get(list, auth).Text())) {
                if (collection.UrlName == QLatin1StringView("all-zofs"))
                    return collection.TotalCount;
            }
            return -1;
        };
        // Later counts are compared with this one, so the test does not depend on how many recipes
        // a fresh account starts with.
        const int before = allZofsCount();
        QVERIFY(before >= 0);

        const Reply zof = Send("POST", ZoffUriBuilder(userName).Build(), auth, "recipe=greek-salad");
        QCOMPARE(zof.Status, 200);
        QVERIFY(parser.ParseSuccess(zof.Text()));
        QCOMPARE(allZofsCount(), before + 1);
        const QList<Recipe> saved = CollectionRecipes(userName, QStringLiteral("all-zofs"), auth);
        // The recipe saved last is expected at the front of the collection.
        QCOMPARE(saved.first().ServerId, QStringLiteral("greek-salad"));
        QVERIFY(saved.first().IsZoffed);

        const Reply yuck = Send("DELETE", YuckUriBuilder(userName, QStringLiteral("greek-salad")).Build(), auth);
        QCOMPARE(yuck.Status, 200);
        QVERIFY(parser.ParseSuccess(yuck.Text()));
        QCOMPARE(allZofsCount(), before);
        // The token is needed here: whether a recipe is saved depends on the account, so without
        // one this check would prove nothing.
        QVERIFY(!RecipeById("greek-salad", auth).IsZoffed);
    }

    void addAndRemoveEditTheNamedCollection()
    {
        const QByteArray auth = SignIn(LoginUriBuilder(QStringLiteral("sorter@example.org"), samplePassword));
        const QString userName = ProfileOf(auth).Username;
        // Returns the ids in the order served, and fetches them again on each call.
        const auto guestRecipes = [&] {
            QStringList ids;
            for (const Recipe &recipe : CollectionRecipes(userName, QStringLiteral("for-guests"), auth))
                ids.append(recipe.ServerId);
            return ids;
        };

        // This address names the collection but no user; the token alone tells whose collection is
        // meant. The address for removing below names both.
        QCOMPARE(Send("POST", QUrl(m_base + QStringLiteral("mapi/v6/collections/for-guests/recipe")), auth,
                      "recipe=mango-lassi")
                     .Status,
                 200);
        QCOMPARE(guestRecipes(), QStringList{QStringLiteral("mango-lassi")});
        // Collections is optional, and the expected value is wrapped the same way because QCOMPARE
        // wants both sides to have one type.
        QCOMPARE(RecipeById("mango-lassi", auth).Collections,
                 std::optional<QStringList>(QStringList{QStringLiteral("for-guests")}));

        const QUrl remove(m_base + QStringLiteral("mapi/v6/collections/") + userName +
                          QStringLiteral("/collection/for-guests/recipes/mango-lassi"));
        QCOMPARE(Send("DELETE", remove, auth).Status, 200);
        QCOMPARE(guestRecipes(), QStringList());
    }

    void collectionsOfAnotherAccountAreRefused()
    {
        const QByteArray token = SignIn(LoginUriBuilder(QStringLiteral("nosy@example.org"), samplePassword));
        // Signs in only to make the account exist, so that the refusals below are about access and
        // not about an unknown user. Its token is not needed.
        SignIn(LoginUriBuilder(QStringLiteral("owner@example.org"), samplePassword));

        // The token is valid but belongs to another account; the request after it carries no token
        // at all.
        const Reply zof = Send("POST", ZoffUriBuilder(QStringLiteral("owner")).Build(), token, "recipe=greek-salad");
        QCOMPARE(zof.Status, 401);
        QCOMPARE(Get(MyZofsUriBuilder(QStringLiteral("owner"), QStringLiteral("all-zofs")).Build()).Status, 401);
    }

    // Starts a program of its own because the log can be read completely only after stopping it,
    // and the shared one is still needed.
    void logNamesMethodAndPathButNeverTheQuery()
    {
        StandInProgram program(m_home.FilePath(QStringLiteral("second-port")));
        const quint16 port = program.WaitForPort();
        QVERIFY(port != 0);
        const QUrl signIn(QStringLiteral("http://127.0.0.1:%1/mapi/v6/auth?type=email"
                                         "&email-address=secret%40example.org&password=hidden-word")
                              .arg(port));
        // The refusal is expected, as the password is a made-up word chosen to be easy to find in
        // the log.
        QCOMPARE(Get(signIn).Status, 401);

        const QByteArray log = program.StopAndReadLog();
        QVERIFY2(log.contains("/mapi/v6/auth"), log.constData());
        // Looks for a piece of each value without special characters, so it would be found whether
        // the log wrote the query encoded or decoded.
        QVERIFY(!log.contains("hidden-word"));
        QVERIFY(!log.contains("secret"));
    }

    // Ports end at 65535, so 70000 is a number but no port. The two hosts differ in the same way:
    // one is a proper address outside loopback, the other a name.
    void badOptionsStopTheProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("eighty")};
        QTest::newRow("port out of range") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("host not loopback") << QStringList{QStringLiteral("--host"), QStringLiteral("192.0.2.1")};
        QTest::newRow("host not an address") << QStringList{QStringLiteral("--host"), QStringLiteral("example.org")};
    }

    void badOptionsStopTheProgram()
    {
        QFETCH(QStringList, arguments);
        const QString portFile = m_home.FilePath(QStringLiteral("refused-port"));

        StandInProgram program(portFile, arguments);

        // A program that keeps running gives -1 here, so accepting a bad option fails the test
        // just like a different exit code.
        QCOMPARE(program.WaitForExit(), 2);
        // The options must be refused before listening starts, and so before a port is written.
        // This also lets the rows share one file name.
        QVERIFY(!QFile::exists(portFile));
    }

private:
    Reply Get(const QUrl &url, const QByteArray &token = {}) { return Send("GET", url, token); }
    // For addresses that are already percent-encoded. They are taken as written, so the tests
    // decide exactly which bytes are sent.
    Reply Get(const QByteArray &url, const QByteArray &token = {})
    {
        return Get(QUrl::fromEncoded(url, QUrl::StrictMode), token);
    }

    // The single way out to the network for the tests. It blocks until the answer is there but
    // keeps the event loop running, which QNetworkAccessManager needs to make progress.
    Reply Send(const QByteArray &method, const QUrl &url, const QByteArray &token = {}, const QByteArray &body = {})
    {
        QNetworkRequest request(url);
        if (!token.isEmpty())
            request.setRawHeader("X-Orzola-Auth-Token", token);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        // The caller owns the reply, and the smart pointer frees it on the timeout path too.
        const std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, waitMs))
            return {};
        // Answers such as 401 and 404 also arrive here with their body, which the error checks
        // read. A failed connection has no status attribute, and the conversion turns that into 0.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }

    // The token of a successful sign-in or registration, empty otherwise.
    QByteArray SignIn(const LoginUriBuilder &address)
    {
        // An empty result makes later requests go out without a token, so a failed sign-in shows
        // up in the checks that follow.
        const Reply reply = Get(address.Build());
        return reply.Status == 200 ? AuthenticationJsonParser().ParseAuthenticationResult(reply.Text()).Token.toUtf8()
                                   : QByteArray();
    }

    // Asks the program each time, so changes made since the last call are seen.
    User ProfileOf(const QByteArray &token)
    {
        return AuthenticationJsonParser().ParseUser(Get(GetUserUriBuilder().Build(), token).Text());
    }

    // Fetches and loads one recipe; tests that look at ingredients, nutrients or directions have
    // to call the matching parse methods afterwards.
    Recipe RecipeById(const QByteArray &id, const QByteArray &token)
    {
        const Reply reply = Get(m_base.toUtf8() + "mapi/v6/recipe/" + id, token);
        return RecipeJsonParser::LoadRecipeFromJToken(RecipeJsonParser::LoadJsonFromString(reply.Text()));
    }

    // The token must belong to the named user, as the list is refused to others.
    QList<Recipe> CollectionRecipes(const QString &userName, const QString &collectionName, const QByteArray &token)
    {
        return MyZofsJsonParser().ParseMyZofs(Get(MyZofsUriBuilder(userName, collectionName).Build(), token).Text());
    }

    // Declared before the program, and so destroyed after it: the directory outlives the process
    // that writes into it.
    Testing::TemporaryHome m_home;
    std::unique_ptr<StandInProgram> m_program;
    // Ends in a slash, so paths are appended without one. Empty until initTestCase knows the port.
    QString m_base;
    QNetworkAccessManager m_network;
    // Collects the warnings of both parsers; init empties it and cleanup expects it to be empty
    // still.
    std::shared_ptr<RecordingAnalyticsService> m_analytics = std::make_shared<RecordingAnalyticsService>();
};

// Provides an application object with an event loop for the network and process classes, but needs
// no display.
QTEST_GUILESS_MAIN(StandInProgramTest)
#include "StandInProgramTest.moc"
