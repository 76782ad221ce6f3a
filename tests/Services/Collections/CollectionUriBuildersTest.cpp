/*
 * Checks the addresses that the collection URI builders produce and the identifiers they refuse.
 * One table holds finished URLs, compared in encoded form with a common prefix plus the expected
 * path. The other two hold constructions wrapped in std::function, so that the exception is thrown
 * inside the test and not while the table is being filled. The server address comes from an
 * environment variable, which initTestCase() has to set before the first table builds its URLs.
 */
#include "Services/Collections/CollectionsUriBuilder.h"
#include "Services/Collections/MyZofsUriBuilder.h"
#include "Services/Collections/YuckUriBuilder.h"
#include "Services/Collections/ZoffUriBuilder.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"

#include <QTest>

#include <functional>
#include <stdexcept>

using Orzola::ArgumentNullException;
using Orzola::CollectionsUriBuilder;
using Orzola::MyZofsUriBuilder;
using Orzola::YuckUriBuilder;
using Orzola::ZoffUriBuilder;

using Construction = std::function<void()>;
// Lets QTest keep a callable in a data column. It must stand at global scope because it
// specialises a Qt template.
Q_DECLARE_METATYPE(Construction)

namespace {

constexpr char baseVariable[] = "ORZOLA_SERVER_API_BASE_URL";
// The base set in initTestCase() followed by "collections/". The expected paths in the table are
// appended to it, so the two have to change together.
const QByteArray collections = "https://api.example.test/mapi/v6/collections/";

} // namespace

class CollectionUriBuildersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv(baseVariable, "https://api.example.test/mapi/v6/"); }

    void cleanupTestCase() { qunsetenv(baseVariable); }

    // The URLs are built while the table is filled, so a builder that throws here would break the
    // table and not a single row.
    void addresses_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("path");

        // WithStart(20) comes out as offset=20 and WithLimit(5) as limit=5; the next row shows the
        // defaults 0 and 10.
        QTest::newRow("collection page")
            << MyZofsUriBuilder(QStringLiteral("ada"), QStringLiteral("weeknight")).WithStart(20).WithLimit(5).Build()
            << QByteArray("ada/collection/weeknight?expand-recipes=true&offset=20&limit=5");
        QTest::newRow("collection page defaults")
            << MyZofsUriBuilder(QStringLiteral("ada"), QStringLiteral("all-zofs")).Build()
            << QByteArray("ada/collection/all-zofs?expand-recipes=true&offset=0&limit=10");
        // A name must stay within one path segment: the space becomes %20, the ampersand %26, the
        // equals sign %3D, and è the two UTF-8 bytes %C3%A8.
        QTest::newRow("names as one segment each")
            << MyZofsUriBuilder(QStringLiteral("ada lovelace"), QString::fromUtf8("crème & co=1")).Build()
            << QByteArray("ada%20lovelace/collection/cr%C3%A8me%20%26%20co%3D1?expand-recipes=true&offset=0&limit=10");
        QTest::newRow("zof") << ZoffUriBuilder(QStringLiteral("ada")).Build() << QByteArray("ada/zof");
        // The plus is encoded because some servers read a bare one as a space, which would name
        // another user.
        QTest::newRow("zof, user name with a plus")
            << ZoffUriBuilder(QStringLiteral("ada+1")).Build() << QByteArray("ada%2B1/zof");
        QTest::newRow("un-zof") << YuckUriBuilder(QStringLiteral("ada"), QStringLiteral("Lemon-Tart-1")).Build()
                                << QByteArray("ada/collection/all-zofs/recipes/Lemon-Tart-1");
        // One dot inside an identifier is allowed. Two in a row are refused, as the "x..y" row
        // further down shows.
        QTest::newRow("un-zof, identifier with a single dot")
            << YuckUriBuilder(QStringLiteral("ada"), QStringLiteral("Tart-v1.2")).Build()
            << QByteArray("ada/collection/all-zofs/recipes/Tart-v1.2");
        QTest::newRow("collections with their images")
            << CollectionsUriBuilder().Categories(QStringLiteral("ada lovelace"))
            << QByteArray("ada%20lovelace/images?limit=5");
        // Unlike a page of a collection, the whole collection is asked for without offset and
        // limit.
        QTest::newRow("whole collection")
            << CollectionsUriBuilder().Collection(QStringLiteral("ada"), QString::fromUtf8("crème & co=1"))
            << QByteArray("ada/collection/cr%C3%A8me%20%26%20co%3D1?expand-recipes=true");
        // This address holds no user name, so the builder takes just the collection.
        QTest::newRow("add to a collection")
            << CollectionsUriBuilder().AddRecipe(QStringLiteral("weeknight")) << QByteArray("weeknight/recipe");
        QTest::newRow("remove from a collection")
            << CollectionsUriBuilder().RemoveRecipe(QStringLiteral("ada"), QStringLiteral("weeknight"),
                                                    QStringLiteral("Tart-v1.2"))
            << QByteArray("ada/collection/weeknight/recipes/Tart-v1.2");
    }

    void addresses()
    {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, path);

        // The encoded bytes are compared because a decoded form could hide whether a character was
        // escaped.
        QCOMPARE(url.toEncoded(), collections + path);
    }

    // These characters could change where the address leads: a slash adds a segment, a question
    // mark starts the query, a hash starts the fragment and ".." climbs a level. The builders
    // refuse them and do not escape them.
    void unfitIdentifiersAreRefused_data()
    {
        QTest::addColumn<Construction>("construct");

        QTest::newRow("slash in a collection name")
            << Construction([] { MyZofsUriBuilder(QStringLiteral("ada"), QStringLiteral("a/../b")); });
        QTest::newRow("question mark in a user name")
            << Construction([] { MyZofsUriBuilder(QStringLiteral("ada?x=1"), QStringLiteral("all-zofs")); });
        QTest::newRow("hash in a user name") << Construction([] { ZoffUriBuilder(QStringLiteral("ada#top")); });
        QTest::newRow("parent step as a recipe identifier")
            << Construction([] { YuckUriBuilder(QStringLiteral("ada"), QStringLiteral("..")); });
        // The two dots are refused inside a longer identifier as well, although "x..y" is not a
        // parent step by itself.
        QTest::newRow("parent step inside a recipe identifier")
            << Construction([] { YuckUriBuilder(QStringLiteral("ada"), QStringLiteral("x..y")); });
        QTest::newRow("slash in a collection to add to")
            << Construction([] { CollectionsUriBuilder().AddRecipe(QStringLiteral("a/b")); });
        QTest::newRow("parent step as a recipe to remove") << Construction([] {
            CollectionsUriBuilder().RemoveRecipe(QStringLiteral("ada"), QStringLiteral("weeknight"),
                                                 QStringLiteral(".."));
        });
    }

    void unfitIdentifiersAreRefused()
    {
        QFETCH(Construction, construct);

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, construct());
    }

    // Covers both a null QString and an empty one that is not null. The second column names the
    // argument the exception has to blame.
    void emptyIdentifiersAreRefused_data()
    {
        QTest::addColumn<Construction>("construct");
        QTest::addColumn<QString>("paramName");

        QTest::newRow("collection user") << Construction([] {
            MyZofsUriBuilder(QString(), QStringLiteral("all-zofs"));
        }) << "username";
        QTest::newRow("collection name") << Construction([] {
            MyZofsUriBuilder(QStringLiteral("ada"), QStringLiteral(""));
        }) << "collectionName";
        // The braces are needed: written with parentheses, this statement would declare a function
        // named QString and construct nothing, so the expected exception would not come.
        QTest::newRow("zof user") << Construction([] { ZoffUriBuilder{QString()}; }) << "username";
        QTest::newRow("un-zof recipe") << Construction([] { YuckUriBuilder(QStringLiteral("ada"), QString()); })
                                       << "recipeId";
        QTest::newRow("collections user")
            << Construction([] { CollectionsUriBuilder().Categories(QString()); }) << "username";
        QTest::newRow("collection to remove from") << Construction([] {
            CollectionsUriBuilder().RemoveRecipe(QStringLiteral("ada"), QString(), QStringLiteral("x"));
        }) << "collectionName";
    }

    void emptyIdentifiersAreRefused()
    {
        QFETCH(Construction, construct);
        QFETCH(QString, paramName);

        // The exception is caught by hand because its parameter name has to be compared, which a
        // check of the type alone cannot do.
        try {
            construct();
            QFAIL("The builder was made");
        } catch (const ArgumentNullException &e) {
            QCOMPARE(e.ParamName(), paramName);
        }
    }
};

QTEST_GUILESS_MAIN(CollectionUriBuildersTest)
#include "CollectionUriBuildersTest.moc"
