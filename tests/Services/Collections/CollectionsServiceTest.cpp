#include "Services/Collections/CollectionsService.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Storage/Db.h"
#include "Models/Messages/LogoutMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Platform/KeyFileOnly.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "Services/Server/HttpRequestException.h"
#include "Settings/AppSettings.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/Fixtures.h"
#include "support/SwitchableSignIn.h"
#include "support/TemporaryHome.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::Testing::SwitchableSignIn;

using Operation = std::function<QCoro::Task<>(ICollectionsService &)>;
// A table row is created before init() has built the service for it, so a row stores a function
// that takes the service when the test runs.
Q_DECLARE_METATYPE(Operation)

enum class Write { Zof, Unzof, Add, Remove };
// Used where a test has to know which write it runs, because the starting state and the expected
// end state depend on it. An Operation can just be called.
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Orzola::Testing::StandInResponse)

namespace {

const QByteArray api = QByteArrayLiteral("/mapi/v6/");
// The path without its query: routes are set with it, while a recorded target carries "?limit=5"
// as well.
const QByteArray listPath = api + "collections/cook42/images";
const QByteArray successAnswer = QByteArrayLiteral(R"({"success": true})");

QString FixturePath(const QString &name)
{
    return Orzola::Testing::FixturePath(QStringLiteral("collections/") + name);
}

// Waits for a task and drops its value, so that operations with different results fit the one
// Operation signature. Exceptions still reach the caller through co_await. The task is taken by
// value, so it stays alive in this coroutine until it is done.
template <typename T>
QCoro::Task<> Discard(QCoro::Task<T> task)
{
    co_await task;
}

// The identifier is captured by value, since the function runs long after the row's temporaries
// are gone.
Operation Zof(const QString &recipeId)
{
    return [recipeId](ICollectionsService &service) { return Discard(service.ZoffRecipeAsync(recipeId)); };
}

Operation Yuck(const QString &recipeId)
{
    return [recipeId](ICollectionsService &service) { return Discard(service.YuckRecipeAsync(recipeId)); };
}

// The 300 is the image size wanted for the recipes. It does not appear in the expected addresses.
Operation Page(const QString &collectionName, int start, int limit)
{
    return [=](ICollectionsService &service) {
        return Discard(service.GetMyZofsAsync(collectionName, start, limit, 300));
    };
}

Operation AllOf(const QString &collectionName)
{
    return [collectionName](ICollectionsService &service) {
        return Discard(service.GetMyZofsAllByCategory(collectionName, 300));
    };
}

Operation List()
{
    return [](ICollectionsService &service) { return Discard(service.GetMyZofCategoriesAsync()); };
}

// imagePath matters to the cached list, where it changes the preview images. The address and the
// body expected for this operation do not contain it.
Operation Add(const QString &collectionName, const QString &recipeId, const QString &imagePath = QString())
{
    return [=](ICollectionsService &service) {
        return service.AddRecipeToCollection(collectionName, recipeId, imagePath);
    };
}

Operation Remove(const QString &collectionName, const QString &recipeId, const QString &imagePath = QString())
{
    return [=](ICollectionsService &service) {
        return service.RemoveRecipeFromCollection(collectionName, recipeId, imagePath);
    };
}

// "count|first image,second image", a null image written as "null".
QString Described(const Collection &collection)
{
    QStringList images;
    for (const QString &image : collection.RecipeImages)
        images.append(image.isNull() ? QStringLiteral("null") : image);
    return QString::number(collection.TotalCount) + u'|' + images.join(u',');
}

// The name and the token can both be seen in requests: the name in the address and the tracking
// header, the token in the authentication header.
User Cook(const QString &username, const QString &token)
{
    User user;
    user.Email = username + QStringLiteral("@example.org");
    user.Username = username;
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Token = token;
    return user;
}

} // namespace

