/*
 * Pins down how RecipeJsonParser turns recipe JSON into Recipe fields, and how it reacts to input
 * of the wrong shape. Most tests start from one complete recipe, change it with a JSON Patch, run
 * a parse operation and compare the fields as readable text. Badly shaped members should lead to a
 * fallback value and a single warning that lists their keys, while unreadable JSON and a few
 * structural errors should throw JsonException. Before each run init() installs a fresh recording
 * analytics service, and WarnedKeys() reads the keys back from what it recorded.
 */
#include "Services/Json/RecipeJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Settings/AppSettings.h"
#include "support/Fixtures.h"
#include "support/RecordingAnalyticsService.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Orzola::Ingredient;
using Orzola::JsonException;
using Orzola::MeasureUnits;
using Orzola::Nutrient;
using Orzola::Recipe;
using Orzola::RecipeJsonParser;
using Orzola::RecordingAnalyticsService;
using Json = RecipeJsonParser::Json;

namespace {

// What a test expects of the fields LoadRecipeFromJToken fills; "~" stands for no text.
struct RecipeFields
{
    // The defaults describe the unpatched recipe, so a row states just the fields its patch
    // changes. A change to the fixture has to be repeated here.
    QString ServerId = QStringLiteral("Lemon-Tart-&-Berries-1234567");
    QString Name = QStringLiteral("Lemon Tart & Berries");
    QString SourceName = QStringLiteral("Tarts & Co");
    QString ImagePath = QStringLiteral("https://images.example/tart");
    int Zofs = 12;
    bool IsZoffed = false;
    // No value means the collections were missing or null; an empty list means the JSON held an
    // empty array.
    std::optional<QStringList> Collections = QStringList{QStringLiteral("Desserts"), QStringLiteral("Summer")};
};

using FieldsChange = std::function<void(RecipeFields &)>;

const QString noText = QStringLiteral("~");
// Prefix and separator frame the key list in a warning: prefix, keys joined by commas, separator,
// indented JSON. WarnedKeys() cuts the keys out between them, so both must match the parser's
// wording to the character.
const QString warningPrefix = QStringLiteral("RecipeJsonParser - unexpected json format. [");
const QString warningSeparator = QStringLiteral("] \r\n json: \r\n");

QString Described(const QString &text)
{
    // Qt treats a null and an empty QString as equal, so comparing them directly would hide the
    // difference. Here null becomes "~" and empty stays empty.
    return text.isNull() ? noText : text;
}

QString Described(const Ingredient &ingredient)
{
    // Seven parts in a fixed order, for example "butter|1/2 cup butter|0.5|cup|cups|fraction|8".
    // An empty unit and plural show as three bars in a row, as in "3|||fraction"; a null one would
    // show as "~".
    return QStringList{Described(ingredient.Name),
                       Described(ingredient.WholeLine),
                       ingredient.Quantity.ToString(),
                       Described(ingredient.Unit),
                       Described(ingredient.UnitPlural),
                       ingredient.IsDecimal ? QStringLiteral("decimal") : QStringLiteral("fraction"),
                       QString::number(ingredient.OriginalNumberOfServings)}
        .join(u'|');
}

QString Described(const Nutrient &nutrient)
{
    // Five parts: name, display quantity, unit, percent, numeric quantity. "Sodium|5||-1|0" thus
    // has no unit, -1 where no percent was read and 0 where no numeric value was read.
    return QStringList{Described(nutrient.Name), Described(nutrient.DisplayQuantity()), Described(nutrient.Unit),
                       QString::number(nutrient.Percent), QString::number(nutrient.Quantity)}
        .join(u'|');
}

// Describes a list element by element through the overload for its type. It serves ingredients and
// nutrients as well as a QStringList, whose null entries become "~".
template <typename Element>
QStringList Described(const QList<Element> &elements)
{
    QStringList described;
    for (const Element &element : elements)
        described.append(Described(element));
    return described;
}

// Absent and empty are told apart.
QStringList Described(const std::optional<QStringList> &texts)
{
    // A missing list turns into the single entry "(absent)", while an empty list stays empty, so
    // the two can't compare equal.
    return texts ? Described(*texts) : QStringList{QStringLiteral("(absent)")};
}

Json CompleteRecipe()
{
    // Parsed anew on each call, so a caller may change its tree without affecting another test.
    return Json::parse(Orzola::Testing::Fixture("recipes/complete-recipe.json").toStdString());
}

// The complete recipe changed by a JSON Patch; an empty patch changes nothing.
Json Patched(const QByteArray &patch)
{
    // Empty text is no JSON and would make Json::parse throw, hence the separate branch. The patch
    // works on a copy, and "replace" and "remove" throw when their path does not exist, so the
    // fixture must contain the members the rows name.
    return patch.isEmpty() ? CompleteRecipe() : CompleteRecipe().patch(Json::parse(patch.toStdString()));
}

Recipe RecipeWithJson(const Json &json)
{
    Recipe recipe;
    // The Parse operations read this text, not a tree. It is indented here, unlike the compact
    // text LoadRecipeFromJToken stores, so they must cope with whitespace.
    recipe.Json = QString::fromStdString(json.dump(2));
    return recipe;
}

// The text of the JsonException that the call throws, or a note that it threw none.
QString JsonFailureOf(const std::function<void()> &call)
{
    // Other exception types pass through and fail the test, so a library exception that the parser
    // lets escape is not mistaken for a JsonException.
    try {
        call();
    } catch (const JsonException &e) {
        return e.Message();
    }
    return QStringLiteral("no JsonException");
}

} // namespace

// Needed so that these types can be columns of test data and be read with QFETCH.
Q_DECLARE_METATYPE(RecipeFields)
Q_DECLARE_METATYPE(MeasureUnits)

class RecipeJsonParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first init() touches AppSettings, so settings kept under
        // XDG_CONFIG_HOME go to a temporary directory and not to the user's own configuration.
        QVERIFY(m_configHome.isValid());
        qputenv("XDG_CONFIG_HOME", m_configHome.path().toUtf8());
    }

    void init()
    {
        // Runs before each test and each data row, so warnings from one row can't show up in the
        // next.
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        // The lambda holds its own shared pointer, which keeps the recorder alive as long as the
        // factory. Since the parser keeps the service it created, setting a factory must also drop
        // the earlier one, or warnings would go to the recorder of a previous row.
        RecipeJsonParser::SetAnalyticsServiceFactory([analytics = m_analytics] { return analytics; });
        // A row of the ingredient test may have left Metric behind.
        Orzola::AppSettings::SetMeasureUnit(MeasureUnits::Imperial);
    }

    // Checked after each row: whatever a test does, it must leave OtherSends empty.
    void cleanup() { QCOMPARE(m_analytics->OtherSends, QStringList()); }

    void loadRecipeReadsFieldsTolerantly_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<RecipeFields>("expected");
        QTest::addColumn<QStringList>("warnedKeys");

        const auto row = [](const char *name, const QByteArray &patch, const FieldsChange &change,
                            const QStringList &keys) {
            // Starts from the defaults, lets the row change them, then adds patch, expected fields
            // and expected keys in column order.
            RecipeFields expected;
            change(expected);
            QTest::newRow(name) << patch << expected << keys;
        };
        const FieldsChange unchanged = [](RecipeFields &) {};

        // The empty patch leaves the recipe complete, so the defaults are tested as they stand.
        row("complete", "", unchanged, {});
        // Unknown members are ignored without a warning, both at the root and inside a known
        // object.
        row("extra fields", R"([{"op":"add","path":"/rating","value":{"stars":4}},
                                {"op":"add","path":"/zofs/extra","value":[1,2]}])",
            unchanged, {});
        // A missing zofs is reported, unlike the empty object and the null further down, which
        // give 0 in silence.
        row("no zofs", R"([{"op":"remove","path":"/zofs"}])", [](RecipeFields &f) { f.Zofs = 0; },
            {QStringLiteral("zofs")});
        // The text "3" is read as the integer 3, and a this-user of "someone" sets IsZoffed.
        row("zofs count as text and another user",
            R"([{"op":"replace","path":"/zofs","value":{"count":"3","this-user":"someone"}}])",
            [](RecipeFields &f) {
                f.Zofs = 3;
                f.IsZoffed = true;
            },
            {});
        // With a count but no this-user the recipe still ends up with IsZoffed set. An empty zofs
        // object, two rows on, leaves it unset.
        row("zofs count alone counts as saved", R"([{"op":"replace","path":"/zofs","value":{"count":5}}])",
            [](RecipeFields &f) {
                f.Zofs = 5;
                f.IsZoffed = true;
            },
            {});
        row("zofs empty", R"([{"op":"replace","path":"/zofs","value":{}}])", [](RecipeFields &f) { f.Zofs = 0; }, {});
        row("zofs null", R"([{"op":"replace","path":"/zofs","value":null}])", [](RecipeFields &f) { f.Zofs = 0; }, {});
        // The warning names the outer member zofs, not the count inside it that failed.
        row("zofs count not an integer", R"([{"op":"replace","path":"/zofs/count","value":"lots"}])",
            [](RecipeFields &f) { f.Zofs = 0; }, {QStringLiteral("zofs")});
        // A fraction is not rounded or cut to 2; it counts as unreadable and gives 0.
        row("zofs count fractional", R"([{"op":"replace","path":"/zofs/count","value":2.5}])",
            [](RecipeFields &f) { f.Zofs = 0; }, {QStringLiteral("zofs")});
        // The count is read before this-user, so it stays 12 although the later read fails.
        row("zofs this-user an object keeps the count", R"([{"op":"replace","path":"/zofs/this-user","value":{}}])",
            unchanged, {QStringLiteral("zofs")});
        row("zofs an array", R"([{"op":"replace","path":"/zofs","value":[1]}])", [](RecipeFields &f) { f.Zofs = 0; },
            {QStringLiteral("zofs")});
        // Covers named, decimal and hexadecimal entities in one name; both &#34; and &#x22; become
        // a double quote.
        row("entities in the name",
            R"([{"op":"replace","path":"/name","value":"Mom&rsquo;s &#34;Cr&egrave;me&#x22; &frac12;"}])",
            [](RecipeFields &f) { f.Name = QStringLiteral("Mom\u2019s \"Crème\" \u00BD"); }, {});
        row("id an object", R"([{"op":"replace","path":"/id","value":{"v":1}}])",
            [](RecipeFields &f) { f.ServerId = QString(); }, {QStringLiteral("id")});
        // A plain number is accepted as text without a warning. Objects and arrays are what make
        // an id unreadable.
        row("id a number", R"([{"op":"replace","path":"/id","value":12345}])",
            [](RecipeFields &f) { f.ServerId = QStringLiteral("12345"); }, {});
        // The keys come in the order the fields are read, with id before zofs, and both go into
        // one warning.
        row("id and zofs failing in order",
            R"([{"op":"replace","path":"/id","value":[]},{"op":"remove","path":"/zofs"}])",
            [](RecipeFields &f) {
                f.ServerId = QString();
                f.Zofs = 0;
            },
            {QStringLiteral("id"), QStringLiteral("zofs")});
        // Missing and null both give a null text and no warning; the array in the next row gives
        // null too, but is reported.
        row("no id and null name", R"([{"op":"remove","path":"/id"},{"op":"replace","path":"/name","value":null}])",
            [](RecipeFields &f) {
                f.ServerId = QString();
                f.Name = QString();
            },
            {});
        row("name an array", R"([{"op":"replace","path":"/name","value":["a"]}])",
            [](RecipeFields &f) { f.Name = QString(); }, {QStringLiteral("name")});
        // An empty text stays empty and does not become null, which Described() makes visible.
        row("empty name", R"([{"op":"replace","path":"/name","value":""}])",
            [](RecipeFields &f) { f.Name = QStringLiteral(""); }, {});
        // A source that is a text has no display name to read and is passed over in silence,
        // whereas an array is reported.
        row("source a text", R"([{"op":"replace","path":"/source","value":"Tarts"}])",
            [](RecipeFields &f) { f.SourceName = QString(); }, {});
        row("source an array", R"([{"op":"replace","path":"/source","value":["Tarts"]}])",
            [](RecipeFields &f) { f.SourceName = QString(); }, {QStringLiteral("source")});
        row("source display name an object", R"([{"op":"replace","path":"/source/sourceDisplayName","value":{}}])",
            [](RecipeFields &f) { f.SourceName = QString(); }, {QStringLiteral("source")});
        row("no images", R"([{"op":"remove","path":"/images"}])", [](RecipeFields &f) { f.ImagePath = QString(); }, {});
        row("empty images", R"([{"op":"replace","path":"/images","value":[]}])",
            [](RecipeFields &f) { f.ImagePath = QString(); }, {});
        // A first image of the wrong kind is reported under resizableImageUrl, the member being
        // looked up, and not under images. Missing images, an empty array and an image without
        // address are silent.
        row("first image a text", R"([{"op":"replace","path":"/images/0","value":"https://images.example/x"}])",
            [](RecipeFields &f) { f.ImagePath = QString(); }, {QStringLiteral("resizableImageUrl")});
        // Images are not walked by member as ingredient lines are: the address inside "a" is not
        // taken.
        row("images an object", R"([{"op":"replace","path":"/images","value":{"a":{"resizableImageUrl":"x"}}}])",
            [](RecipeFields &f) { f.ImagePath = QString(); }, {QStringLiteral("resizableImageUrl")});
        row("first image without address", R"([{"op":"replace","path":"/images/0","value":{}}])",
            [](RecipeFields &f) { f.ImagePath = QString(); }, {});
        row("image address with entities",
            R"([{"op":"replace","path":"/images/0/resizableImageUrl","value":"https://i.example/a?x=1&amp;y=2"}])",
            [](RecipeFields &f) { f.ImagePath = QStringLiteral("https://i.example/a?x=1&y=2"); }, {});
        // Null and missing collections leave the optional without a value, while the empty array
        // below gives a list without entries.
        row("null collections", R"([{"op":"replace","path":"/collections","value":null}])",
            [](RecipeFields &f) { f.Collections.reset(); }, {});
        row("no collections", R"([{"op":"remove","path":"/collections"}])",
            [](RecipeFields &f) { f.Collections.reset(); }, {});
        row("empty collections", R"([{"op":"replace","path":"/collections","value":[]}])",
            [](RecipeFields &f) { f.Collections = QStringList(); }, {});
        // All three entries survive: 7 turns into "7" and null into a null text, so positions are
        // kept.
        row("collections with a number and null", R"([{"op":"replace","path":"/collections","value":["A",7,null]}])",
            [](RecipeFields &f) {
                f.Collections = QStringList{QStringLiteral("A"), QStringLiteral("7"), QString()};
            },
            {});
    }

    void loadRecipeReadsFieldsTolerantly()
    {
        QFETCH(QByteArray, patch);
        QFETCH(RecipeFields, expected);
        QFETCH(QStringList, warnedKeys);
        const Json json = Patched(patch);

        const Recipe recipe = RecipeJsonParser::LoadRecipeFromJToken(json);

        // Texts go through Described(), so a null where an empty text is expected fails.
        QCOMPARE(Described(recipe.ServerId), Described(expected.ServerId));
        QCOMPARE(Described(recipe.Name), Described(expected.Name));
        QCOMPARE(Described(recipe.SourceName), Described(expected.SourceName));
        QCOMPARE(Described(recipe.ImagePath), Described(expected.ImagePath));
        QCOMPARE(recipe.Zofs, expected.Zofs);
        QCOMPARE(recipe.IsZoffed, expected.IsZoffed);
        QCOMPARE(Described(recipe.Collections), Described(expected.Collections));
        // The stored text must be the compact dump of the whole patched tree, including members
        // that could not be read or are unknown.
        QCOMPARE(recipe.Json, QString::fromStdString(json.dump()));
        QCOMPARE(WarnedKeys(), warnedKeys);
    }

    void loadRecipeLetsUnreadableRecipesFail_data()
    {
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("root an array") << QByteArray(R"([{"id":"a"}])");
        QTest::newRow("root a text") << QByteArray(R"("recipe")");
        // Unlike a badly shaped name or source, collections that are neither an array nor null
        // make the whole load fail, and so does an entry that is an object.
        QTest::newRow("collections a text") << QByteArray(R"({"id":"a","collections":"Desserts"})");
        QTest::newRow("collections an object") << QByteArray(R"({"id":"a","collections":{"a":"b"}})");
        QTest::newRow("collection an object") << QByteArray(R"({"id":"a","collections":[{"a":"b"}]})");
    }

    void loadRecipeLetsUnreadableRecipesFail()
    {
        QFETCH(QByteArray, json);
        const Json token = Json::parse(json.toStdString());

        // The caller gets the general parse message, whichever part of the recipe was at fault.
        QCOMPARE(JsonFailureOf([&] { RecipeJsonParser::LoadRecipeFromJToken(token); }), JsonException::ParseMessage);
        // A load that throws sends no warning before it does.
        QCOMPARE(m_analytics->Warnings, QStringList());
    }

    void loadRecipeKeepsJsonCompactInMemberOrder()
    {
        // The members are deliberately not in alphabetical order: a tree that sorts its keys would
        // put "a" first and fail. The entity must stay encoded in the stored JSON, although the
        // name read from it is decoded.
        const Json json = RecipeJsonParser::LoadJsonFromString(QStringLiteral(
            R"({"zofs":{"this-user":"none","count":1},"name":"Pie &amp; Tea","id":"p","images":[],"a":{}})"));

        const Recipe recipe = RecipeJsonParser::LoadRecipeFromJToken(json);

        QCOMPARE(recipe.Json,
                 QStringLiteral(
                     R"({"zofs":{"this-user":"none","count":1},"name":"Pie &amp; Tea","id":"p","images":[],"a":{}})"));
    }

    void warningNamesTheFailedKeysAndTheJson()
    {
        // Here id has the wrong type and zofs is missing, which gives one warning "[id,zofs]"
        // rather than two. The JSON follows with an indent of two, and the name is still read.
        const Json json = Json::parse(R"({"id":{"x":1},"name":"Soup"})");

        const Recipe recipe = RecipeJsonParser::LoadRecipeFromJToken(json);

        QCOMPARE(m_analytics->Warnings,
                 QStringList{QStringLiteral("RecipeJsonParser - unexpected json format. [id,zofs] \r\n json: \r\n"
                                            "{\n  \"id\": {\n    \"x\": 1\n  },\n  \"name\": \"Soup\"\n}")});
        QCOMPARE(recipe.Name, QStringLiteral("Soup"));
    }

    void loadJsonFromStringRejectsUnreadableText_data()
    {
        QTest::addColumn<QString>("text");

        const QString complete = QString::fromStdString(CompleteRecipe().dump());
        // Cutting at half leaves open objects, and the next row lacks just the closing brace.
        // Neither may be returned as a partial tree.
        QTest::newRow("truncated") << complete.left(complete.size() / 2);
        QTest::newRow("cut before the last brace") << complete.chopped(1);
        QTest::newRow("no text") << QString();
        QTest::newRow("blank") << QStringLiteral("  ");
        QTest::newRow("markup") << QStringLiteral("<html><body>Service unavailable</body></html>");
        // A complete value followed by more text must fail too, so the parser has to check that it
        // reached the end of the input.
        QTest::newRow("trailing garbage") << QStringLiteral(R"({"id":"a"} x)");
        QTest::newRow("single quotes") << QStringLiteral("{'id':'a'}");
    }

    void loadJsonFromStringRejectsUnreadableText()
    {
        QFETCH(QString, text);

        QCOMPARE(JsonFailureOf([&] { RecipeJsonParser::LoadJsonFromString(text); }), JsonException::ParseMessage);
        // The UTF-8 entry point must reject the same inputs with the same message. A null text
        // arrives there as an empty byte array.
        QCOMPARE(JsonFailureOf([&] { RecipeJsonParser::LoadJsonFromUtf8(text.toUtf8()); }),
                 JsonException::ParseMessage);
    }

    void loadJsonFromUtf8ReadsAsTheDecodedText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("recipe") << QByteArray::fromStdString(CompleteRecipe().dump());
        QTest::newRow("non-ASCII") << QByteArray(R"({"name":"Crème brûlée ½"})");
        // The three leading bytes are the UTF-8 byte order mark, which must not count as part of
        // the JSON.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"id\":\"a\"}");
        // Neither 0xE9 before a blank nor 0xFF is valid UTF-8. QString::fromUtf8 puts replacement
        // characters in their place, so the byte path has to accept them and yield the same text
        // instead of throwing.
        QTest::newRow("no UTF-8 in a text") << QByteArray("{\"name\":\"caf\xE9 \xFF\"}");
        // Two bytes of a three-byte character are followed directly by the closing quote. The
        // quote must still end the text and not be swallowed as the third byte.
        QTest::newRow("cut sequence in a text") << QByteArray("{\"name\":\"\xE2\x82\"}");
    }

    void loadJsonFromUtf8ReadsAsTheDecodedText()
    {
        QFETCH(QByteArray, bytes);
        // Decoding first and then parsing is the reference; the direct path must give an equal
        // tree.
        QVERIFY(RecipeJsonParser::LoadJsonFromUtf8(bytes) ==
                RecipeJsonParser::LoadJsonFromString(QString::fromUtf8(bytes)));
    }

    void parseIngredientsReadsLinesTolerantly_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<MeasureUnits>("unit");
        QTest::addColumn<int>("servings");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("warnedKeys");

        // The second line of the recipe has a quantity but no unit and reads the same in both
        // measures, so most rows use it to show that a fault in the first line does not spread.
        const QString lemons = QStringLiteral("lemons|3 lemons|3|||fraction|8");
        const auto butter = [](const char *quantity) {
            return QStringLiteral("butter|1/2 cup butter|%1|cup|cups|fraction|8").arg(QLatin1StringView(quantity));
        };
        // Replaces the imperial quantity of the first line. The value is pasted into the patch as
        // raw JSON, so a text has to bring its own quotes: "0.1" is a number, R"("1.50")" a text.
        // These rows expect no warning.
        const auto quantityRow = [&](const char *name, const char *quantity, const char *expected) {
            QTest::newRow(name)
                << QStringLiteral(
                       R"([{"op":"replace","path":"/ingredientLines/0/amount/imperial/quantity","value":%1}])")
                       .arg(QLatin1StringView(quantity))
                       .toUtf8()
                << MeasureUnits::Imperial << 8 << QStringList{butter(expected), lemons} << QStringList();
        };

        QTest::newRow("imperial") << QByteArray() << MeasureUnits::Imperial << 8 << QStringList{butter("0.5"), lemons}
                                  << QStringList();
        // The chosen unit selects which amount is read: 113.4 g, shown as decimal, instead of 0.5
        // cup, shown as a fraction.
        QTest::newRow("metric") << QByteArray() << MeasureUnits::Metric << 8
                                << QStringList{QStringLiteral("butter|1/2 cup butter|113.4|g|g|decimal|8"), lemons}
                                << QStringList();
        // Quantities must print the digits of the JSON, with no binary rounding tail such as
        // 0.1000000000000000055.
        quantityRow("quantity 0.1 stays exact", "0.1", "0.1");
        quantityRow("quantity of 16 digits stays exact", "0.3333333333333333", "0.3333333333333333");
        // The number 2.0 loses its zero, while the text "1.50" in the next row keeps it.
        quantityRow("quantity 2.0 as a number", "2.0", "2");
        quantityRow("quantity text keeps its decimals", R"("1.50")", "1.50");
        quantityRow("quantity text with blanks", R"(" 0.75 ")", "0.75");
        // Texts that are no number give 0 in silence, and so do a decimal comma, an exponent, an
        // empty text, null and true in the rows below. Just an object is reported, in the row
        // after them.
        quantityRow("quantity not a number gives 0", R"("a pinch")", "0");
        quantityRow("quantity with a comma gives 0", R"("1,5")", "0");
        quantityRow("quantity in exponent form gives 0", "1e-7", "0");
        quantityRow("quantity empty text gives 0", R"("")", "0");
        quantityRow("quantity null gives 0", "null", "0");
        quantityRow("quantity true gives 0", "true", "0");
        QTest::newRow("quantity an object")
            << QByteArray(R"([{"op":"replace","path":"/ingredientLines/0/amount/imperial/quantity","value":{"v":1}}])")
            << MeasureUnits::Imperial << 8 << QStringList{butter("0"), lemons}
            << QStringList{QStringLiteral("quantity")};
        // There is no fallback to the other measure. The line stays with quantity 0 and no unit,
        // and both members it could not read are reported.
        QTest::newRow("metric chosen, imperial only")
            << QByteArray(R"([{"op":"remove","path":"/ingredientLines/0/amount/metric"}])") << MeasureUnits::Metric << 8
            << QStringList{QStringLiteral("butter|1/2 cup butter|0|||fraction|8"), lemons}
            << QStringList{QStringLiteral("quantity"), QStringLiteral("unit")};
        // Keys are recorded line by line and repeated, so two lines without the chosen measure
        // give quantity, unit, quantity, unit.
        QTest::newRow("imperial chosen, metric only")
            << QByteArray(R"([{"op":"remove","path":"/ingredientLines/0/amount/imperial"},
                              {"op":"remove","path":"/ingredientLines/1/amount/imperial"}])")
            << MeasureUnits::Imperial << 8
            << QStringList{QStringLiteral("butter|1/2 cup butter|0|||fraction|8"),
                           QStringLiteral("lemons|3 lemons|0|||fraction|8")}
            << QStringList{QStringLiteral("quantity"), QStringLiteral("unit"), QStringLiteral("quantity"),
                           QStringLiteral("unit")};
        QTest::newRow("no unit") << QByteArray(R"([{"op":"remove","path":"/ingredientLines/0/amount/imperial/unit"}])")
                                 << MeasureUnits::Imperial << 8
                                 << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|||fraction|8"), lemons}
                                 << QStringList{QStringLiteral("unit")};
        // "True" as a text counts as a Boolean, while "yes" in the next row does not.
        QTest::newRow("unit decimal as text")
            << QByteArray(
                   R"([{"op":"replace","path":"/ingredientLines/0/amount/imperial/unit/decimal","value":"True"}])")
            << MeasureUnits::Imperial << 8
            << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|cup|cups|decimal|8"), lemons} << QStringList();
        // The decimal flag is read after name and plural, so these stay when it fails.
        QTest::newRow("unit decimal not a Boolean keeps name and plural")
            << QByteArray(
                   R"([{"op":"replace","path":"/ingredientLines/0/amount/imperial/unit/decimal","value":"yes"}])")
            << MeasureUnits::Imperial << 8 << QStringList{butter("0.5"), lemons} << QStringList{QStringLiteral("unit")};
        // Name, plural and decimal are read in this order and the first failure ends the unit. The
        // name "g" stays, the plural is empty, and the line falls back to fraction although the
        // intact metric unit is decimal.
        QTest::newRow("unit plural an object stops the unit reads")
            << QByteArray(R"([{"op":"replace","path":"/ingredientLines/0/amount/metric/unit/plural","value":{}}])")
            << MeasureUnits::Metric << 8
            << QStringList{QStringLiteral("butter|1/2 cup butter|113.4|g||fraction|8"), lemons}
            << QStringList{QStringLiteral("unit")};
        // An array, a text and a unit whose name is an array each record one key and leave the
        // quantities 1, 2 and 3 untouched. All three keys share one warning.
        QTest::newRow("three bad units record three keys")
            << QByteArray(R"([{"op":"replace","path":"/ingredientLines","value":[
                   {"ingredient":"a","wholeLine":"a","amount":{"imperial":{"quantity":1,"unit":[]}}},
                   {"ingredient":"b","wholeLine":"b","amount":{"imperial":{"quantity":2,"unit":"cup"}}},
                   {"ingredient":"c","wholeLine":"c","amount":{"imperial":{"quantity":3,"unit":{"name":["cup"]}}}}]}])")
            << MeasureUnits::Imperial << 8
            << QStringList{QStringLiteral("a|a|1|||fraction|8"), QStringLiteral("b|b|2|||fraction|8"),
                           QStringLiteral("c|c|3|||fraction|8")}
            << QStringList{QStringLiteral("unit"), QStringLiteral("unit"), QStringLiteral("unit")};
        // Without a usable amount a single key is recorded per line, and quantity and unit are not
        // reported on top.
        QTest::newRow("no amount and amount a text")
            << QByteArray(R"([{"op":"remove","path":"/ingredientLines/0/amount"},
                              {"op":"replace","path":"/ingredientLines/1/amount","value":"3"}])")
            << MeasureUnits::Imperial << 8
            << QStringList{QStringLiteral("butter|1/2 cup butter|0|||fraction|8"),
                           QStringLiteral("lemons|3 lemons|0|||fraction|8")}
            << QStringList{QStringLiteral("amount"), QStringLiteral("amount")};
        // A null ingredient gives a null name without a warning. The whole line stays empty
        // instead, since reading it failed, and is reported.
        QTest::newRow("null ingredient and whole line an object")
            << QByteArray(R"([{"op":"replace","path":"/ingredientLines/0/ingredient","value":null},
                              {"op":"replace","path":"/ingredientLines/0/wholeLine","value":{}}])")
            << MeasureUnits::Imperial << 8 << QStringList{QStringLiteral("~||0.5|cup|cups|fraction|8"), lemons}
            << QStringList{QStringLiteral("wholeLine")};
        // A line that is no object still produces an ingredient with default values, so the number
        // of lines is kept.
        QTest::newRow("a line that is a text")
            << QByteArray(R"([{"op":"replace","path":"/ingredientLines/0","value":"1/2 cup butter"}])")
            << MeasureUnits::Imperial << 8 << QStringList{QStringLiteral("||0|||fraction|8"), lemons}
            << QStringList{QStringLiteral("ingredient"), QStringLiteral("wholeLine"), QStringLiteral("amount")};
        // Two members give two blank ingredients. The "x" inside "a" is not picked up, and each
        // member records the same three keys as a line that is a text.
        QTest::newRow("lines an object are walked over their members")
            << QByteArray(R"([{"op":"replace","path":"/ingredientLines","value":{"a":{"ingredient":"x"},"b":1}}])")
            << MeasureUnits::Imperial << 8
            << QStringList{QStringLiteral("||0|||fraction|8"), QStringLiteral("||0|||fraction|8")}
            << QStringList{QStringLiteral("ingredient"), QStringLiteral("wholeLine"), QStringLiteral("amount"),
                           QStringLiteral("ingredient"), QStringLiteral("wholeLine"), QStringLiteral("amount")};
        // A missing list and an empty one are treated alike: no ingredients, and a warning.
        QTest::newRow("no lines") << QByteArray(R"([{"op":"remove","path":"/ingredientLines"}])")
                                  << MeasureUnits::Imperial << 8 << QStringList()
                                  << QStringList{QStringLiteral("ingredientLines")};
        QTest::newRow("empty lines") << QByteArray(R"([{"op":"replace","path":"/ingredientLines","value":[]}])")
                                     << MeasureUnits::Imperial << 8 << QStringList()
                                     << QStringList{QStringLiteral("ingredientLines")};
        // Blanks around the 6 are accepted, and the ingredient carries the new servings too. The
        // servings rows remove the second line to keep the expected lists short.
        QTest::newRow("servings as text")
            << QByteArray(R"([{"op":"replace","path":"/numberOfServings","value":" 6 "},
                              {"op":"remove","path":"/ingredientLines/1"}])")
            << MeasureUnits::Imperial << 6
            << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|cup|cups|fraction|6")} << QStringList();
        // Unreadable servings give 0 and overwrite the earlier 7, unlike empty or missing servings
        // further down.
        QTest::newRow("fractional servings text")
            << QByteArray(R"([{"op":"replace","path":"/numberOfServings","value":"4.5"},
                              {"op":"remove","path":"/ingredientLines/1"}])")
            << MeasureUnits::Imperial << 0
            << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|cup|cups|fraction|0")}
            << QStringList{QStringLiteral("numberOfServings")};
        QTest::newRow("fractional servings number")
            << QByteArray(R"([{"op":"replace","path":"/numberOfServings","value":4.5},
                              {"op":"remove","path":"/ingredientLines/1"}])")
            << MeasureUnits::Imperial << 0
            << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|cup|cups|fraction|0")}
            << QStringList{QStringLiteral("numberOfServings")};
        // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits. The expected
        // key shows that the 0 comes from a detected overflow.
        QTest::newRow("servings beyond 32 bits")
            << QByteArray(R"([{"op":"replace","path":"/numberOfServings","value":4294967296},
                              {"op":"remove","path":"/ingredientLines/1"}])")
            << MeasureUnits::Imperial << 0
            << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|cup|cups|fraction|0")}
            << QStringList{QStringLiteral("numberOfServings")};
        // An empty text, like missing servings in the next row, leaves the recipe's 7 in place
        // without a warning, and the ingredients take that 7.
        QTest::newRow("empty servings keep the earlier value")
            << QByteArray(R"([{"op":"replace","path":"/numberOfServings","value":""},
                              {"op":"remove","path":"/ingredientLines/1"}])")
            << MeasureUnits::Imperial << 7
            << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|cup|cups|fraction|7")} << QStringList();
        QTest::newRow("no servings keep the earlier value")
            << QByteArray(R"([{"op":"remove","path":"/numberOfServings"},{"op":"remove","path":"/ingredientLines/1"}])")
            << MeasureUnits::Imperial << 7
            << QStringList{QStringLiteral("butter|1/2 cup butter|0.5|cup|cups|fraction|7")} << QStringList();
    }

    void parseIngredientsReadsLinesTolerantly()
    {
        QFETCH(QByteArray, patch);
        QFETCH(MeasureUnits, unit);
        QFETCH(int, servings);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, warnedKeys);
        // The unit must be set before parsing, as ParseIngredients is not given it and the choice
        // decides which amount is read.
        Orzola::AppSettings::SetMeasureUnit(unit);
        Recipe recipe = RecipeWithJson(Patched(patch));
        // 7 differs from the 8 in the fixture, so a row can tell a kept value from one that was
        // read.
        recipe.OriginalNumberOfServings = 7;
        // Must be gone afterwards: parsing replaces the list instead of adding to it, even when
        // the JSON has no lines.
        recipe.Ingredients.append(Ingredient(QStringLiteral("from an earlier parse")));

        RecipeJsonParser::ParseIngredients(recipe);

        QCOMPARE(Described(recipe.Ingredients), lines);
        QCOMPARE(recipe.OriginalNumberOfServings, servings);
        QCOMPARE(WarnedKeys(), warnedKeys);
    }

    void parseNutrientsReadsEstimatesTolerantly_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QStringList>("nutrients");
        QTest::addColumn<QStringList>("warnedKeys");

        // The display quantity 310 and the numeric quantity 310.5 come from different members, so
        // they need not agree.
        const QString calories = QStringLiteral("Calories|310|kcal|16|310.5");
        const QString fat = QStringLiteral("TotalFat|18 g|g|28|18");
        // Replaces the whole list of estimates, so a row's expectation holds nothing from the
        // fixture.
        const auto estimates = [](const char *value) {
            return QStringLiteral(R"([{"op":"replace","path":"/nutritionEstimates","value":%1}])")
                .arg(QLatin1StringView(value))
                .toUtf8();
        };

        QTest::newRow("complete") << QByteArray() << QStringList{calories, fat} << QStringList();
        // An unknown code, "fat" in lower case, a missing code and a null code are all skipped
        // without a warning. Codes are thus matched by case, and sodium alone is left.
        QTest::newRow("unknown and missing codes are skipped")
            << estimates(R"([{"attribute":"ZN","display":{"value":"1"}},{"attribute":"fat","display":{}},
                            {"display":{"value":"2"}},{"attribute":null},{"attribute":"NA","display":{"value":"5"}}])")
            << QStringList{QStringLiteral("Sodium|5||-1|0")} << QStringList();
        // "less than 5" is shortened to "< 5". The percentage is read after value and unit, so
        // these stay when "n/a" fails, and the percent remains at -1.
        QTest::newRow("percent not an integer keeps what was read before")
            << estimates(
                   R"([{"attribute":"CHOLE","display":{"value":"less than 5","unit":"mg","percentDailyValue":"n/a"}}])")
            << QStringList{QStringLiteral("Cholesterol|< 5|mg|-1|0")} << QStringList{QStringLiteral("display")};
        // The nutrient is kept even without a usable display: the numeric value 3 is still read,
        // and each estimate records one key.
        QTest::newRow("no display") << estimates(
                                           R"([{"attribute":"SUGAR","value":3},{"attribute":"K","display":"12 mg"}])")
                                    << QStringList{QStringLiteral("Sugar|||-1|3"), QStringLiteral("Potassium|||-1|0")}
                                    << QStringList{QStringLiteral("display"), QStringLiteral("display")};
        // A numeric value given as a text is ignored in silence and leaves 0, while the same "1.2"
        // is taken for display.
        QTest::newRow("numeric value that is not a number")
            << estimates(R"([{"attribute":"FE","value":"1.2","display":{"value":"1.2","unit":"mg"}}])")
            << QStringList{QStringLiteral("Iron|1.2|mg|-1|0")} << QStringList();
        // An attribute that is an object drops that estimate with a warning, and the next one is
        // still read.
        QTest::newRow("attribute an object")
            << estimates(R"([{"attribute":{"code":"FAT"}},{"attribute":"CA","display":{"percentDailyValue":4}}])")
            << QStringList{QStringLiteral("Calcium|||4|0")} << QStringList{QStringLiteral("attribute")};
        QTest::newRow("an estimate that is a text")
            << estimates(R"(["FAT"])") << QStringList() << QStringList{QStringLiteral("attribute")};
        // As with ingredient lines, an object is walked by its members. Here no nutrient results,
        // not even for the member that holds a known code, and each member records attribute.
        QTest::newRow("estimates an object are walked over their members")
            << estimates(R"({"FAT":{"attribute":"FAT"},"NA":{}})") << QStringList()
            << QStringList{QStringLiteral("attribute"), QStringLiteral("attribute")};
        QTest::newRow("no estimates") << QByteArray(R"([{"op":"remove","path":"/nutritionEstimates"}])")
                                      << QStringList() << QStringList{QStringLiteral("nutritionEstimates")};
        QTest::newRow("empty estimates") << estimates("[]") << QStringList()
                                         << QStringList{QStringLiteral("nutritionEstimates")};
        // The nutrients follow the order of the JSON, not one of the parser's own. Each of the 16
        // estimates lacks a display, so the key is recorded 16 times in a single warning.
        QTest::newRow("every code, in the order given")
            << estimates(R"([{"attribute":"FE"},{"attribute":"CA"},{"attribute":"VITC"},{"attribute":"VITA_IU"},
                            {"attribute":"PROCNT"},{"attribute":"SUGAR"},{"attribute":"FIBTG"},{"attribute":"CHOCDF"},
                            {"attribute":"K"},{"attribute":"NA"},{"attribute":"CHOLE"},{"attribute":"FATRN"},
                            {"attribute":"FASAT"},{"attribute":"FAT"},{"attribute":"FAT_KCAL"},{"attribute":"ENERC_KCAL"}])")
            << QStringList{QStringLiteral("Iron|||-1|0"),         QStringLiteral("Calcium|||-1|0"),
                           QStringLiteral("VitaminC|||-1|0"),     QStringLiteral("VitaminA|||-1|0"),
                           QStringLiteral("Protein|||-1|0"),      QStringLiteral("Sugar|||-1|0"),
                           QStringLiteral("DietaryFiber|||-1|0"), QStringLiteral("Carbohydrate|||-1|0"),
                           QStringLiteral("Potassium|||-1|0"),    QStringLiteral("Sodium|||-1|0"),
                           QStringLiteral("Cholesterol|||-1|0"),  QStringLiteral("TransFat|||-1|0"),
                           QStringLiteral("SaturatedFat|||-1|0"), QStringLiteral("TotalFat|||-1|0"),
                           QStringLiteral("FatCalories|||-1|0"),  QStringLiteral("Calories|||-1|0")}
            << QStringList{QStringLiteral("display"), QStringLiteral("display"), QStringLiteral("display"),
                           QStringLiteral("display"), QStringLiteral("display"), QStringLiteral("display"),
                           QStringLiteral("display"), QStringLiteral("display"), QStringLiteral("display"),
                           QStringLiteral("display"), QStringLiteral("display"), QStringLiteral("display"),
                           QStringLiteral("display"), QStringLiteral("display"), QStringLiteral("display"),
                           QStringLiteral("display")};
    }

    void parseNutrientsReadsEstimatesTolerantly()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QStringList, nutrients);
        QFETCH(QStringList, warnedKeys);
        Recipe recipe = RecipeWithJson(Patched(patch));
        // A leftover that parsing must remove, also in the rows that expect no nutrients at all.
        recipe.Nutrients.append(Nutrient(QStringLiteral("from an earlier parse")));

        RecipeJsonParser::ParseNutrients(recipe);

        QCOMPARE(Described(recipe.Nutrients), nutrients);
        QCOMPARE(WarnedKeys(), warnedKeys);
    }

    void parseDirectionsReadsSourceAndTime_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("totalTime");
        QTest::addColumn<QStringList>("warnedKeys");

        // ParseDirections keeps the entity as it stands in the JSON, whereas LoadRecipeFromJToken
        // decodes the same member for SourceName.
        const QString displayName = QStringLiteral("Tarts &amp; Co");
        const QString url = QStringLiteral("https://tarts.example/lemon-tart?ref=orzola");
        // Replaces just the time, with the value pasted in as raw JSON, and expects source name
        // and address unchanged.
        const auto timeRow = [&](const char *name, const char *value, int expected, const QStringList &keys) {
            QTest::newRow(name) << QStringLiteral(R"([{"op":"replace","path":"/totalTimeInSeconds","value":%1}])")
                                       .arg(QLatin1StringView(value))
                                       .toUtf8()
                                << displayName << url << expected << keys;
        };

        QTest::newRow("complete, display name not decoded")
            << QByteArray() << displayName << url << 4500 << QStringList();
        timeRow("time as text", R"("3600")", 3600, {});
        // Null, an empty text and a missing time all reset the time to 0 without a warning.
        timeRow("time null", "null", 0, {});
        timeRow("time empty text", R"("")", 0, {});
        // An unreadable time keeps the earlier 99 and is reported. This is the reverse of the
        // servings, where unreadable gives 0 and empty keeps the earlier value.
        timeRow("time not an integer keeps the earlier value", R"("an hour")", 99,
                {QStringLiteral("totalTimeInSeconds")});
        timeRow("time an array keeps the earlier value", "[1]", 99, {QStringLiteral("totalTimeInSeconds")});
        QTest::newRow("no time") << QByteArray(R"([{"op":"remove","path":"/totalTimeInSeconds"}])") << displayName
                                 << url << 0 << QStringList();
        // Without a source both texts are null and nothing is reported; an array in its place
        // gives the same texts with a warning.
        QTest::newRow("no source") << QByteArray(R"([{"op":"remove","path":"/source"}])") << QString() << QString()
                                   << 4500 << QStringList();
        QTest::newRow("source an array") << QByteArray(R"([{"op":"replace","path":"/source","value":[1]}])")
                                         << QString() << QString() << 4500 << QStringList{QStringLiteral("source")};
        // The display name is read before the address, so it survives the failure of the address.
        QTest::newRow("address an object keeps the display name")
            << QByteArray(R"([{"op":"replace","path":"/source/sourceRecipeUrl","value":{}}])") << displayName
            << QString() << 4500 << QStringList{QStringLiteral("source")};
    }

    void parseDirectionsReadsSourceAndTime()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, displayName);
        QFETCH(QString, url);
        QFETCH(int, totalTime);
        QFETCH(QStringList, warnedKeys);
        Recipe recipe = RecipeWithJson(Patched(patch));
        // A value that appears in no patch, so 99 in a result means the field was left alone.
        recipe.TotalTimeInSeconds = 99;

        RecipeJsonParser::ParseDirections(recipe);

        QCOMPARE(Described(recipe.SourceDisplayName), Described(displayName));
        QCOMPARE(Described(recipe.SourceRecipeUrl), Described(url));
        QCOMPARE(recipe.TotalTimeInSeconds, totalTime);
        QCOMPARE(WarnedKeys(), warnedKeys);
    }

    void readingFromTheTreeAtHandMatchesReadingJson_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::newRow("complete") << QByteArray();
        QTest::newRow("servings not a number")
            << QByteArray(R"([{"op":"replace","path":"/numberOfServings","value":"four"}])");
        QTest::newRow("estimates and lines missing") << QByteArray(
            R"([{"op":"remove","path":"/nutritionEstimates"},{"op":"remove","path":"/ingredientLines"}])");
        QTest::newRow("source an array") << QByteArray(R"([{"op":"replace","path":"/source","value":[1]}])");
        QTest::newRow("attribute a number")
            << QByteArray(R"([{"op":"replace","path":"/nutritionEstimates/0/attribute","value":7}])");
    }

    void readingFromTheTreeAtHandMatchesReadingJson()
    {
        QFETCH(QByteArray, patch);
        // The same tree is read twice: once through the text in recipe.Json, once handed over
        // directly.
        const Json token = Patched(patch);
        Recipe fromJson = RecipeWithJson(token);
        Recipe fromToken = fromJson;
        // Added after the copy, so just one recipe has leftovers. The lists can match only if the
        // token variants replace them as well.
        fromToken.Ingredients.append(Ingredient(QStringLiteral("from an earlier parse")));
        fromToken.Nutrients.append(Nutrient(QStringLiteral("from an earlier parse")));

        RecipeJsonParser::ParseIngredients(fromJson);
        RecipeJsonParser::ParseNutrients(fromJson);
        RecipeJsonParser::ParseDirections(fromJson);
        // Both passes write to the same recorder, so the first warnings are copied and cleared
        // before the second pass starts.
        const QStringList warningsFromJson = m_analytics->Warnings;
        m_analytics->Warnings.clear();
        RecipeJsonParser::ParseIngredientsFromJToken(fromToken, token);
        RecipeJsonParser::ParseNutrientsFromJToken(fromToken, token);
        RecipeJsonParser::ParseDirectionsFromJToken(fromToken, token);

        QCOMPARE(Described(fromToken.Ingredients), Described(fromJson.Ingredients));
        QCOMPARE(fromToken.OriginalNumberOfServings, fromJson.OriginalNumberOfServings);
        QCOMPARE(Described(fromToken.Nutrients), Described(fromJson.Nutrients));
        QCOMPARE(Described(fromToken.SourceDisplayName), Described(fromJson.SourceDisplayName));
        QCOMPARE(Described(fromToken.SourceRecipeUrl), Described(fromJson.SourceRecipeUrl));
        QCOMPARE(fromToken.TotalTimeInSeconds, fromJson.TotalTimeInSeconds);
        // Compares the full warnings, including their JSON, so both ways must report the same keys
        // and print the same tree in the same order of calls.
        QCOMPARE(m_analytics->Warnings, warningsFromJson);
    }

    void eachReadingFollowsTheRecipesCurrentJson()
    {
        Recipe recipe = RecipeWithJson(CompleteRecipe());
        RecipeJsonParser::ParseIngredients(recipe);
        RecipeJsonParser::ParseNutrients(recipe);
        const QStringList nutrients = Described(recipe.Nutrients);
        QVERIFY(!nutrients.isEmpty());

        // Swaps the JSON under a recipe that has already been parsed. A parser that remembered the
        // earlier tree would still give the old servings and nutrients.
        recipe.Json = RecipeWithJson(Patched(R"([{"op":"replace","path":"/numberOfServings","value":2},
                                                 {"op":"remove","path":"/nutritionEstimates"}])"))
                          .Json;
        RecipeJsonParser::ParseIngredients(recipe);
        QCOMPARE(recipe.OriginalNumberOfServings, 2);
        RecipeJsonParser::ParseNutrients(recipe);
        QVERIFY(recipe.Nutrients.isEmpty());

        // Half of the text is no longer valid JSON, so the call must throw instead of answering
        // from the last good parse.
        recipe.Json = recipe.Json.left(recipe.Json.size() / 2);
        QCOMPARE(JsonFailureOf([&] { RecipeJsonParser::ParseNutrients(recipe); }), JsonException::ParseMessage);
        m_analytics->Warnings.clear();
    }

    void parseDirectionsOfRootThatIsNoObjectWarns()
    {
        Recipe recipe;
        // For directions an array at the root is no failure: both members are reported as
        // unreadable. ParseIngredients throws for such a root.
        recipe.Json = QStringLiteral("[1, 2]");

        RecipeJsonParser::ParseDirections(recipe);

        QCOMPARE(WarnedKeys(), (QStringList{QStringLiteral("source"), QStringLiteral("totalTimeInSeconds")}));
    }

    void parseOperationsLetUnreadableJsonFail_data()
    {
        QTest::addColumn<std::function<void(Recipe &)>>("parse");
        QTest::addColumn<QString>("json");

        // Wrapped in one function type so that the three operations fit in a single column.
        const std::function<void(Recipe &)> ingredients = RecipeJsonParser::ParseIngredients;
        const std::function<void(Recipe &)> nutrients = RecipeJsonParser::ParseNutrients;
        const std::function<void(Recipe &)> directions = RecipeJsonParser::ParseDirections;
        // The cut has to fall inside the JSON, so the compact fixture must stay longer than 300
        // characters.
        const QString truncated = QString::fromStdString(CompleteRecipe().dump()).left(300);

        QTest::newRow("ingredients without Json") << ingredients << QString();
        QTest::newRow("ingredients of truncated Json") << ingredients << truncated;
        QTest::newRow("ingredients of an array") << ingredients << QStringLiteral("[]");
        // Servings that are an object or an array throw, while a text or number that is no integer
        // gives 0 and a warning.
        QTest::newRow("ingredients with servings an object")
            << ingredients << QStringLiteral(R"({"numberOfServings":{}})");
        QTest::newRow("ingredients with servings an array")
            << ingredients << QStringLiteral(R"({"numberOfServings":[4]})");
        QTest::newRow("nutrients without Json") << nutrients << QString();
        QTest::newRow("nutrients of truncated Json") << nutrients << truncated;
        QTest::newRow("nutrients of a number") << nutrients << QStringLiteral("4");
        QTest::newRow("directions without Json") << directions << QString();
        QTest::newRow("directions of truncated Json") << directions << truncated;
    }

    void parseOperationsLetUnreadableJsonFail()
    {
        QFETCH(std::function<void(Recipe &)>, parse);
        QFETCH(QString, json);
        Recipe recipe;
        recipe.Json = json;

        QCOMPARE(JsonFailureOf([&] { parse(recipe); }), JsonException::ParseMessage);
        // The failure must come before a warning is sent, so the caller sees just the exception.
        QCOMPARE(m_analytics->Warnings, QStringList());
    }

    void parsedRecipeWarnsWithItsIndentedJson()
    {
        Recipe recipe;
        // Compact on input but expected indented in the warning, which shows that the tree is
        // printed again. "b" stays before "a", and the empty array stays on one line.
        recipe.Json = QStringLiteral(R"({"b":1,"a":{"c":[]}})");

        RecipeJsonParser::ParseNutrients(recipe);

        QCOMPARE(m_analytics->Warnings,
                 QStringList{warningPrefix + QStringLiteral("nutritionEstimates") + warningSeparator +
                             QStringLiteral("{\n  \"b\": 1,\n  \"a\": {\n    \"c\": []\n  }\n}")});
    }

    void analyticsServiceIsCreatedOnceOnFirstWarning()
    {
        int created = 0;
        // The counter is captured by reference and ends with this test; the next init() installs
        // another factory before parsing starts.
        RecipeJsonParser::SetAnalyticsServiceFactory([&created, analytics = m_analytics] {
            ++created;
            return analytics;
        });

        // A complete recipe gives no warning, so the service must not have been created yet.
        RecipeJsonParser::LoadRecipeFromJToken(CompleteRecipe());
        QCOMPARE(created, 0);
        // Both recipes lack zofs and cause one warning each. The second must reuse the service
        // made for the first: one creation, two warnings.
        RecipeJsonParser::LoadRecipeFromJToken(Json::parse(R"({"id":"a"})"));
        RecipeJsonParser::LoadRecipeFromJToken(Json::parse(R"({"id":"b"})"));

        QCOMPARE(created, 1);
        QCOMPARE(m_analytics->Warnings.size(), 2);
    }

    void warningsWithoutAnalyticsGoToTheLogWithoutJson()
    {
        // With no factory there is no service to send to, so the warning has to go to the Qt log.
        RecipeJsonParser::SetAnalyticsServiceFactory(nullptr);
        // Has to be set up before the call, and the test fails if the message does not come. The
        // anchors allow nothing after the keys, so a log line that also held the recipe's JSON
        // would not match.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Recipe JSON not as expected in \"id,zofs\"$")));

        const Recipe recipe = RecipeJsonParser::LoadRecipeFromJToken(Json::parse(R"({"id":[],"name":"secret"})"));

        QCOMPARE(recipe.Name, QStringLiteral("secret"));
    }

private:
    // The keys of the one warning sent, in order; none when no warning was sent.
    QStringList WarnedKeys() const
    {
        // Faults in the warnings themselves are returned as a text that no row expects, so the
        // comparison fails and shows what was wrong.
        if (m_analytics->Warnings.isEmpty())
            return {};
        if (m_analytics->Warnings.size() > 1)
            return {QStringLiteral("more than one warning")};
        const QString &warning = m_analytics->Warnings.constFirst();
        const qsizetype separator = warning.indexOf(warningSeparator);
        if (!warning.startsWith(warningPrefix) || separator < 0)
            return {QStringLiteral("malformed warning")};
        // For "...format. [id,zofs] ..." this takes what lies between prefix and separator,
        // "id,zofs", and splits it into two keys.
        return warning.mid(warningPrefix.size(), separator - warningPrefix.size()).split(u',');
    }

    // Lives as long as the test object and is deleted with it, so the configuration path stays
    // valid for the whole run.
    QTemporaryDir m_configHome;
    // Shared with the factory's lambda, so tests read here what the parser sent; init() replaces
    // it for each run.
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(RecipeJsonParserTest)
#include "RecipeJsonParserTest.moc"
