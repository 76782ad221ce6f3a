/*
 * Checks how the entities are read from JSON and written back through their nlohmann conversions,
 * such as get<Recipe>() and assigning a Recipe to a Json. The input comes from stored fixture
 * answers or from short inline texts, while FullRecipe supplies one recipe filled with awkward
 * values for the writing tests. Small helpers turn results into QString lists or compact dumps,
 * which QCOMPARE can compare and print. The distinction between null, empty and absent values runs
 * through many of the checks, and malformed input has to end in an nlohmann exception.
 */
#include "Models/Entities/Collection.h"
#include "Models/Entities/MetaDataMessage.h"
#include "Models/Entities/Recipe.h"
#include "support/Fixtures.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace Orzola;
using Json = nlohmann::ordered_json;

namespace {

// Takes a file name relative to Models/. Json::parse throws on text that isn't JSON, empty text
// included, so a broken fixture can't pass as an empty answer.
Json Fixture(const char *name)
{
    return Json::parse(Testing::Fixture(QStringLiteral("Models/") + QString::fromLatin1(name)).toStdString());
}

// Reads each Cuisine through a Filter reference and keeps the list's order, so comparing the
// result checks the order as well as the names.
QStringList Names(const QList<Cuisine> &filters)
{
    QStringList names;
    for (const Filter &filter : filters)
        names.append(filter.Name);
    return names;
}

// Without an indent argument dump() gives compact text. Strings keep their quotes, which tells an
// empty string, written as two quotes, from the bare word null.
QString Dumped(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// The names come out in the order they were inserted only because Json is ordered_json; plain
// nlohmann::json would sort them by key.
QStringList MemberNames(const Json &object)
{
    QStringList names;
    for (const auto &[key, value] : object.items())
        names.append(QString::fromStdString(key));
    return names;
}

// Sets most members but leaves SourceName and SourceRecipeUrl untouched, so the writing tests also
// see members without a value. Several tests expect these exact values, so a change here has to be
// followed there.
Recipe FullRecipe()
{
    Recipe recipe;
    recipe.Id = 7;
    recipe.ServerId = QStringLiteral("Thai-Curry-123");
    recipe.Name = QStringLiteral("Thai Curry & Rice");
    // Empty but not null, in contrast to SourceName, which stays null.
    recipe.GroupName = QStringLiteral("");
    recipe.ImagePath = QStringLiteral("https://images.invalid/curry");
    recipe.ImageSize = 400;
    recipe.Zofs = 12;
    recipe.IsZoffed = true;
    // Holds line breaks and escaped quotes, so this text has to be escaped once more when it
    // becomes a string inside the recipe's own JSON.
    recipe.Json = QStringLiteral("{\n  \"id\": \"Thai-Curry-123\",\n  \"name\": \"Thai \\\"Curry\\\"\"\n}");
    // The length is given because the data contains a zero byte: without it the array would end
    // after the 6 bytes before that zero instead of holding all 8.
    recipe.ImageBytes = QByteArray("\x89PNG\r\n\0\xff", 8);

    Ingredient rice(QStringLiteral("rice"));
    rice.WholeLine = QStringLiteral("1 1/2 cups rice");
    rice.Quantity = *Decimal::Parse(u"1.5");
    rice.Unit = QStringLiteral("cup");
    rice.UnitPlural = QStringLiteral("cups");
    rice.OriginalNumberOfServings = 4;
    // WholeLine stays unset here and is expected to be written as null, while the whole number 250
    // must appear without a decimal point.
    Ingredient water(QStringLiteral("water"));
    water.Quantity = 250;
    water.IsDecimal = true;
    recipe.Ingredients = {rice, water};

    Nutrient sugar(QStringLiteral("Sugar"));
    sugar.SetDisplayQuantity(QStringLiteral("less than 1"));
    sugar.Unit = QStringLiteral("g");
    sugar.Percent = 3;
    // 0.1 has no exact float form. Simply widened to double it would print as 0.10000000149011612,
    // which the writing test would reject.
    sugar.Quantity = 0.1f;
    recipe.Nutrients = {sugar};

    // The second entry is a null string. It has to keep its place in the list and be written as
    // null, neither dropped nor turned into an empty text.
    recipe.Collections = {QStringLiteral("all-zofs"), QString()};
    recipe.SourceDisplayName = QStringLiteral("Curry Corner");
    recipe.TotalTimeInSeconds = 1800;
    recipe.OriginalNumberOfServings = 4;
    return recipe;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// for its namesake. The class has no fields, so no test depends on what another left behind.
class EntitiesJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metaDataReadsTheEnglishFilters()
    {
        const auto message = Fixture("metadata-answer.json").get<MetaDataMessage>();
        // A failing QVERIFY returns from the test, so the optional is dereferenced below only when
        // it holds a value.
        QVERIFY(message.Data.has_value());
        const MetaData &data = *message.Data;
        QVERIFY(data.Courses.has_value());
        QCOMPARE(data.Courses->size(), 2);
        const Course &main = data.Courses->at(0);
        QCOMPARE(main.Id, QStringLiteral("course-Main Dishes"));
        QCOMPARE(main.Name, QStringLiteral("Main Dishes"));
        QCOMPARE(main.Description, QStringLiteral("Main dishes"));
        QCOMPARE(main.SearchValue, QStringLiteral("course^course-Main Dishes"));
        QCOMPARE(main.Type, QStringLiteral("course"));
        // Answer order: sorting is the metadata service's business.
        QVERIFY(data.Cuisines.has_value());
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(Names(*data.Cuisines), (QStringList{QStringLiteral("Thai"), QStringLiteral("American")}));
        QCOMPARE(data.Cuisines->at(1).Id, QStringLiteral("cuisine-american"));
        QVERIFY(!data.Techniques.has_value());
    }

    // An empty list gives an optional holding an empty list, while an explicit null and a missing
    // member both give an optional without a value.
    void metaDataTellsEmptyFromAbsent()
    {
        const auto data = Json::parse(R"({"course": [], "cuisine": null})").get<MetaData>();
        QVERIFY(data.Courses.has_value());
        QVERIFY(data.Courses->isEmpty());
        QVERIFY(!data.Cuisines.has_value());
        QVERIFY(!data.Techniques.has_value());
    }

    // Filters under another language are not used as a substitute, and a null under en-US counts
    // the same as no en-US at all.
    void metaDataMessageWithoutEnglishHasNoData()
    {
        QVERIFY(!Json::parse(R"({"fr-FR": {"course": []}})").get<MetaDataMessage>().Data.has_value());
        QVERIFY(!Json::parse(R"({"en-US": null})").get<MetaDataMessage>().Data.has_value());
    }

    // Each text is valid JSON with a wrong shape or value, so the failure has to come from the
    // conversion to the entity and not from the parser. The reader column picks the target type.
    void malformedAnswersFailWithTheReadersError_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("json");

        QTest::newRow("metadata not an object") << "metadata"
                                                << "[1, 2]";
        QTest::newRow("filters not a list") << "metadata"
                                            << R"({"en-US": {"course": {"name": "x"}}})";
        QTest::newRow("filter not an object") << "metadata"
                                              << R"({"en-US": {"course": ["x"]}})";
        QTest::newRow("filter name an object") << "metadata"
                                               << R"({"en-US": {"course": [{"name": {}}]}})";
        QTest::newRow("collections not a list") << "collections"
                                                << R"({"name": "x"})";
        QTest::newRow("collection not an object") << "collections"
                                                  << "[1]";
        QTest::newRow("collection count not a number") << "collections"
                                                       << R"([{"totalCount": "many"}])";
        // A fraction must be refused rather than cut down to 1.
        QTest::newRow("collection count a fraction") << "collections"
                                                     << R"([{"totalCount": 1.5}])";
        // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold, so
        // it must raise an error instead of wrapping round to 0.
        QTest::newRow("collection count too large") << "collections"
                                                    << R"([{"totalCount": 4294967296}])";
        QTest::newRow("preview images not a list") << "collections"
                                                   << R"([{"recipes": "a"}])";
        QTest::newRow("recipe image not Base64") << "recipe"
                                                 << R"({"ImageBytes": "not base64!"})";
        // A quantity may also arrive as text, as the row with 1.50 further down shows, so what
        // fails here is the content: 1/2 is not a decimal number.
        QTest::newRow("recipe quantity not a number") << "recipe"
                                                      << R"({"Ingredients": [{"Quantity": "1/2"}]})";
        QTest::newRow("recipe flag not a Boolean") << "recipe"
                                                   << R"({"IsZoffed": "yes"})";
    }

    void malformedAnswersFailWithTheReadersError()
    {
        QFETCH(QString, reader);
        QFETCH(QString, json);
        // Parsed outside the checks below, because a parse error is also an
        // nlohmann::json::exception and would otherwise count as the expected failure.
        const Json parsed = Json::parse(json.toStdString());
        if (reader == u"metadata")
            QVERIFY_THROWS_EXCEPTION(nlohmann::json::exception, parsed.get<MetaDataMessage>());
        else if (reader == u"collections")
            QVERIFY_THROWS_EXCEPTION(nlohmann::json::exception, parsed.get<QList<Collection>>());
        else
            QVERIFY_THROWS_EXCEPTION(nlohmann::json::exception, parsed.get<Recipe>());
    }

    void collectionsMatchMembersRegardlessOfCase()
    {
        const auto collections = Fixture("collections-answer.json").get<QList<Collection>>();
        QCOMPARE(collections.size(), 2);
        const Collection &all = collections.at(0);
        QCOMPARE(all.Name, QStringLiteral("All Zofs"));
        QCOMPARE(all.UrlName, QStringLiteral("all-zofs"));
        QCOMPARE(all.TotalCount, 12);
        QCOMPARE(all.Type, QStringLiteral("all"));
        QCOMPARE(all.Description, QStringLiteral("Every saved recipe"));
        QCOMPARE(all.RecipeImages.size(), 3);
        QCOMPARE(all.RecipeImages.at(0), QStringLiteral("https://images.invalid/a"));
        // The null entry stays in the list as a null string, so the three images keep their
        // positions.
        QVERIFY(all.RecipeImages.at(1).isNull());

        const Collection &weeknight = collections.at(1);
        QCOMPARE(weeknight.TotalCount, 3);
        QVERIFY(weeknight.RecipeImages.isEmpty());
        QVERIFY(weeknight.Type.isNull());
        // isEmpty() is also true for a null string, so both checks are needed to show that this
        // description was given as an empty text.
        QVERIFY(!weeknight.Description.isNull());
        QVERIFY(weeknight.Description.isEmpty());
    }

    // The lower-case member comes first in the text, so a reader that took the first match
    // regardless of case would return "lower" and fail.
    void exactMemberNameWinsOverOtherCase()
    {
        const auto collection = Json::parse(R"({"name": "lower", "Name": "exact"})").get<Collection>();
        QCOMPARE(collection.Name, QStringLiteral("exact"));
    }

    // Members without a value are written too, as SourceName and SourceRecipeUrl show, and the
    // order of the names is part of what is checked.
    void recipeIsWrittenByMemberNamesInOrder()
    {
        Json json = FullRecipe();
        QCOMPARE(MemberNames(json),
                 (QStringList{QStringLiteral("Id"), QStringLiteral("ServerId"), QStringLiteral("Name"),
                              QStringLiteral("GroupName"), QStringLiteral("SourceName"), QStringLiteral("ImagePath"),
                              QStringLiteral("ImageSize"), QStringLiteral("Zofs"), QStringLiteral("IsZoffed"),
                              QStringLiteral("Json"), QStringLiteral("ImageBytes"), QStringLiteral("Ingredients"),
                              QStringLiteral("Nutrients"), QStringLiteral("Collections"),
                              QStringLiteral("SourceDisplayName"), QStringLiteral("SourceRecipeUrl"),
                              QStringLiteral("TotalTimeInSeconds"), QStringLiteral("OriginalNumberOfServings")}));
        QCOMPARE(MemberNames(json["Ingredients"][0]),
                 (QStringList{QStringLiteral("Name"), QStringLiteral("WholeLine"), QStringLiteral("Quantity"),
                              QStringLiteral("Unit"), QStringLiteral("UnitPlural"),
                              QStringLiteral("OriginalNumberOfServings"), QStringLiteral("IsDecimal")}));
        QCOMPARE(MemberNames(json["Nutrients"][0]),
                 (QStringList{QStringLiteral("Name"), QStringLiteral("DisplayQuantity"), QStringLiteral("Unit"),
                              QStringLiteral("Percent"), QStringLiteral("Quantity")}));

        // The list of names was compared first for a reason: operator[] on a Json that isn't const
        // adds a missing member as null, so this line alone could not tell a null member from an
        // absent one.
        QVERIFY(json["SourceName"].is_null());
        QCOMPARE(Dumped(json["GroupName"]), QStringLiteral(R"("")"));
        // The 8 image bytes become 12 Base64 characters, the last of them padding.
        QCOMPARE(Dumped(json["ImageBytes"]), QStringLiteral(R"("iVBORw0KAP8=")"));
        QCOMPARE(Dumped(json["Ingredients"][0]["Quantity"]), QStringLiteral("1.5"));
        QCOMPARE(Dumped(json["Ingredients"][1]["Quantity"]), QStringLiteral("250"));
        QCOMPARE(Dumped(json["Ingredients"][1]["WholeLine"]), QStringLiteral("null"));
        QCOMPARE(Dumped(json["Nutrients"][0]["DisplayQuantity"]), QStringLiteral(R"("< 1")"));
        QCOMPARE(Dumped(json["Nutrients"][0]["Quantity"]), QStringLiteral("0.1"));
        QCOMPARE(Dumped(json["Collections"]), QStringLiteral(R"(["all-zofs",null])"));
        // The line breaks in the Json member must come out as escapes, which keeps the whole
        // recipe on one line.
        QVERIFY(!Dumped(json).contains(u'\n'));
    }

    // Writes the recipe, reads it back, and checks single members where a loss would be easy to
    // miss, such as null against empty and the exact decimals.
    void recipeRoundTripsThroughItsJson()
    {
        const Recipe original = FullRecipe();
        const QString written = Dumped(Json(original));
        const auto read = Json::parse(written.toStdString()).get<Recipe>();

        QCOMPARE(read.Id, 7);
        QCOMPARE(read.ServerId, original.ServerId);
        QCOMPARE(read.Name, original.Name);
        QVERIFY(!read.GroupName.isNull());
        QVERIFY(read.SourceName.isNull());
        QCOMPARE(read.Json, original.Json);
        QCOMPARE(read.ImageBytes, original.ImageBytes);
        QCOMPARE(read.Ingredients.size(), 2);
        QCOMPARE(read.Ingredients.at(0).Quantity.ToString(), QStringLiteral("1.5"));
        QCOMPARE(read.Ingredients.at(1).Quantity.ToString(), QStringLiteral("250"));
        QVERIFY(read.Ingredients.at(1).WholeLine.isNull());
        QVERIFY(read.Ingredients.at(1).IsDecimal);
        QCOMPARE(read.Nutrients.at(0).DisplayQuantity(), QStringLiteral("< 1"));
        QCOMPARE(read.Nutrients.at(0).Quantity, 0.1f);
        QVERIFY(read.Collections);
        QCOMPARE(read.Collections->size(), 2);
        QVERIFY(read.Collections->at(1).isNull());
        QCOMPARE(read.TotalTimeInSeconds, 1800);
        // Writing the recipe that was read must give the same text again, which also covers
        // members not compared one by one above.
        QCOMPARE(Dumped(Json(read)), written);
    }

    // Member names match in any letter case, an unknown member is ignored whatever its type, and
    // members missing from the text keep their starting values.
    void recipeReadsWhatTheReminderNeeds()
    {
        const auto recipe = Json::parse(R"({"serverId": "Soup-1", "NAME": "Soup", "Extra": [1]})").get<Recipe>();
        QCOMPARE(recipe.ServerId, QStringLiteral("Soup-1"));
        QCOMPARE(recipe.Name, QStringLiteral("Soup"));
        QCOMPARE(recipe.Id, 0);
        QVERIFY(recipe.ImageBytes.isNull());
        QVERIFY(recipe.Ingredients.isEmpty());
    }

    void ingredientQuantityReadsNumbersAndTexts_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("decimal");

        QTest::newRow("integer") << "2"
                                 << "2";
        QTest::newRow("fraction") << "0.333"
                                  << "0.333";
        QTest::newRow("whole float") << "3.0"
                                     << "3";
        // Only text can carry a trailing zero through: "1.50" stays 1.50, whereas the number 3.0
        // in the row above comes out as 3.
        QTest::newRow("text keeps its decimals") << "\"1.50\""
                                                 << "1.50";
    }

    void ingredientQuantityReadsNumbersAndTexts()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, decimal);
        // The quantity goes into the text unquoted, so a row that means a string has to bring its
        // own quotes.
        const auto recipe =
            Json::parse(QStringLiteral("{\"Ingredients\": [{\"Quantity\": %1}]}").arg(quantity).toStdString())
                .get<Recipe>();
        QCOMPARE(recipe.Ingredients.at(0).Quantity.ToString(), decimal);
        // The text has no Unit, yet the unit must be empty rather than null.
        QVERIFY(!recipe.Ingredients.at(0).Unit.isNull());
    }
};

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(EntitiesJsonTest)
#include "EntitiesJsonTest.moc"
