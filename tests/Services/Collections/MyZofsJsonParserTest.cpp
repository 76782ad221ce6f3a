/*
 * Feeds JSON texts to the three parse methods of MyZofsJsonParser and checks the recipes, the
 * collections or the success flag that come back. Each method has a table of answers it must read
 * and a table of answers it must reject with JsonException. Qt Test runs a slot once for each row
 * of the slot with the same name plus "_data". The cases share no state, since each call makes a
 * new parser and the texts come from literals or from fixture files.
 */
#include "Services/Collections/MyZofsJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "support/Fixtures.h"

#include <QTest>

#include <nlohmann/json.hpp>

using Orzola::Collection;
using Orzola::JsonException;
using Orzola::MyZofsJsonParser;
using Orzola::Recipe;
using Json = nlohmann::ordered_json;

namespace {

QString Fixture(const QString &name)
{
    return QString::fromUtf8(Orzola::Testing::Fixture(QStringLiteral("collections/") + name));
}

// Joins five fields into one text, so a single comparison covers them and a failure shows them
// together. An empty field leaves nothing between its bars: "Weeknight|weeknight|3||" has neither
// type nor description. RecipeImages is left out and has to be compared on its own.
QString Described(const Collection &collection)
{
    return QStringList{collection.Name, collection.UrlName, QString::number(collection.TotalCount), collection.Type,
                       collection.Description}
        .join(u'|');
}

} // namespace

class MyZofsJsonParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsCollectionItems_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("recipeIds");

        QTest::newRow("items in order") << Fixture(QStringLiteral("collection-items.json"))
                                        << QStringList{QStringLiteral("Lemon-Tart-1"), QStringLiteral("Pea-Soup-2")};
        // An empty array is a valid answer and gives an empty list, whereas a missing or null
        // "collection-items" is an error in unreadableCollectionItemsFail.
        QTest::newRow("no items") << QStringLiteral(R"({"collection-items": []})") << QStringList();
    }

    void readsCollectionItems()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, recipeIds);

        QStringList ids;
        for (const Recipe &recipe : MyZofsJsonParser().ParseMyZofs(answer))
            ids.append(recipe.ServerId);
        // Comparing whole lists checks the number of recipes and their order as well as the ids.
        QCOMPARE(ids, recipeIds);
    }

    void collectionItemsKeepRecipeFields()
    {
        const QList<Recipe> recipes = MyZofsJsonParser().ParseMyZofs(Fixture(QStringLiteral("collection-items.json")));

        QCOMPARE(recipes.front().Name, QStringLiteral("Lemon Tart"));
        QCOMPARE(recipes.front().ImagePath, QStringLiteral("https://images.invalid/tart"));
        QVERIFY(recipes.front().IsZoffed);
        // The second recipe of the fixture has no usable image, which must come out as an empty
        // path and not as a failure.
        QVERIFY(recipes.back().ImagePath.isEmpty());
    }

    // The first two rows are not JSON at all; the others are well-formed JSON of the wrong shape.
    // Both kinds must end in the same exception.
    void unreadableCollectionItemsFail_data()
    {
        QTest::addColumn<QString>("answer");

        QTest::newRow("not JSON") << QStringLiteral("Service Unavailable");
        QTest::newRow("empty text") << QString();
        QTest::newRow("no collection-items") << QStringLiteral(R"({"collection": {}})");
        // The array holds an object that would be readable by itself, but the parser must not look
        // inside it.
        QTest::newRow("root an array") << QStringLiteral(R"([{"collection-items": []}])");
        QTest::newRow("collection-items an object") << QStringLiteral(R"({"collection-items": {"id": "A"}})");
        QTest::newRow("collection-items null") << QStringLiteral(R"({"collection-items": null})");
        QTest::newRow("item not an object") << QStringLiteral(R"({"collection-items": [7]})");
    }

    void unreadableCollectionItemsFail()
    {
        QFETCH(QString, answer);

        // The exception is caught by hand because its message and inner exception are checked too,
        // which QVERIFY_THROWS_EXCEPTION alone would not do.
        try {
            MyZofsJsonParser().ParseMyZofs(answer);
            QFAIL("The answer was read");
        } catch (const JsonException &e) {
            QCOMPARE(e.Message(), JsonException::ParseMessage);
            // The cause must be kept for wrong shapes as well as for syntax errors, since this
            // runs for each row.
            QVERIFY(e.InnerException());
        }
    }

    void readsCollectionsList()
    {
        const QList<Collection> collections =
            MyZofsJsonParser().ParseCollections(Fixture(QStringLiteral("collections-list.json")));

        // A wrong size ends the test here, before the indexing below could go past the end of the
        // list.
        QCOMPARE(collections.size(), 2);
        QCOMPARE(Described(collections[0]), QStringLiteral("All Zofs|all-zofs|12|all|Every saved recipe"));
        // A recipe without an image keeps its place as a null entry, so the list still has two
        // elements and not one.
        QCOMPARE(collections[0].RecipeImages, (QStringList{QStringLiteral("https://images.invalid/a"), QString()}));
        // QString treats null and empty as equal, so the comparison above cannot tell them apart
        // and null is checked separately.
        QVERIFY(collections[0].RecipeImages[1].isNull());
        QCOMPARE(Described(collections[1]), QStringLiteral("Weeknight|weeknight|3||"));
        QCOMPARE(collections[1].RecipeImages, QStringList());
    }

    void unreadableCollectionsListFails_data()
    {
        QTest::addColumn<QString>("answer");

        QTest::newRow("not JSON") << QStringLiteral("<html/>");
        QTest::newRow("empty text") << QString();
        QTest::newRow("root an object") << QStringLiteral(R"({"name": "All Zofs"})");
        // One bad element fails the whole list; the readable "A" before it is not returned.
        QTest::newRow("element not an object") << QStringLiteral(R"([{"name": "A"}, "B"])");
        QTest::newRow("count not a number") << QStringLiteral(R"([{"totalCount": "many"}])");
        QTest::newRow("images not a list") << QStringLiteral(R"([{"recipes": {"a": 1}}])");
    }

    void unreadableCollectionsListFails()
    {
        QFETCH(QString, answer);

        // Only the exception type is checked here, not its message or cause.
        QVERIFY_THROWS_EXCEPTION(JsonException, MyZofsJsonParser().ParseCollections(answer));
    }

    // Only the Boolean true, or a text that reads "true" once blanks and letter case are
    // disregarded, counts as success: " TRUE " gives true, while "yes" and the number 1 give
    // false. A missing key, or one spelled "Success", gives false without an error.
    void readsSuccess_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("success");

        QTest::newRow("true") << QStringLiteral(R"({"success": true})") << true;
        QTest::newRow("text in capitals with blanks") << QStringLiteral(R"({"success": " TRUE "})") << true;
        QTest::newRow("among other members")
            << QStringLiteral(R"({"message": "ok", "count": 2, "success": "True"})") << true;
        QTest::newRow("false") << QStringLiteral(R"({"success": false})") << false;
        QTest::newRow("false as text") << QStringLiteral(R"({"success": "False"})") << false;
        QTest::newRow("not a Boolean text") << QStringLiteral(R"({"success": "yes"})") << false;
        QTest::newRow("number") << QStringLiteral(R"({"success": 1})") << false;
        QTest::newRow("null") << QStringLiteral(R"({"success": null})") << false;
        QTest::newRow("other letter case of the key") << QStringLiteral(R"({"Success": true})") << false;
        QTest::newRow("empty object") << QStringLiteral("{}") << false;
    }

    void readsSuccess()
    {
        QFETCH(QString, answer);
        QFETCH(bool, success);

        QCOMPARE(MyZofsJsonParser().ParseSuccess(answer), success);
    }

    // Here the answer is not a flat JSON object, which is an error and not a plain false.
    void unreadableSuccessFails_data()
    {
        QTest::addColumn<QString>("answer");

        QTest::newRow("empty text") << QString();
        QTest::newRow("not JSON") << QStringLiteral("OK");
        QTest::newRow("array") << QStringLiteral("[true]");
        QTest::newRow("plain value") << QStringLiteral("true");
        QTest::newRow("nested success") << QStringLiteral(R"({"success": {"value": true}})");
        // A nested value in another member is enough to fail the answer, even though success
        // itself is true.
        QTest::newRow("nested other member") << QStringLiteral(R"({"success": true, "detail": [1]})");
    }

    void unreadableSuccessFails()
    {
        QFETCH(QString, answer);

        QVERIFY_THROWS_EXCEPTION(JsonException, MyZofsJsonParser().ParseSuccess(answer));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MyZofsJsonParserTest)
#include "MyZofsJsonParserTest.moc"
