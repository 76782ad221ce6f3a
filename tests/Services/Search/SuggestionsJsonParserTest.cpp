/*
 * Checks which suggestion texts the parser takes from a service answer and which answers it
 * refuses. A slot ending in "_data" fills a table, and Qt Test runs the slot of the same name
 * without that ending once per row. The first pair compares whole lists, so order counts: query
 * texts come before ingredients. The second pair expects an exception. Read together, the tables
 * draw the line between odd shapes that merely yield fewer texts and shapes that fail.
 */
#include "Services/Search/SuggestionsJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "support/Fixtures.h"

#include <QTest>

#include <nlohmann/json.hpp>

using Orzola::SuggestionsJsonParser;
using Json = SuggestionsJsonParser::Json;

class SuggestionsJsonParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsQueriesThenIngredients_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("useOnlyIngredients");
        QTest::addColumn<QStringList>("expected");

        // The first two rows share this text, so only the flag can account for the three query
        // texts missing from the second.
        const QString answer = QString::fromUtf8(Orzola::Testing::Fixture("search/suggestions.json"));
        const QStringList ingredients{QStringLiteral("apple"), QStringLiteral("apple juice")};
        const QString onlyIngredients = QStringLiteral(R"("ingredients":["apple","apple juice"])");
        // Puts a raw JSON value under "searches": withSearches("[]") gives
        // {"searches":[],"ingredients":["apple","apple juice"]}.
        const auto withSearches = [&](const char *searches) {
            return QStringLiteral("{\"searches\":") + QLatin1StringView(searches) + u',' + onlyIngredients + u'}';
        };

        QTest::newRow("query search") << answer << false
                                      << QStringList{QStringLiteral("apple pie"), QStringLiteral("apple crumble"),
                                                     QStringLiteral("apple cake")} +
                                             ingredients;
        QTest::newRow("ingredient search") << answer << true << ingredients;
        QTest::newRow("searches empty") << withSearches("[]") << false << ingredients;
        QTest::newRow("searches missing") << u'{' + onlyIngredients + u'}' << false << ingredients;
        QTest::newRow("searches null") << withSearches("null") << false << ingredients;
        QTest::newRow("searches a single text") << withSearches(R"("apple pie")") << false << ingredients;
        QTest::newRow("searches an empty object") << withSearches("{}") << false << ingredients;
        // With the flag false, a filled object under "searches" fails, as a row of the second
        // table shows; with it true, the bad value must not matter.
        QTest::newRow("searches unread for an ingredient search") << withSearches(R"({"a":{}})") << true << ingredients;
        QTest::newRow("numbers as texts") << QStringLiteral(R"({"ingredients":[7,1.5]})") << false
                                          << QStringList{QStringLiteral("7"), QStringLiteral("1.5")};
        QTest::newRow("non-ASCII kept") << QStringLiteral(R"({"searches":["cr\u00e8me br\u00fbl\u00e9e"]})") << false
                                        << QStringList{QStringLiteral("crème brûlée")};
        QTest::newRow("neither list") << QStringLiteral(R"({"other":["x"]})") << false << QStringList();
        // Empty and null text are no valid JSON either, yet they give an empty list instead of an
        // exception.
        QTest::newRow("empty text") << QStringLiteral("") << false << QStringList();
        QTest::newRow("no text") << QString() << false << QStringList();
    }

    void readsQueriesThenIngredients()
    {
        QFETCH(QString, answer);
        QFETCH(bool, useOnlyIngredients);
        QFETCH(QStringList, expected);

        QCOMPARE(SuggestionsJsonParser::ParseSuggestions(answer, useOnlyIngredients), expected);
    }

    void unreadableAnswersFailWithTheReadersException_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("useOnlyIngredients");

        QTest::newRow("not JSON") << QStringLiteral("<html>timeout</html>") << false;
        QTest::newRow("truncated") << QStringLiteral("{\"searches\":[\"app") << false;
        // Valid JSON, but no object at the root, so it fails where empty text does not.
        QTest::newRow("literal null") << QStringLiteral("null") << true;
        QTest::newRow("root an array") << QStringLiteral(R"(["apple"])") << false;
        QTest::newRow("root a text") << QStringLiteral(R"("apple")") << false;
        QTest::newRow("searches an object") << QStringLiteral(R"({"searches":{"a":"apple"}})") << false;
        QTest::newRow("searches of objects") << QStringLiteral(R"({"searches":[{"q":"apple"}]})") << false;
        // The flag is true, so the failure has to come from the ingredients.
        QTest::newRow("ingredients of arrays") << QStringLiteral(R"({"ingredients":[["apple"]]})") << true;
    }

    void unreadableAnswersFailWithTheReadersException()
    {
        QFETCH(QString, answer);
        QFETCH(bool, useOnlyIngredients);

        QVERIFY_THROWS_EXCEPTION(Orzola::JsonException,
                                 SuggestionsJsonParser::ParseSuggestions(answer, useOnlyIngredients));
    }
};

QTEST_GUILESS_MAIN(SuggestionsJsonParserTest)
#include "SuggestionsJsonParserTest.moc"