// Each row begins with a server that has recorded nothing, an empty cache and one user in the
// database, so exact request counts can be compared.
class CollectionsServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_keyHome.isValid());
        UseOnlyAKeyFileIn(m_keyHome);
    }

    // The order follows the dependencies: the server must listen before its address is known, the
    // database must exist before a user is stored, and the service comes last because it takes the
    // account, the events and the platform.
    void init()
    {
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->Start());
        // Must point at this test's own server, as a new one is started each time.
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server->BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        m_server->Route("GET", listPath, StandInResponse::File(FixturePath(QStringLiteral("collections-list.json"))));
        // The setting is static and outlives a test. recipesFollowThePicturesSetting() turns it
        // on, which would filter the recipes of later tests.
        AppSettings::SetRecipesWithImages(false);

        m_dbFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dbFolder->isValid());
        // The folder has to be set before the database is created in it.
        Db::SetFolder(m_dbFolder->path());
        Await(Db::CreateDbAsync());
        m_repository = std::make_shared<Repository>();
        m_platform = std::make_shared<FixedPlatformService>();
        m_events = std::make_unique<Mvvm::EventAggregator>();
        // A new authentication service for every call: one instance hands its cached user out only
        // once, as QCoro's co_return moves out of the member it is given.
        m_account = std::make_shared<SwitchableSignIn>(
            [events = m_events.get(), repository = m_repository, platform = m_platform] {
                // The repository and the platform are shared, but the events are held as a bare
                // pointer. That works because cleanup() drops the account before the next init()
                // replaces m_events.
                return std::make_shared<AuthenticationService>(events, repository, platform);
            });
        SignIn(Cook(QStringLiteral("cook42"), QStringLiteral("tok-1")));
        m_service = std::make_unique<CollectionsService>(m_account, m_events.get(), m_platform);
    }

    // The service goes first because it was given the account and a bare pointer to the events;
    // the database is deleted once both are gone.
    void cleanup()
    {
        m_service.reset();
        m_account.reset();
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    // Two calls give the same object and cause one request, which shows that the second was served
    // from the cache.
    void listIsReadOnceAndSharedWithEveryCaller()
    {
        const auto first = Await(m_service->GetMyZofCategoriesAsync());
        const auto second = Await(m_service->GetMyZofCategoriesAsync());

        QVERIFY(first);
        QCOMPARE(first.get(), second.get());
        QCOMPARE(first->size(), 2);
        QCOMPARE(first->at(0).UrlName, QStringLiteral("all-zofs"));
        QCOMPARE(m_server->Requests().size(), 1);
        const RecordedRequest &request = m_server->Requests().first();
        QCOMPARE(request.Method, QByteArray("GET"));
        QCOMPARE(request.Target, listPath + "?limit=5");
        QCOMPARE(request.Header("X-Orzola-Auth-Token"), QByteArray("tok-1"));
        QCOMPARE(request.Header("x-orzola-tracking-username"), QByteArray("cook42"));
    }

    // After clearing, the next call sends a second request; without it the count would stay at 1.
    void clearedListIsReadAgain()
    {
        Await(m_service->GetMyZofCategoriesAsync());
        m_service->ClearMyZofCategories();
        const auto again = Await(m_service->GetMyZofCategoriesAsync());

        QVERIFY(again);
        QCOMPARE(m_server->Requests().size(), 2);
    }

    // A 200 answer without a body gives a null list. It must not be remembered as the result, so
    // the second call asks again and the server counts two requests.
    void emptyListAnswerLeavesNothingCached()
    {
        m_server->Route("GET", listPath, StandInResponse::Text(200));

        QVERIFY(!Await(m_service->GetMyZofCategoriesAsync()));
        QVERIFY(!Await(m_service->GetMyZofCategoriesAsync()));
        QCOMPARE(m_server->Requests().size(), 2);
    }

    // Each row gives the exact method, target and body of the single request an operation may
    // send.
    void requestsReachTheirAddresses_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");

        const QByteArray collections = api + "collections/";
        QTest::newRow("page") << Page(QStringLiteral("weeknight"), 40, 20) << QByteArray("GET")
                              << collections + "cook42/collection/weeknight?expand-recipes=true&offset=40&limit=20"
                              << QByteArray();
        QTest::newRow("page of an encoded name")
            << Page(QStringLiteral("Soups & Stews"), 0, 10) << QByteArray("GET")
            << collections + "cook42/collection/Soups%20%26%20Stews?expand-recipes=true&offset=0&limit=10"
            << QByteArray();
        QTest::newRow("whole collection")
            << AllOf(QStringLiteral("weeknight")) << QByteArray("GET")
            << collections + "cook42/collection/weeknight?expand-recipes=true" << QByteArray();
        QTest::newRow("zof") << Zof(QStringLiteral("Lemon-Tart-1")) << QByteArray("POST") << collections + "cook42/zof"
                             << QByteArray("recipe=Lemon-Tart-1");
        // The body follows form encoding, where a space becomes a plus. The path rows use %20 for
        // the same character, so the two encodings must not be mixed.
        QTest::newRow("zof of a form-encoded id")
            << Zof(QString::fromUtf8("Crème brûlée&x=1")) << QByteArray("POST") << collections + "cook42/zof"
            << QByteArray("recipe=Cr%C3%A8me+br%C3%BBl%C3%A9e%26x%3D1");
        QTest::newRow("un-zof") << Yuck(QStringLiteral("Lemon-Tart-1")) << QByteArray("DELETE")
                                << collections + "cook42/collection/all-zofs/recipes/Lemon-Tart-1" << QByteArray();
        // The percent sign itself becomes %25; left bare, it would be read as the start of an
        // escape.
        QTest::newRow("un-zof of an encoded id")
            << Yuck(QStringLiteral("tart 100%")) << QByteArray("DELETE")
            << collections + "cook42/collection/all-zofs/recipes/tart%20100%25" << QByteArray();
        // Adding is the one write here whose address lacks the user name. The user is known to the
        // server through the headers alone.
        QTest::newRow("add") << Add(QStringLiteral("weeknight"), QStringLiteral("Lemon-Tart-1")) << QByteArray("POST")
                             << collections + "weeknight/recipe" << QByteArray("recipe=Lemon-Tart-1");
        QTest::newRow("remove") << Remove(QStringLiteral("weeknight"), QStringLiteral("Lemon-Tart-1"))
                                << QByteArray("DELETE")
                                << collections + "cook42/collection/weeknight/recipes/Lemon-Tart-1" << QByteArray();
    }

    void requestsReachTheirAddresses()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        AnswerEveryCollectionRequest();

        Await(operation(*m_service));

        // The answers here are clear successes, so nothing is read back and one request is the
        // whole exchange.
        QCOMPARE(m_server->Requests().size(), 1);
        const RecordedRequest &request = m_server->Requests().first();
        QCOMPARE(request.Method, method);
        QCOMPARE(request.Target, target);
        QCOMPARE(request.Body, body);
        // A request without a body must not state a content type; a header that is missing reads
        // as empty.
        QCOMPARE(request.Header("Content-Type"),
                 body.isEmpty() ? QByteArray() : QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.Header("X-Orzola-Auth-Token"), QByteArray("tok-1"));
        QCOMPARE(request.Header("x-orzola-tracking-username"), QByteArray("cook42"));
    }

    // Two wordings are in use: zof and un-zof speak of zoffing, and the other operations, adding
    // and removing among them, speak of getting zoffs.
    void withoutUserEachOperationSaysSoAndSendsNothing_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("message");

        const QString zoffs = QStringLiteral("Cannot get zoffs without being logged in!");
        const QString zoff = QStringLiteral("Cannot Zoff without being logged in!");
        QTest::newRow("list") << List() << zoffs;
        QTest::newRow("page") << Page(QStringLiteral("weeknight"), 0, 10) << zoffs;
        QTest::newRow("whole collection") << AllOf(QStringLiteral("weeknight")) << zoffs;
        QTest::newRow("zof") << Zof(QStringLiteral("Lemon-Tart-1")) << zoff;
        QTest::newRow("un-zof") << Yuck(QStringLiteral("Lemon-Tart-1")) << zoff;
        QTest::newRow("add") << Add(QStringLiteral("weeknight"), QStringLiteral("Lemon-Tart-1")) << zoffs;
        QTest::newRow("remove") << Remove(QStringLiteral("weeknight"), QStringLiteral("Lemon-Tart-1")) << zoffs;
    }

    void withoutUserEachOperationSaysSoAndSendsNothing()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, message);
        AnswerEveryCollectionRequest();
        // init() signed a user in, so the test has to sign out before it can look at the missing
        // user.
        Await(m_account->LogoutAsync());

        try {
            Await(operation(*m_service));
            QFAIL("An operation without a signed-in user must fail");
        } catch (const ServerException &) {
            // A ServerException is handled before OrzolaException so that the general handler does
            // not take it: a missing user has to be told apart from a failing service.
            QFAIL("A missing user is not a failure of the service");
        } catch (const OrzolaException &failure) {
            QCOMPARE(failure.Message(), message);
        }
        QVERIFY(m_server->Requests().isEmpty());
    }

    // In most rows the user is fit and the identifier is not. The last two turn this round,
    // because the user name becomes part of the address too.
    void unfitIdentifiersAreRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("username");

        const QString cook = QStringLiteral("cook42");
        QTest::newRow("un-zof of a climbing id") << Yuck(QStringLiteral("abc/../x")) << cook;
        QTest::newRow("un-zof of a dotted id") << Yuck(QStringLiteral("..")) << cook;
        // A single dot is refused when it is the whole identifier, because as a path segment it
        // means the current level.
        QTest::newRow("un-zof of a one-dot id") << Yuck(QStringLiteral(".")) << cook;
        QTest::newRow("remove of an id with a query")
            << Remove(QStringLiteral("weeknight"), QStringLiteral("a?b")) << cook;
        QTest::newRow("page of a name with a fragment") << Page(QStringLiteral("x#y"), 0, 10) << cook;
        QTest::newRow("whole collection of a climbing name") << AllOf(QStringLiteral("../admin")) << cook;
        QTest::newRow("add to a name with a slash")
            << Add(QStringLiteral("a/b"), QStringLiteral("Lemon-Tart-1")) << cook;
        // An empty name has to end as std::invalid_argument like the other rows.
        QTest::newRow("remove from an empty name") << Remove(QString(), QStringLiteral("Lemon-Tart-1")) << cook;
        QTest::newRow("list of a climbing user") << List() << QStringLiteral("eve/../admin");
        QTest::newRow("zof of a user with a query") << Zof(QStringLiteral("Lemon-Tart-1")) << QStringLiteral("eve?x=1");
    }

    void unfitIdentifiersAreRefusedBeforeAnyRequest()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, username);
        AnswerEveryCollectionRequest();
        // Replaces the user that init() signed in by the one of the row.
        Await(m_account->LogoutAsync());
        SignIn(Cook(username, QStringLiteral("tok-1")));

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Await(operation(*m_service)));
        // The exception alone is not enough: the refusal must come before anything leaves the
        // client.
        QVERIFY(m_server->Requests().isEmpty());
    }

    // The last column follows the service's own choice of text: zof and un-zof fail with the
    // sending message, while add and remove fail with the retrieving one although they are writes.
    void failuresCarryTheOperationsText_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<QString>("message");

        const QString retrieve = ServerException::RetrieveMessage;
        const QString send = ServerException::SendMessage;
        const StandInResponse refused = StandInResponse::Json(R"({"success": false})", 500);
        // The connection closes in the middle of the body, so the client has a status but not a
        // whole answer.
        const StandInResponse cut =
            StandInResponse::Json(successAnswer).BrokenBy(StandInResponse::Breakage::CloseMidBody);
        QTest::newRow("list refused") << List() << QByteArray("GET") << refused << retrieve;
        QTest::newRow("page cut off") << Page(QStringLiteral("weeknight"), 0, 10) << QByteArray("GET") << cut
                                      << retrieve;
        QTest::newRow("whole collection refused")
            << AllOf(QStringLiteral("weeknight")) << QByteArray("GET") << refused << retrieve;
        QTest::newRow("zof refused") << Zof(QStringLiteral("Lemon-Tart-1")) << QByteArray("POST") << refused << send;
        QTest::newRow("zof cut off") << Zof(QStringLiteral("Lemon-Tart-1")) << QByteArray("POST") << cut << send;
        QTest::newRow("un-zof refused") << Yuck(QStringLiteral("Lemon-Tart-1")) << QByteArray("DELETE") << refused
                                        << send;
        QTest::newRow("add refused") << Add(QStringLiteral("weeknight"), QStringLiteral("Lemon-Tart-1"))
                                     << QByteArray("POST") << refused << retrieve;
        QTest::newRow("remove refused") << Remove(QStringLiteral("weeknight"), QStringLiteral("Lemon-Tart-1"))
                                        << QByteArray("DELETE") << refused << retrieve;
    }

    void failuresCarryTheOperationsText()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(StandInResponse, answer);
        QFETCH(QString, message);
        // Covers addresses under collections/ and no recipe address. A write with an unknown
        // outcome therefore cannot be confirmed by reading the recipe, and its first failure is
        // what the caller sees.
        m_server->Route(method, api + "collections/", answer, StandInServer::PathMatch::Prefix);

        try {
            Await(operation(*m_service));
            QFAIL("The operation must fail");
        } catch (const ServerException &failure) {
            QCOMPARE(failure.Message(), message);
            // The text is the same for different causes, so the cause is checked through the inner
            // exception, which must be the HTTP failure.
            QVERIFY_THROWS_EXCEPTION(HttpRequestException, std::rethrow_exception(failure.InnerException()));
        }
    }

    void unreadableRecipesAnswerFailsAsJson_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("page") << Page(QStringLiteral("weeknight"), 0, 10);
        QTest::newRow("whole collection") << AllOf(QStringLiteral("weeknight"));
    }

    // The answer arrives with a good status but lacks its last brace. That is a JsonException with
    // a fixed text, not a ServerException.
    void unreadableRecipesAnswerFailsAsJson()
    {
        QFETCH(Operation, operation);
        m_server->Route("GET", api + "collections/", StandInResponse::Json(R"({"collection": {})"),
                        StandInServer::PathMatch::Prefix);

        try {
            Await(operation(*m_service));
            QFAIL("An unreadable answer must fail");
        } catch (const JsonException &failure) {
            QCOMPARE(failure.Message(), QStringLiteral("An error occurred while parsing the Json from Server."));
        }
    }

    // The fixture gives two recipes, and just Lemon-Tart-1 has a picture. Both ways of reading
    // have to apply the filter in the same manner.
    void recipesFollowThePicturesSetting_data()
    {
        QTest::addColumn<bool>("wholeCollection");
        QTest::addColumn<bool>("picturesOnly");
        QTest::addColumn<QStringList>("recipeIds");

        const QStringList both{QStringLiteral("Lemon-Tart-1"), QStringLiteral("Pea-Soup-2")};
        const QStringList pictured{QStringLiteral("Lemon-Tart-1")};
        QTest::newRow("page, every recipe") << false << false << both;
        QTest::newRow("page, pictures only") << false << true << pictured;
        QTest::newRow("whole collection, every recipe") << true << false << both;
        QTest::newRow("whole collection, pictures only") << true << true << pictured;
    }

    void recipesFollowThePicturesSetting()
    {
        QFETCH(bool, wholeCollection);
        QFETCH(bool, picturesOnly);
        QFETCH(QStringList, recipeIds);
        AnswerEveryCollectionRequest();
        // Set after the service was built, so the setting has to be read when the recipes are
        // fetched.
        AppSettings::SetRecipesWithImages(picturesOnly);

        const QString name = QStringLiteral("weeknight");
        const QList<Recipe> recipes = wholeCollection ? Await(m_service->GetMyZofsAllByCategory(name, 240))
                                                      : Await(m_service->GetMyZofsAsync(name, 0, 10, 240));

        QStringList ids;
        for (const Recipe &recipe : recipes) {
            ids.append(recipe.ServerId);
            // The size asked for is stamped on the recipes returned; 240 differs from the 300 used
            // by the tables.
            QCOMPARE(recipe.ImageSize, 240);
        }
        QCOMPARE(ids, recipeIds);
    }

    // A change whose answer never came whole, or came as a failure of the service itself, may
    // have been made: the recipe is read back and the outcome is what the service holds; only a
    // definite refusal is taken as not done. A read-back that does not say leaves it unknown.
    void aChangeOfUnknownOutcomeEndsAsTheServiceHoldsIt_data()
    {
        // appliedThere says what the recipe will show when it is read, and readsBack whether that
        // reading must happen. With readBackReadable false the reading fails. With readBackSays
        // false it succeeds, but the recipe lacks the part that would decide.
        QTest::addColumn<Write>("write");
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("appliedThere");
        QTest::addColumn<bool>("readsBack");
        QTest::addColumn<int>("outcome"); // 1 done, 0 not done, -1 fails
        QTest::addColumn<bool>("readBackReadable");
        QTest::addColumn<bool>("readBackSays");

        // 1500 ms is longer than the 500 ms time-out the test sets, so the client gives up before
        // this answer comes.
        const StandInResponse late = StandInResponse::Json(successAnswer).WithDelay(1500);
        const StandInResponse cut =
            StandInResponse::Json(successAnswer).BrokenBy(StandInResponse::Breakage::CloseMidBody);
        const StandInResponse garbage = StandInResponse::Text(200, "<html>Saved!</html>");
        const StandInResponse failed = StandInResponse::Text(500, "down");
        // A 400 is a definite refusal and is believed. The 500 above leaves open whether the
        // change was made, so it leads to a read-back.
        const StandInResponse refused = StandInResponse::Text(400, "no");
        // A well-formed "no" is an outcome and not a failure: the result is 0 and nothing is read
        // back.
        const StandInResponse no = StandInResponse::Json(R"({"success": false})");
        // The write times out, the recipe is read back with "this-user" set to "zof", and so the
        // outcome is 1. In the next row it says "none", and the outcome is 0.
        QTest::newRow("zof, time-out, made") << Write::Zof << late << true << true << 1 << true << true;
        QTest::newRow("zof, time-out, not made") << Write::Zof << late << false << true << 0 << true << true;
        QTest::newRow("zof, cut answer, made") << Write::Zof << cut << true << true << 1 << true << true;
        QTest::newRow("zof, unreadable answer, made") << Write::Zof << garbage << true << true << 1 << true << true;
        // After a refusal nothing is read, so appliedThere has no influence on the result in such
        // rows.
        QTest::newRow("zof, refused") << Write::Zof << refused << true << false << -1 << true << true;
        QTest::newRow("zof, answered no") << Write::Zof << no << true << false << 0 << true << true;
        QTest::newRow("zof, server failure, made") << Write::Zof << failed << true << true << 1 << true << true;
        QTest::newRow("zof, server failure, not made") << Write::Zof << failed << false << true << 0 << true << true;
        QTest::newRow("un-zof, time-out, made") << Write::Unzof << late << true << true << 1 << true << true;
        QTest::newRow("un-zof, refused") << Write::Unzof << refused << true << false << -1 << true << true;
        QTest::newRow("un-zof, server failure, made") << Write::Unzof << failed << true << true << 1 << true << true;
        QTest::newRow("add, cut answer, made") << Write::Add << cut << true << true << 1 << true << true;
        // Adding returns no value that could say "not done", so this ends as a failure, -1, where
        // the same case for a zof gives 0.
        QTest::newRow("add, time-out, not made") << Write::Add << late << false << true << -1 << true << true;
        QTest::newRow("add, refused") << Write::Add << refused << true << false << -1 << true << true;
        QTest::newRow("add, server failure, made") << Write::Add << failed << true << true << 1 << true << true;
        QTest::newRow("remove, time-out, made") << Write::Remove << late << true << true << 1 << true << true;
        QTest::newRow("remove, refused") << Write::Remove << refused << true << false << -1 << true << true;
        QTest::newRow("remove, server failure, made") << Write::Remove << failed << true << true << 1 << true << true;
        // Still unknown: the write fails as it came, and nothing cached may be trusted.
        QTest::newRow("zof, unreadable answer, unreadable read-back")
            << Write::Zof << garbage << true << true << -1 << false << true;
        QTest::newRow("un-zof, time-out, read-back times out")
            << Write::Unzof << late << true << true << -1 << false << true;
        // The read-back recipe lacks what would tell: its saved state, or its collections.
        QTest::newRow("zof, time-out, read-back without the user's state")
            << Write::Zof << late << true << true << -1 << true << false;
        QTest::newRow("un-zof, time-out, read-back without zofs")
            << Write::Unzof << late << true << true << -1 << true << false;
        QTest::newRow("add, time-out, read-back without collections")
            << Write::Add << late << true << true << -1 << true << false;
        QTest::newRow("remove, time-out, read-back without collections")
            << Write::Remove << late << true << true << -1 << true << false;
    }

    // Routes the write's answer and the recipe to be read back, caches the list, performs the
    // write under a short time-out, and then checks the outcome, the number of read-backs and
    // whether the cached list survived.
    void aChangeOfUnknownOutcomeEndsAsTheServiceHoldsIt()
    {
        QFETCH(Write, write);
        QFETCH(StandInResponse, answer);
        QFETCH(bool, appliedThere);
        QFETCH(bool, readsBack);
        QFETCH(int, outcome);
        QFETCH(bool, readBackReadable);
        QFETCH(bool, readBackSays);
        // Only what the row holds back is given up on. Every other request goes with the usual
        // time-out, set again once the write has reached the service, so that a loaded machine's
        // slow answer is never taken for an unknown outcome.
        const bool readBackGivenUp = !readBackReadable && write != Write::Zof;
        // Puts the time-out back even if an exception that the handlers below do not name leaves
        // the function.
        const auto restoreTimeout = qScopeGuard([] { qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS"); });
        for (const QByteArray &method : {QByteArray("POST"), QByteArray("DELETE")}) {
            m_server->Route(
                method, api + "collections/",
                [answer, readBackGivenUp](const RecordedRequest &) {
                    // The write is already on its way with the 500 ms. Lifting the limit now gives
                    // the read-back the usual time. It stays in force just for the rows whose
                    // read-back has to time out as well.
                    if (!readBackGivenUp)
                        qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS");
                    return answer;
                },
                StandInServer::PathMatch::Prefix);
        }
        // The recipe as the service has it after the change: saved or not, in the collection or not.
        const bool saved = write == Write::Unzof ? !appliedThere : write == Write::Zof ? appliedThere : true;
        // A removal that was applied gives false, one that was not gives true; an applied add
        // gives true. For zof and un-zof the value does not decide the outcome.
        const bool inCollection = write == Write::Remove ? !appliedThere : appliedThere;
        const StandInResponse garbageRecipe = StandInResponse::Text(200, "<html>Lemon tart</html>");
        // Starts from a complete recipe and changes the few members the read-back looks at, so the
        // rest stays readable.
        nlohmann::json recipe = nlohmann::json::parse(
            Orzola::Testing::Fixture(QStringLiteral("recipes/complete-recipe.json")).toStdString());
        recipe["id"] = "Lemon-Tart-1";
        recipe["zofs"]["this-user"] = saved ? "zof" : "none";
        // Both brace lists become JSON arrays; the library would build an object just if each
        // element were itself a pair beginning with a text.
        recipe["collections"] = inCollection ? nlohmann::json{"desserts", "weeknight"} : nlohmann::json{"desserts"};
        if (!readBackSays) {
            recipe.erase("collections");
            // A block without "this-user" counts as saved, none at all as not saved.
            if (write == Write::Unzof)
                recipe.erase("zofs");
            else
                recipe["zofs"].erase("this-user");
        }
        const StandInResponse held = StandInResponse::Json(QByteArray::fromStdString(recipe.dump()));
        // An unreadable read-back takes two forms: a zof gets a page that is not JSON, and the
        // other writes get a good recipe after 1500 ms, past the time-out that is still in force.
        m_server->Route("GET", api + "recipe/Lemon-Tart-1",
                        !readBackReadable ? (write == Write::Zof ? garbageRecipe : held.WithDelay(1500)) : held);
        // Read before the time-out is shortened, so that this request cannot fall victim to it.
        // Holding the pointer also keeps the old list alive, so a new list cannot get the same
        // address and the comparisons at the end can be relied on.
        const auto collections = Await(m_service->GetMyZofCategoriesAsync());
        const QString recipeId = QStringLiteral("Lemon-Tart-1");

        qputenv("ORZOLA_REQUEST_TIMEOUT_MS", "500");
        // Starts as failed, and an exception leaves it so. For add and remove, coming back without
        // an exception counts as 1.
        int result = -1;
        try {
            switch (write) {
            case Write::Zof:
                result = Await(m_service->ZoffRecipeAsync(recipeId)) ? 1 : 0;
                break;
            case Write::Unzof:
                result = Await(m_service->YuckRecipeAsync(recipeId)) ? 1 : 0;
                break;
            case Write::Add:
                Await(m_service->AddRecipeToCollection(QStringLiteral("weeknight"), recipeId, QString()));
                result = 1;
                break;
            case Write::Remove:
                Await(m_service->RemoveRecipeFromCollection(QStringLiteral("weeknight"), recipeId, QString()));
                result = 1;
                break;
            }
        } catch (const ServerException &) {
        } catch (const JsonException &) {
        }
        qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS");

        QCOMPARE(result, outcome);
        // The requests are counted by path because the recipe address is used for the read-back
        // alone. At most one is allowed, so the client may not keep asking.
        qsizetype readBacks = 0;
        for (const RecordedRequest &request : m_server->Requests())
            readBacks += request.Path() == api + "recipe/Lemon-Tart-1" ? 1 : 0;
        QCOMPARE(readBacks, readsBack ? 1 : 0);
        if (readsBack)
            QCOMPARE(m_server->Requests().constLast().Header("X-Orzola-Auth-Token"), QByteArray("tok-1"));
        // After a read-back the cached counts may be wrong: the next read asks the service. A
        // definite refusal changed nothing there, so the cached list stays.
        if (readsBack && outcome == 1)
            QVERIFY(Await(m_service->GetMyZofCategoriesAsync()).get() != collections.get());
        if (!readsBack && outcome == -1)
            QCOMPARE(Await(m_service->GetMyZofCategoriesAsync()).get(), collections.get());
        // When the read-back gave no answer, the cached counts may be wrong, so the list must have
        // been dropped although the write failed.
        if (!readBackReadable)
            QVERIFY(Await(m_service->GetMyZofCategoriesAsync()).get() != collections.get());
    }

    // The service applies a write and drops the connection without answering: the write goes
    // once, and its outcome is read back from the recipe.
    void writeCutAfterItWasAppliedGoesOnceAndEndsAsTheServiceHoldsIt_data()
    {
        // The four kinds of write take different addresses, and each must survive a lost answer.
        QTest::addColumn<Write>("write");
        QTest::newRow("zof") << Write::Zof;
        QTest::newRow("un-zof") << Write::Unzof;
        QTest::newRow("add") << Write::Add;
        QTest::newRow("remove") << Write::Remove;
    }

    void writeCutAfterItWasAppliedGoesOnceAndEndsAsTheServiceHoldsIt()
    {
        QFETCH(Write, write);
        // The recipe starts in the state opposite to what the write brings about, so the change
        // can be seen: unsaved for a zof, in the collection for a removal.
        HeldRecipe held;
        held.zoffed = write != Write::Zof;
        held.inWeeknight = write == Write::Remove;
        // One write goes unanswered, and the recipe can be read at the first attempt.
        ServeHeldRecipe(held, 1, 0);

        const int result = Perform(write);

        QCOMPARE(result, 1);
        // A client that repeated the write after the lost connection would bring this to 2.
        QCOMPARE(held.writes, 1);
        // Of the four writes just the un-zof leaves the recipe unsaved: a zof saves it, and add
        // and remove begin with it saved and do not touch that.
        QCOMPARE(held.zoffed, write != Write::Unzof);
        QCOMPARE(held.inWeeknight, write == Write::Add);
    }

    // A write answered "not done" after one of the same recipe whose outcome nobody learnt: the
    // earlier one may have done it, so the recipe is read back rather than the answer believed.
    void notDoneAfterAWriteOfUnknownOutcomeIsReadBack_data()
    {
        QTest::addColumn<Write>("write");
        QTest::newRow("zof") << Write::Zof;
        QTest::newRow("un-zof") << Write::Unzof;
    }

    // Runs the same write twice. For a zof, the first sets zoffed and is cut, and the page read
    // back is not JSON, so it fails. The second finds the recipe already saved and is answered
    // "false", yet the recipe read back shows it saved, so the result is 1.
    void notDoneAfterAWriteOfUnknownOutcomeIsReadBack()
    {
        QFETCH(Write, write);
        HeldRecipe held;
        held.zoffed = write == Write::Unzof;
        // The first write is cut and its read-back unreadable; the second is answered.
        ServeHeldRecipe(held, 1, 1);

        QCOMPARE(Perform(write), -1);
        QCOMPARE(Perform(write), 1);

        // Both writes come from the caller; the client added none of its own.
        QCOMPARE(held.writes, 2);
        QCOMPARE(held.zoffed, write == Write::Zof);
    }

    // Success may be written as a boolean or as text, where blanks and capitals do not matter. A
    // value that is missing or cannot be understood counts as not saved and is not an error, and
    // so does an empty body.
    void zofRaisesTheCountOnlyWhenSaved_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("saved");

        QTest::newRow("true") << QByteArray(R"({"success": true})") << true;
        QTest::newRow("text in capitals with blanks") << QByteArray(R"({"id": 7, "success": " TRUE "})") << true;
        QTest::newRow("false") << QByteArray(R"({"success": false})") << false;
        QTest::newRow("no success") << QByteArray("{}") << false;
        QTest::newRow("unreadable success") << QByteArray(R"({"success": "yes"})") << false;
        QTest::newRow("empty answer") << QByteArray() << false;
    }

    void zofRaisesTheCountOnlyWhenSaved()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, saved);
        m_server->Route("POST", api + "collections/cook42/zof", StandInResponse::Json(answer));
        const auto collections = Await(m_service->GetMyZofCategoriesAsync());

        QCOMPARE(Await(m_service->ZoffRecipeAsync(QStringLiteral("Lemon-Tart-1"))), saved);

        // The list fetched before the write is edited in place, so the new count is visible
        // through the old pointer: 12 becomes 13 when the recipe was saved and stays 12 otherwise.
        QCOMPARE(collections->at(0).TotalCount, saved ? 13 : 12);
        QCOMPARE(collections->at(1).TotalCount, 3);
        // The same address again: a zof with a clear answer keeps the cached list and does not
        // fetch a new one.
        QCOMPARE(Await(m_service->GetMyZofCategoriesAsync()).get(), collections.get());
    }

    // The answer has to be a flat object. A nested member makes it unreadable even though
    // "success": true stands beside it.
    void zofAnswerOfAnotherShapeFailsAndKeepsTheCount_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("array") << QByteArray(R"([{"success": true}])");
        QTest::newRow("nested member") << QByteArray(R"({"success": true, "recipe": {"id": 1}})");
        QTest::newRow("not JSON") << QByteArray("saved");
    }

    void zofAnswerOfAnotherShapeFailsAndKeepsTheCount()
    {
        QFETCH(QByteArray, answer);
        m_server->Route("POST", api + "collections/cook42/zof", StandInResponse::Json(answer));
        const auto collections = Await(m_service->GetMyZofCategoriesAsync());

        // No recipe is routed here, so the unknown outcome cannot be settled by reading it back,
        // and the original JsonException comes through.
        QVERIFY_THROWS_EXCEPTION(JsonException, Await(m_service->ZoffRecipeAsync(QStringLiteral("Lemon-Tart-1"))));
        QCOMPARE(collections->at(0).TotalCount, 12);
    }

    // An un-zof differs from a zof in that the cached list is dropped and not edited, also when
    // the answer says that nothing was removed.
    void unZofDropsTheListWhateverTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("removed") << QByteArray(R"({"success": "true"})") << true;
        QTest::newRow("not removed") << QByteArray(R"({"success": false})") << false;
    }

    void unZofDropsTheListWhateverTheAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, removed);
        m_server->Route("DELETE", api + "collections/cook42/collection/all-zofs/recipes/Lemon-Tart-1",
                        StandInResponse::Json(answer));
        const auto before = Await(m_service->GetMyZofCategoriesAsync());

        QCOMPARE(Await(m_service->YuckRecipeAsync(QStringLiteral("Lemon-Tart-1"))), removed);
        const auto after = Await(m_service->GetMyZofCategoriesAsync());

        QVERIFY(after.get() != before.get());
        // The three requests are the list, the removal and the list again.
        QCOMPARE(m_server->Requests().size(), 3);
        QCOMPARE(m_server->Requests().last().Target, listPath + "?limit=5");
    }

    // The two text columns give the expected state of both cached collections in the form made by
    // Described(), so each row also shows that the other collection was left alone. Un-zof is
    // missing because it drops the list.
    void changesEditTheirCachedCollection_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("allZofs");
        QTest::addColumn<QString>("weeknight");

        const QString a = QStringLiteral("https://images.invalid/a");
        const QString b = QStringLiteral("https://images.invalid/b");
        const QString id = QStringLiteral("Lemon-Tart-1");
        const QString allZofs = QStringLiteral("all-zofs");
        const QString weeknight = QStringLiteral("weeknight");
        // As read: all-zofs "12|https://images.invalid/a,null", weeknight "3|" (no previews).
        QTest::newRow("add a new image") << Add(allZofs, id, b)
                                         << QStringLiteral("13|https://images.invalid/b,https://images.invalid/a")
                                         << QStringLiteral("3|");
        // A known image leaves the previews as they are, but the count still goes from 12 to 13.
        // In the row above, the new image b goes to the front and the last entry, null, falls out,
        // so the number of previews stays at two.
        QTest::newRow("add a known image")
            << Add(allZofs, id, a) << QStringLiteral("13|https://images.invalid/a,null") << QStringLiteral("3|");
        // With no previews to push out, the list grows from none to one.
        QTest::newRow("add to a collection without previews")
            << Add(weeknight, id, b) << QStringLiteral("12|https://images.invalid/a,null")
            << QStringLiteral("4|https://images.invalid/b");
        // "brunch" is not in the cached list. The write is sent, and no entry is added locally.
        QTest::newRow("add to an unknown collection")
            << Add(QStringLiteral("brunch"), id, b) << QStringLiteral("12|https://images.invalid/a,null")
            << QStringLiteral("3|");
        // The image is taken out and the gap is not filled, so the null alone remains and the
        // count drops to 11. For an unknown image just the count changes.
        QTest::newRow("remove a known image")
            << Remove(allZofs, id, a) << QStringLiteral("11|null") << QStringLiteral("3|");
        QTest::newRow("remove an unknown image")
            << Remove(allZofs, id, b) << QStringLiteral("11|https://images.invalid/a,null") << QStringLiteral("3|");
        QTest::newRow("remove from a collection without previews")
            << Remove(weeknight, id, a) << QStringLiteral("12|https://images.invalid/a,null") << QStringLiteral("2|");
        QTest::newRow("remove from an unknown collection")
            << Remove(QStringLiteral("brunch"), id, a) << QStringLiteral("12|https://images.invalid/a,null")
            << QStringLiteral("3|");
        // A zof has no image argument, so it raises the count and leaves the previews alone.
        QTest::newRow("zof") << Zof(id) << QStringLiteral("13|https://images.invalid/a,null") << QStringLiteral("3|");
    }

    void changesEditTheirCachedCollection()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, allZofs);
        QFETCH(QString, weeknight);
        AnswerEveryCollectionRequest();
        // Has to be read before the operation: without a cached list there would be nothing to
        // edit.
        const auto collections = Await(m_service->GetMyZofCategoriesAsync());

        Await(operation(*m_service));

        QCOMPARE(Described(collections->at(0)), allZofs);
        QCOMPARE(Described(collections->at(1)), weeknight);
    }

    void addAndRemoveWithNothingCachedChangeNothingLocally()
    {
        AnswerEveryCollectionRequest();
        const QString image = QStringLiteral("https://images.invalid/b");
        Await(m_service->AddRecipeToCollection(QStringLiteral("all-zofs"), QStringLiteral("Lemon-Tart-1"), image));
        Await(
            m_service->RemoveRecipeFromCollection(QStringLiteral("weeknight"), QStringLiteral("Lemon-Tart-1"), image));

        const auto collections = Await(m_service->GetMyZofCategoriesAsync());

        QCOMPARE(Described(collections->at(0)), QStringLiteral("12|https://images.invalid/a,null"));
        QCOMPARE(Described(collections->at(1)), QStringLiteral("3|"));
    }

    // Checks three effects of signing out: the old list is gone, both flags report a new user, and
    // the next request carries the new user's name and token.
    void signOutForgetsTheListAndTheNextUserGetsTheirOwn()
    {
        const auto first = Await(m_service->GetMyZofCategoriesAsync());
        // Both flags are still false after a list was read, so it is the sign-out that raises
        // them.
        QVERIFY(!m_service->IsNewUserForMyZofs());
        QVERIFY(!m_service->IsNewUserForRecipeDetail());

        Await(m_account->LogoutAsync());
        SignIn(Cook(QStringLiteral("baker7"), QStringLiteral("tok-2")));
        // The second user's list has another address. Reusing the first user's would not count as
        // this request.
        const QByteArray bakerList = api + "collections/baker7/images";
        m_server->Route("GET", bakerList, StandInResponse::Json(R"([{"UrlName": "all-zofs", "TotalCount": 1}])"));
        const auto second = Await(m_service->GetMyZofCategoriesAsync());

        // Read after the new list was fetched, so fetching it does not lower the flags.
        QVERIFY(m_service->IsNewUserForMyZofs());
        QVERIFY(m_service->IsNewUserForRecipeDetail());
        QVERIFY(second.get() != first.get());
        QCOMPARE(second->size(), 1);
        QCOMPARE(m_server->Requests().size(), 2);
        const RecordedRequest &request = m_server->Requests().last();
        QCOMPARE(request.Target, bakerList + "?limit=5");
        QCOMPARE(request.Header("X-Orzola-Auth-Token"), QByteArray("tok-2"));
    }

    // A list asked for before the sign-out still reaches its caller, but it must not fill the
    // cache, where the next user would find it.
    void listArrivingAfterSignOutIsNotKept()
    {
        // A QCoro task starts to run when it is called, so the request is under way before the
        // next line announces the sign-out.
        QCoro::Task<ICollectionsService::CollectionList> pending = m_service->GetMyZofCategoriesAsync();
        // The message alone is sent and the user's row stays in the database, so the read at the
        // end still finds someone signed in.
        m_events->PublishOnUIThread(LogoutMessage{});
        QVERIFY(Await(std::move(pending)));

        Await(m_service->GetMyZofCategoriesAsync());

        // A list kept from the first call would have served the second one and left this at 1.
        QCOMPARE(m_server->Requests().size(), 2);
    }

