/*
 * Feeds search answers, written inline or read from a fixture, to SearchRecipeJsonParser and
 * checks the match count, the recipes, their order and the JSON text each one keeps. An answer
 * whose overall shape is wrong must fail as a JsonException, while a single recipe with an
 * unexpected member is kept and reported through analytics. The recipes go through
 * RecipeJsonParser, which gets its analytics from a static factory; init installs a new recorder
 * there before each test, so warnings do not carry over.
 */
#include "Services/Search/SearchRecipeJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Services/Json/RecipeJsonParser.h"
#include "support/Fixtures.h"
#include "support/RecordingAnalyticsService.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using Orzola::JsonException;
using Orzola::RecipeJsonParser;
using Orzola::RecordingAnalyticsService;
using Orzola::SearchRecipeJsonParser;
using Orzola::SearchResult;
using Json = SearchRecipeJsonParser::Json;

class SearchRecipeJsonParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        // The lambda holds its own shared pointer, so the recorder stays alive for the static
        // factory even after m_analytics is replaced.
        RecipeJsonParser::SetAnalyticsServiceFactory([analytics = m_analytics] { return analytics; });
    }

    void totalMatchCountAndRecipesFollowTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("totalMatchCount");
        QTest::addColumn<int>("recipeCount");

        // An empty object counts as a recipe, so two of them give two recipes although the count
        // says 12; neither number is derived from the other.
        QTest::newRow("count a number") << QByteArray(R"({"totalMatchCount":12,"matches":[{},{}]})") << 12 << 2;
        QTest::newRow("count a text") << QByteArray(R"({"totalMatchCount":"12","matches":[{}]})") << 12 << 1;
        // Blanks around the digits are dropped and a negative count is passed on as it is: " -3 "
        // gives -3.
        QTest::newRow("count a text with blanks and sign")
            << QByteArray(R"({"totalMatchCount":" -3 ","matches":[]})") << -3 << 0;
        // A float is accepted when it has no fraction, so 7.0 gives 7, while 12.5 is refused
        // further down.
        QTest::newRow("count a whole float") << QByteArray(R"({"totalMatchCount":7.0,"matches":[]})") << 7 << 0;
        // A missing or null count reads as 0 and does not stop the recipes from being read.
        QTest::newRow("count missing") << QByteArray(R"({"matches":[{}]})") << 0 << 1;
        QTest::newRow("count null") << QByteArray(R"({"totalMatchCount":null,"matches":[]})") << 0 << 0;
        QTest::newRow("matches empty") << QByteArray(R"({"totalMatchCount":4,"matches":[]})") << 4 << 0;
        // The upper limit of a 32-bit int; 3000000000 lies beyond it and must fail rather than
        // wrap around.
        QTest::newRow("largest count") << QByteArray(R"({"totalMatchCount":2147483647,"matches":[]})") << 2147483647
                                       << 0;
    }

    void totalMatchCountAndRecipesFollowTheAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, totalMatchCount);
        QFETCH(int, recipeCount);

        const SearchResult result = SearchRecipeJsonParser::ParseSearchResult(QString::fromUtf8(answer));

        QCOMPARE(result.TotalMatchCount, totalMatchCount);
        QCOMPARE(result.Recipes.size(), recipeCount);
    }

    void unreadableAnswersFailAsJsonException_data()
    {
        QTest::addColumn<QByteArray>("answer");

        QTest::newRow("not JSON") << QByteArray("<html><body>Bad gateway</body></html>");
        QTest::newRow("truncated") << QByteArray(R"({"totalMatchCount":3,"matches":[{"id":"a")");
        QTest::newRow("empty text") << QByteArray();
        QTest::newRow("root an array") << QByteArray(R"([{"matches":[]}])");
        QTest::newRow("root null") << QByteArray("null");
        // Unlike the count, matches is required: absent, null or of another type, it makes the
        // answer unreadable.
        QTest::newRow("no matches") << QByteArray(R"({"totalMatchCount":3})");
        QTest::newRow("matches null") << QByteArray(R"({"totalMatchCount":3,"matches":null})");
        QTest::newRow("matches an object") << QByteArray(R"({"matches":{"a":{}}})");
        QTest::newRow("matches a text") << QByteArray(R"({"matches":"none"})");
        // One element of the wrong type rejects the whole answer, including the valid match before
        // it.
        QTest::newRow("a match not an object") << QByteArray(R"({"matches":[{},1]})");
        QTest::newRow("count not digits") << QByteArray(R"({"totalMatchCount":"abc","matches":[]})");
        // An empty text is an error and not 0, in contrast to a missing or null count.
        QTest::newRow("count empty text") << QByteArray(R"({"totalMatchCount":"","matches":[]})");
        QTest::newRow("count fractional") << QByteArray(R"({"totalMatchCount":12.5,"matches":[]})");
        QTest::newRow("count beyond 32 bits") << QByteArray(R"({"totalMatchCount":3000000000,"matches":[]})");
        QTest::newRow("count a Boolean") << QByteArray(R"({"totalMatchCount":true,"matches":[]})");
        QTest::newRow("count an object") << QByteArray(R"({"totalMatchCount":{"n":1},"matches":[]})");
    }

    void unreadableAnswersFailAsJsonException()
    {
        QFETCH(QByteArray, answer);

        try {
            SearchRecipeJsonParser::ParseSearchResult(QString::fromUtf8(answer));
            QFAIL("no JsonException");
        } catch (const JsonException &e) {
            QCOMPARE(e.Message(), JsonException::ParseMessage);
            // Checked first because rethrowing a null exception pointer is undefined behaviour.
            QVERIFY(e.InnerException());
            // The inner failure is the JSON reader's own.
            QVERIFY_THROWS_EXCEPTION(Json::exception, std::rethrow_exception(e.InnerException()));
        }
    }

    void pageKeepsEveryMatchInOrderWithItsOwnJson()
    {
        const QByteArray answer = Orzola::Testing::Fixture("search/page.json");

        const SearchResult result = SearchRecipeJsonParser::ParseSearchResult(QString::fromUtf8(answer));

        QCOMPARE(result.TotalMatchCount, 57);
        QCOMPARE(result.Recipes.size(), 2);
        // Both sides are parsed and written out again, so the comparison looks at content and
        // order and not at the spacing of the fixture.
        const Json matches = Json::parse(answer.toStdString()).at("matches");
        for (int i = 0; i < 2; ++i)
            QCOMPARE(Json::parse(result.Recipes[i].Json.toStdString()).dump(), matches.at(std::size_t(i)).dump());
        QCOMPARE(result.Recipes[0].ServerId, QStringLiteral("Lemon-Tart-1234567"));
        QCOMPARE(result.Recipes[0].SourceName, QStringLiteral("Tarts & Co"));
        QCOMPARE(result.Recipes[0].ImagePath, QStringLiteral("https://images.example/tart"));
        QCOMPARE(result.Recipes[0].Zofs, 12);
        QCOMPARE(result.Recipes[1].Name, QStringLiteral("Plum Tart"));
        // A match without a usable image still yields a recipe, with an empty path.
        QVERIFY(result.Recipes[1].ImagePath.isEmpty());
    }

    // Whether the answer is compact or not, each recipe keeps its match as the library's compact text.
    void everyRecipeKeepsItsMatchAsCompactText_data()
    {
        QTest::addColumn<QByteArray>("answer");

        const QByteArray page = Orzola::Testing::Fixture("search/page.json");
        QTest::newRow("indented page") << page;
        // The same data as the indented row, rewritten without spacing, so both rows must give
        // identical recipes.
        QTest::newRow("compact page") << QByteArray::fromStdString(Json::parse(page.toStdString()).dump());
        QTest::newRow("compact with escapes and numbers written otherwise")
            << QByteArray(R"({"matches":[{"id":"a","u":"https:\/\/x.example","n":"Cr\u00e8me\n","q":[1.50,1e2,-0]},)"
                          R"({"id":"b","q":12.5}],"totalMatchCount":2})");
        // The emoji takes two UTF-16 units in a QString but four bytes in UTF-8, so positions
        // counted in one form do not fit the other.
        QTest::newRow("compact with characters beyond ASCII")
            << QByteArray(R"({"totalMatchCount":1,"matches":[{"id":"Crème-brûlée-😀","name":"日本","zofs":{}}]})");
        // The byte FF is not valid UTF-8. QString::fromUtf8 puts a replacement character in its
        // place, and the overload taking bytes must arrive at the same text instead of failing.
        QTest::newRow("compact with bytes that are no UTF-8") << QByteArray("{\"matches\":[{\"id\":\"a\xff\"},{}]}");
    }

    void everyRecipeKeepsItsMatchAsCompactText()
    {
        QFETCH(QByteArray, answer);
        // The expectation goes through QString first, so invalid bytes are already replaced;
        // parsing them raw would throw.
        const Json matches = Json::parse(QString::fromUtf8(answer).toStdString()).at("matches");

        const SearchResult fromText = SearchRecipeJsonParser::ParseSearchResult(QString::fromUtf8(answer));
        // The overloads for text and for bytes must agree on each recipe.
        const SearchResult fromBytes = SearchRecipeJsonParser::ParseSearchResult(answer);

        QCOMPARE(fromText.Recipes.size(), qsizetype(matches.size()));
        QCOMPARE(fromBytes.Recipes.size(), qsizetype(matches.size()));
        for (std::size_t i = 0; i < matches.size(); ++i) {
            const QString compact = QString::fromStdString(matches[i].dump());
            QCOMPARE(fromText.Recipes[qsizetype(i)].Json, compact);
            QCOMPARE(fromBytes.Recipes[qsizetype(i)].Json, compact);
        }
    }

    void recipeNotAsExpectedIsKeptAndReported()
    {
        const QByteArray answer = Orzola::Testing::Fixture("search/page.json");

        const SearchResult result = SearchRecipeJsonParser::ParseSearchResult(QString::fromUtf8(answer));

        QCOMPARE(result.Recipes.size(), 2);
        // Both recipes are kept, and the single warning names the member at fault and the recipe
        // it belongs to.
        QCOMPARE(m_analytics->Warnings.size(), 1);
        QVERIFY(m_analytics->Warnings[0].contains(QLatin1StringView("[zofs]")));
        QVERIFY(m_analytics->Warnings[0].contains(QLatin1StringView("Plum-Tart-7654321")));
        // Nothing but the warning may have been sent.
        QCOMPARE(m_analytics->OtherSends, QStringList());
    }

private:
    // Shared with the factory set in init, so a test can read what the parser reported.
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
};

QTEST_GUILESS_MAIN(SearchRecipeJsonParserTest)
#include "SearchRecipeJsonParserTest.moc"