private:
    // The recipe Lemon-Tart-1 as the stand-in holds it, and the writes that reached it.
    struct HeldRecipe
    {
        bool zoffed = false;
        bool inWeeknight = false;
        // Counts the POST and DELETE requests that reached the server, cut ones included, which is
        // how a repeated write is noticed.
        int writes = 0;
    };

    // Applies each write to held; the first `cut` writes get no answer, the others the
    // service's, and the first `unreadable` reads of the recipe are not JSON.
    void ServeHeldRecipe(HeldRecipe &held, int cut, int unreadable)
    {
        // The counters live on the heap because the handler is copied for POST and DELETE. With
        // shared ownership, both copies use up the same allowance.
        const auto cuts = std::make_shared<int>(cut);
        const auto unreadables = std::make_shared<int>(unreadable);
        const StandInServer::Handler apply = [&held, cuts](const RecordedRequest &request) {
            ++held.writes;
            const QByteArray path = request.Path();
            // Stays true for add and remove, which are answered as done even if nothing changed.
            bool done = true;
            if (path == api + "collections/cook42/zof") {
                // Worked out from the state before it changes: a recipe that is already saved
                // answers "not done", which is what the second write of the read-back test meets.
                done = !held.zoffed;
                held.zoffed = true;
            } else if (path == api + "collections/cook42/collection/all-zofs/recipes/Lemon-Tart-1") {
                done = held.zoffed;
                held.zoffed = false;
            } else if (path == api + "collections/weeknight/recipe") {
                held.inWeeknight = true;
            } else if (path == api + "collections/cook42/collection/weeknight/recipes/Lemon-Tart-1") {
                held.inWeeknight = false;
            }
            // The state has been changed by now, so a cut write is one that was made but not
            // answered. With cut at 1 the first write sees 1 and is cut; the second sees 0 and is
            // answered.
            if ((*cuts)-- > 0)
                return StandInResponse::Text(200).BrokenBy(StandInResponse::Breakage::CloseUnanswered);
            return StandInResponse::Json(done ? successAnswer : QByteArray(R"({"success": false})"));
        };
        for (const QByteArray &method : {QByteArray("POST"), QByteArray("DELETE")})
            m_server->Route(method, api + "collections/", apply, StandInServer::PathMatch::Prefix);
        m_server->Route("GET", api + "recipe/Lemon-Tart-1", [&held, unreadables](const RecordedRequest &) {
            // Counts down in the same way, so the first reads fail and the later ones succeed.
            if ((*unreadables)-- > 0)
                return StandInResponse::Text(200, "<html>Lemon tart</html>");
            nlohmann::json recipe = nlohmann::json::parse(
                Orzola::Testing::Fixture(QStringLiteral("recipes/complete-recipe.json")).toStdString());
            recipe["id"] = "Lemon-Tart-1";
            recipe["zofs"]["this-user"] = held.zoffed ? "zof" : "none";
            recipe["collections"] =
                held.inWeeknight ? nlohmann::json{"desserts", "weeknight"} : nlohmann::json{"desserts"};
            return StandInResponse::Json(QByteArray::fromStdString(recipe.dump()));
        });
    }

    // 1 done, 0 not done, -1 failed.
    int Perform(Write write)
    {
        const QString recipeId = QStringLiteral("Lemon-Tart-1");
        try {
            switch (write) {
            case Write::Zof:
                return Await(m_service->ZoffRecipeAsync(recipeId)) ? 1 : 0;
            case Write::Unzof:
                return Await(m_service->YuckRecipeAsync(recipeId)) ? 1 : 0;
            case Write::Add:
                Await(m_service->AddRecipeToCollection(QStringLiteral("weeknight"), recipeId, QString()));
                return 1;
            case Write::Remove:
                Await(m_service->RemoveRecipeFromCollection(QStringLiteral("weeknight"), recipeId, QString()));
                return 1;
            }
        } catch (const ServerException &) {
        } catch (const JsonException &) {
        }
        return -1;
    }

    // What a sign-in leaves behind: the user's row, alone in the table.
    void SignIn(User user)
    {
        Await(m_repository->DeleteAllAsync<User>());
        Await(m_repository->InsertAsync(user));
    }

    // Gives the writes under collections/ a plain success and cook42's recipe and list requests
    // their fixtures. Tests that expect nothing to be sent use it too, so that a request that
    // slips out meets an ordinary answer.
    void AnswerEveryCollectionRequest()
    {
        const QString items = FixturePath(QStringLiteral("collection-items.json"));
        m_server->Route("GET", api + "collections/cook42/collection/", StandInResponse::File(items),
                        StandInServer::PathMatch::Prefix);
        m_server->Route("POST", api + "collections/", StandInResponse::Json(successAnswer),
                        StandInServer::PathMatch::Prefix);
        m_server->Route("DELETE", api + "collections/", StandInResponse::Json(successAnswer),
                        StandInServer::PathMatch::Prefix);
        m_server->Route("GET", listPath, StandInResponse::File(FixturePath(QStringLiteral("collections-list.json"))));
    }

    Testing::TemporaryHome m_home;
    QTemporaryDir m_keyHome;
    // Replaced by init(), which also empties the record of requests.
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dbFolder;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<FixedPlatformService> m_platform;
    // The service and the account use this through bare pointers. It is declared before them and
    // so destroyed after them.
    std::unique_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<SwitchableSignIn> m_account;
    // Declared last so that it is destroyed first, while what it was given still exists.
    std::unique_ptr<CollectionsService> m_service;
};

QTEST_GUILESS_MAIN(CollectionsServiceTest)
#include "CollectionsServiceTest.moc"
