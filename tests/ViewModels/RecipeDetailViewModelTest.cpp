#include "ViewModels/Screens/RecipeDetailViewModel.h"

#include "HtmlShape.h"
#include "Models/Messages/CollectionsClearMessage.h"
#include "Models/Messages/CollectionsLoadedMessage.h"
#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Platform/DataTransferManager.h"
#include "ScreenServices.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Recipes/RecipeService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::HtmlFault;
using Orzola::Testing::HtmlVisibleText;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Entities::CollectionViewModel;
using Orzola::ViewModels::Entities::RecipeViewModel;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::SessionEndedAlertViewModel;
using Orzola::ViewModels::Screens::RecipeDetailViewModel;

namespace {

// The paths below are built from this one at start-up in the order of their definition, so it has
// to stay above them.
const QByteArray api = QByteArrayLiteral("/mapi/v6/");
const QByteArray recipePath = api + "recipe/";
// cook42 is the user name that SignIn sets. It is part of the path, so the two have to change
// together.
const QByteArray collectionsListPath = api + "collections/cook42/images";
const QByteArray zofPath = api + "collections/cook42/zof";
const QByteArray successAnswer = QByteArrayLiteral(R"({"success": true})");
// Identifiers the stand-in answers specially.
const QString missingId = QStringLiteral("Missing-0");
// Answered with status 500, which the screen lets through as a failure.
const QString brokenId = QStringLiteral("Broken-0");
// Answered with status 404, which makes the screen mark the recipe as unavailable and is not
// counted as a failure.
const QString goneId = QStringLiteral("Gone-0");

// Parses the fixture anew on each call, so a caller may change its copy without touching another
// test's.
nlohmann::ordered_json TartJson()
{
    return nlohmann::ordered_json::parse(Testing::Fixture("recipes/complete-recipe.json").toStdString());
}

// The fixture's recipe under another identifier and name.
QByteArray RecipeAnswer(const QString &id)
{
    // Only the identifier and the name are replaced. Ingredients, times and counts stay those of
    // the fixture, and several tests rely on them, for instance on its two ingredients.
    nlohmann::ordered_json json = TartJson();
    json["id"] = id.toStdString();
    json["name"] = (QStringLiteral("Recipe ") + id).toStdString();
    return QByteArray::fromStdString(json.dump());
}

// Uses the application's own parser, so a list item starts from the same data as a recipe fetched
// from the server.
Recipe Parsed(const QByteArray &answer)
{
    return RecipeJsonParser::LoadRecipeFromJToken(RecipeJsonParser::LoadJsonFromString(QString::fromUtf8(answer)));
}

// A QVariant keeps the exact type it is given, so the cast decides what the screen receives: a
// shared pointer to QObject that shares ownership of the item with the caller.
QVariant ListItem(const std::shared_ptr<RecipeViewModel> &item)
{
    return QVariant::fromValue(std::static_pointer_cast<QObject>(item));
}

// Gives lines such as "GET /mapi/v6/recipe/Lemon-Tart-1". Comparing the whole list checks the
// order and the number of requests and also shows any that was not expected.
QStringList Targets(const QList<RecordedRequest> &requests)
{
    QStringList targets;
    for (const RecordedRequest &request : requests)
        targets.append(QString::fromUtf8(request.Method + ' ' + request.Path()));
    return targets;
}

// Keeps the order of the collections, so a comparison also notices a duplicate or a change of
// order.
QStringList UrlNames(const RecipeDetailViewModel::CollectionCollection &collections)
{
    QStringList names;
    for (const auto &collection : collections)
        names.append(collection->UrlName());
    return names;
}

// The messages the recipe page reacts to.
class PageMessages : public QObject,
                     public Mvvm::IHandle<CollectionsLoadedMessage>,
                     public Mvvm::IHandle<CollectionsClearMessage>
{
public:
    void Handle(const CollectionsLoadedMessage &) override { ++Loaded; }
    void Handle(const CollectionsClearMessage &) override { ++Cleared; }

    // The object lives for the whole run while its counts belong to one test, so init sets both
    // back to zero.
    int Loaded = 0;
    int Cleared = 0;
};

} // namespace

// The recipe screen against the real recipe, collections and authentication services, the
// stand-in recipe service and a database in a temporary folder; alerts go to a recording layer.
class RecipeDetailViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(UsePrivateHome());
        // The share test looks for "1 cup butter", so the unit is fixed here and not left to a
        // default.
        AppSettings::SetMeasureUnit(MeasureUnits::Imperial);
    }

    void init()
    {
        QVERIFY(StartStandIn());
        m_server->Route(
            "GET", recipePath,
            [](const RecordedRequest &request) {
                // The route matches by prefix, so the identifier is whatever follows it:
                // "/mapi/v6/recipe/Gone-0" gives "Gone-0".
                const QString id = QString::fromUtf8(request.Path().mid(recipePath.size()));
                // An empty answer with status 200 is how the service says that it has no such
                // recipe, so it is no failure.
                if (id == missingId)
                    return StandInResponse::Text(200);
                if (id == brokenId)
                    return StandInResponse::Text(500);
                if (id == goneId)
                    return StandInResponse::Text(404, "no such recipe");
                return StandInResponse::Json(RecipeAnswer(id));
            },
            StandInServer::PathMatch::Prefix);
        m_server->Route("GET", collectionsListPath,
                        StandInResponse::File(Testing::FixturePath("collections/collections-list.json")));
        // Writes to any path below collections/ succeed by default. A test that needs a refusal or
        // a slow answer registers its own route afterwards.
        m_server->Route("POST", api + "collections/", StandInResponse::Json(successAnswer),
                        StandInServer::PathMatch::Prefix);
        m_server->Route("DELETE", api + "collections/", StandInResponse::Json(successAnswer),
                        StandInServer::PathMatch::Prefix);

        QVERIFY(StartServices());
        m_events->Subscribe(&m_messages);
        m_messages.Loaded = m_messages.Cleared = 0;
        m_recipes = std::make_shared<RecipeService>(m_auth, m_platform);
        StartNavigation();
        OfferSignInAlert();
        CountFailures();

        // Built last, because the constructor takes the services, the event aggregator and the
        // navigation set up above.
        m_screen = std::make_unique<RecipeDetailViewModel>(m_navigation, m_auth, m_events, m_analytics, m_collections,
                                                           m_recipes, m_repository);
    }

    void cleanup()
    {
        // The screen goes first, as it still refers to the services and dialogs that are taken
        // down after it.
        m_screen.reset();
        CloseDialogs();
        StopServices();
        // The transfer manager is reached through a static call and is not rebuilt by init, so a
        // presenter left in place would carry over into the next test.
        Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter({});
    }

    void openingByIdentifier_data()
    {
        // The first three columns set the scene; the other four say what is expected of it.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("signsInAtTheAlert");
        QTest::addColumn<QString>("recipeId");
        QTest::addColumn<bool>("alerted");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("unavailable");

        QTest::newRow("signed in") << true << false << "Lemon-Tart-1" << false << true << 0 << false;
        QTest::newRow("signed out, signs in at the alert")
            << false << true << "Lemon-Tart-1" << true << true << 0 << false;
        // Closing the alert without signing in ends the opening quietly: no request, no recipe and
        // no failure, but the page visit is still recorded.
        QTest::newRow("signed out, alert closed") << false << false << "Lemon-Tart-1" << true << false << 0 << false;
        // Nothing is shown, yet this counts as a finished visit and not as an unavailable recipe,
        // unlike the 404 row below.
        QTest::newRow("the service has no such recipe") << true << false << missingId << false << false << 0 << false;
        QTest::newRow("the service fails") << true << false << brokenId << false << false << 1 << false;
        // Trying again would not help: the page says so, and no alert says otherwise.
        QTest::newRow("the service no longer has it") << true << false << goneId << false << false << 0 << true;
    }

    void openingByIdentifier()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, signsInAtTheAlert);
        QFETCH(QString, recipeId);
        QFETCH(bool, alerted);
        QFETCH(bool, shown);
        QFETCH(int, failures);
        QFETCH(bool, unavailable);
        if (signedIn)
            SignIn();

        m_screen->SetParameter(recipeId);
        m_screen->Activate();
        if (alerted) {
            // The opening waits for this alert to close. The sign-in has to come before Close,
            // because the screen then goes on with whatever session it finds.
            QTRY_VERIFY(m_dialogs->Last<LoginAlertViewModel>());
            if (signsInAtTheAlert)
                SignIn();
            m_dialogs->Last<LoginAlertViewModel>()->Close();
        }

        // Each outcome ends with a different event: the unavailable flag, the page visit or the
        // failure. Waiting for the right one keeps the checks below from reading a half-finished
        // opening.
        if (unavailable)
            QTRY_VERIFY(m_screen->IsRecipeUnavailable());
        else if (failures == 0)
            QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Recipe Details")});
        else
            QTRY_COMPARE(m_failures, failures);
        QCOMPARE(m_screen->IsRecipeUnavailable(), unavailable);
        QCOMPARE(m_dialogs->All<LoginAlertViewModel>().size(), alerted ? 1 : 0);
        // A recipe is requested only for a signed-in user, so the row with the closed alert
        // expects an empty list of requests.
        const bool asked = signedIn || signsInAtTheAlert;
        QCOMPARE(Targets(m_server->Requests()),
                 asked ? QStringList{QStringLiteral("GET ") + QString::fromUtf8(recipePath) + recipeId}
                       : QStringList{});
        if (asked)
            QCOMPARE(m_server->Requests().first().Header("X-Orzola-Auth-Token"), QByteArray("tok-1"));
        QCOMPARE(bool(m_screen->Recipe()), shown);
        QCOMPARE(m_screen->IsNoRecipeVisible(), !shown);
        QCOMPARE(m_screen->RecipeDetails().size(), shown ? 3 : 0);
        // The screen does not report the user as logged in when the request ends in 500 or 404,
        // although a session exists. After the empty 200 answer it does.
        QCOMPARE(m_screen->IsUserLoggedIn(), failures == 0 && asked && !unavailable);
        QCOMPARE(m_failures, failures);
        if (shown) {
            QCOMPARE(m_screen->Recipe()->ServerId(), recipeId);
            // No list has given this recipe a tile size, so the screen's own constant is used.
            QCOMPARE(m_screen->Recipe()->ItemSize(), RecipeDetailViewModel::ItemSizeById);
            QCOMPARE(m_screen->Recipe()->RecipeIngredientsViewModel()->Ingredients().size(), 2);
            QVERIFY(m_screen->ZoffViewModel()->IsAnimationEnabled());
        }
    }

    void openingFromAListSharesTheItem_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in sees it saved") << true;
        QTest::newRow("signed out never sees it saved") << false;
    }

    void openingFromAListSharesTheItem()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            SignIn();
        Recipe saved = Parsed(RecipeAnswer(QStringLiteral("Listed-1")));
        // The item arrives as saved, with a count of 7 that includes the cook's own save.
        saved.IsZoffed = true;
        saved.Zofs = 7;
        auto item = std::make_shared<RecipeViewModel>(saved, 300);

        m_screen->SetParameter(ListItem(item));
        m_screen->Activate();

        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        // This compares pointers: the page works on the list's own item, so what changes on the
        // page changes in the list as well.
        QCOMPARE(m_screen->Recipe(), item);
        QCOMPARE(item->RecipeIngredientsViewModel()->Ingredients().size(), 2);
        QCOMPARE(m_screen->RecipeDetails(), item->Details());
        // Signed out, nobody can have saved the recipe, so the flag is cleared and the cook's save
        // leaves the count: 7 - 1 = 6.
        QCOMPARE(item->IsZoffed(), std::optional<bool>(signedIn));
        QCOMPARE(item->NumberOfZofs(), signedIn ? 7 : 6);
        // The list item already carries the full recipe, so opening it needs neither a request nor
        // a sign-in.
        QVERIFY(m_server->Requests().isEmpty());
        QVERIFY(m_dialogs->Shown.isEmpty());
        QCOMPARE(m_failures, 0);
    }

    // The page is kept: the same screen is activated again with another parameter.
    void aSecondOpeningShowsTheSecondRecipe_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<bool>("leftBeforeTheAnswer");

        // The row stores a shared pointer in its QVariant, which keeps this item alive until the
        // test function has run.
        const auto listed = std::make_shared<RecipeViewModel>(Parsed(RecipeAnswer(QStringLiteral("Listed-1"))), 300);
        QTest::newRow("two identifiers") << QVariant(QStringLiteral("First-1")) << false;
        QTest::newRow("a list item, then an identifier") << ListItem(listed) << false;
        QTest::newRow("the first answer comes during the second visit") << QVariant(QStringLiteral("First-1")) << true;
    }

    void aSecondOpeningShowsTheSecondRecipe()
    {
        QFETCH(QVariant, first);
        QFETCH(bool, leftBeforeTheAnswer);
        SignIn();
        // The second answer comes last, so the first one arrives while the second visit waits.
        m_server->Route("GET", recipePath + "Second-2",
                        StandInResponse::Json(RecipeAnswer(QStringLiteral("Second-2"))).WithDelay(200));
        // Writes down what each RecipeChanged shows, so a wrong recipe that appears only for a
        // moment is caught even when the last one is right.
        QStringList shown;
        connect(m_screen.get(), &RecipeDetailViewModel::RecipeChanged, this, [this, &shown] {
            shown.append(m_screen->Recipe() ? m_screen->Recipe()->ServerId() : QStringLiteral("none"));
        });

        m_screen->SetParameter(first);
        m_screen->Activate();
        // A finished first visit also opens the panel, so that the second visit has something to
        // close.
        if (!leftBeforeTheAnswer) {
            QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
            m_screen->CategorizeRecipe();
            QTRY_COMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryOpenState);
        }
        m_screen->Deactivate(false);
        m_screen->SetParameter(QStringLiteral("Second-2"));
        m_screen->Activate();
        // Checked straight after Activate, while the second answer is still delayed: the panel is
        // closed and the first recipe is already gone.
        QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryClosedState);
        QVERIFY(!m_screen->Recipe());

        // A visit left before its answer is not recorded, so one page visit is expected there and
        // not two.
        QTRY_COMPARE(m_analytics->PageVisits.size(), leftBeforeTheAnswer ? 1 : 2);
        QCOMPARE(m_screen->Recipe()->ServerId(), QStringLiteral("Second-2"));
        QCOMPARE(m_screen->Recipe()->Name(), QStringLiteral("Recipe Second-2"));
        QCOMPARE(shown.constLast(), QStringLiteral("Second-2"));
        // The late first answer must not touch the page; if it did, First-1 would stand in this
        // list before Second-2.
        if (leftBeforeTheAnswer)
            QCOMPARE(shown, QStringList{QStringLiteral("Second-2")});
        QCOMPARE(m_failures, 0);
    }

    void collectionsPanelLoadsOnceAndToggles()
    {
        SignIn();
        // An item from a list causes no request on opening, so the counts below come from the
        // panel alone.
        OpenListed(true, {});

        m_screen->CategorizeRecipe();
        QTRY_COMPARE(m_messages.Loaded, 1);
        QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryOpenState);
        // All saved recipes is no collection to choose.
        QCOMPARE(UrlNames(m_screen->Collections()), QStringList{QStringLiteral("weeknight")});
        QCOMPARE(Targets(m_server->Requests()),
                 QStringList{QStringLiteral("GET ") + QString::fromUtf8(collectionsListPath)});

        // CategorizeRecipe is a toggle: the second tap closes the panel and the third opens it
        // again.
        m_screen->CategorizeRecipe();
        QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryClosedState);
        m_screen->CategorizeRecipe();
        QTRY_COMPARE(m_messages.Loaded, 2);
        // Opening again announces the collections a second time but takes them from what the first
        // request brought.
        QCOMPARE(m_server->Requests().size(), 1);

        // Another user signed in meanwhile: the list is read again.
        m_screen->CategorizeRecipe();
        // Set while the panel is closed, so that the next tap is an opening and runs into the
        // flag.
        m_collections->SetIsNewUserForRecipeDetail(true);
        m_screen->CategorizeRecipe();
        QTRY_COMPARE(m_messages.Loaded, 3);
        QCOMPARE(m_server->Requests().size(), 2);
        // The second reading replaces the list. If it were appended, weeknight would stand here
        // twice.
        QCOMPARE(UrlNames(m_screen->Collections()), QStringList{QStringLiteral("weeknight")});
        QCOMPARE(m_failures, 0);
    }

    void collectionsPanelAsksForASignInFirst_data()
    {
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("alert closed without signing in") << false;
        QTest::newRow("signed in at the alert") << true;
    }

    void collectionsPanelAsksForASignInFirst()
    {
        QFETCH(bool, signsIn);
        OpenListed(false, {});

        m_screen->CategorizeRecipe();
        // The tap waits for the alert, so the screen has not yet decided whether to open the
        // panel.
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        if (signsIn)
            SignIn();
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        if (signsIn) {
            // After the sign-in the first tap carries on by itself and opens the panel; no second
            // tap is needed.
            QTRY_COMPARE(m_messages.Loaded, 1);
            QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryOpenState);
            QVERIFY(m_screen->IsUserLoggedIn());
            // The heart has its own view model with its own flag, which has to follow the sign-in
            // too.
            QVERIFY(m_screen->ZoffViewModel()->IsUserLoggedIn());
        } else {
            // A second tap asks again, so the first one is over.
            m_screen->CategorizeRecipe();
            QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 2);
            QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryClosedState);
            QVERIFY(m_server->Requests().isEmpty());
            QCOMPARE(m_messages.Loaded, 0);
        }
        QCOMPARE(m_failures, 0);
    }

    // Signed out, the page shows a recipe that the cook has saved and put in Weeknight. Signed
    // in on the page, or on F5, it shows the heart, the count and the ticks that the service
    // holds for the cook, and sends nothing it already holds.
    void thePageShowsTheRecipeAsTheSignInHoldsIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("signed in at the heart's prompt") << QStringLiteral("heart");
        QTest::newRow("signed in at the collections button") << QStringLiteral("collections");
        QTest::newRow("F5") << QStringLiteral("reload");
    }

    void thePageShowsTheRecipeAsTheSignInHoldsIt()
    {
        QFETCH(QString, how);
        // Stands in for a service that knows the cook: with the token the recipe is saved and in
        // weeknight, without it neither. The count is 13 in both cases.
        m_server->Route("GET", recipePath + "Listed-1", [](const RecordedRequest &request) {
            nlohmann::ordered_json json =
                nlohmann::ordered_json::parse(RecipeAnswer(QStringLiteral("Listed-1")).toStdString());
            const bool cook = request.Header("X-Orzola-Auth-Token") == QByteArray("tok-1");
            json["zofs"] = {{"count", 13}, {"this-user", cook ? "zof" : "none"}};
            json["collections"] = cook ? nlohmann::ordered_json::array({"weeknight"}) : nlohmann::ordered_json::array();
            return StandInResponse::Json(QByteArray::fromStdString(json.dump()));
        });
        // For F5 the session exists beforehand, and only the item on the page is still in its
        // signed-out state.
        if (how == QLatin1String("reload"))
            SignIn();
        // As a list of the signed-out user had it.
        const std::shared_ptr<RecipeViewModel> recipe = OpenListed(false, {});
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(false));

        if (how == QLatin1String("reload")) {
            m_screen->Reload();
        } else {
            if (how == QLatin1String("heart"))
                m_screen->ZoffViewModel()->ZoffRecipe(recipe.get());
            else
                m_screen->CategorizeRecipe();
            QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
            SignIn();
            m_dialogs->Last<LoginAlertViewModel>()->Close();
        }

        // The checks read the item that was opened, so the fresh answer has to be written into
        // that item and not into a new one.
        QTRY_COMPARE(recipe->IsZoffed(), std::optional<bool>(true));
        QCOMPARE(recipe->NumberOfZofs(), 13);
        QCOMPARE(recipe->Entity().Collections, std::optional<QStringList>(QStringList{QStringLiteral("weeknight")}));
        if (how == QLatin1String("collections")) {
            QTRY_COMPARE(m_messages.Loaded, 1);
            QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryOpenState);
        }
        QVERIFY(m_screen->IsUserLoggedIn());
        // The recipe turns out to be saved already once the cook is known, so the tap on the heart
        // must send neither a save nor a removal.
        for (const RecordedRequest &request : m_server->Requests())
            QCOMPARE(request.Method, QByteArray("GET"));
        QCOMPARE(m_failures, 0);
    }

    void collectionTapAddsOrRemoves_data()
    {
        // saved and member describe the recipe before the tap, requests and after what is expected
        // from it, and status is the server's answer to the write.
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("member");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("status");

        const QString add =
            QStringLiteral("POST ") + QString::fromUtf8(api) + QStringLiteral("collections/weeknight/recipe");
        // A removal names the user, the collection and the recipe in its path, while adding names
        // only the collection there and sends the recipe in the body.
        const QString remove = QStringLiteral("DELETE ") + QString::fromUtf8(api) +
                               QStringLiteral("collections/cook42/collection/weeknight/recipes/Listed-1");
        const QString zof = QStringLiteral("POST ") + QString::fromUtf8(zofPath);
        const QStringList both{QStringLiteral("desserts"), QStringLiteral("weeknight")};
        QTest::newRow("saved, not in the collection")
            << true << QStringList{QStringLiteral("desserts")} << QStringList{add} << both << 200;
        QTest::newRow("saved, in the collection")
            << true << both << QStringList{remove} << QStringList{QStringLiteral("desserts")} << 200;
        // A recipe has to be saved before it can be in a collection, so one tap sends two
        // requests, and their order matters.
        QTest::newRow("not saved: saved first, then added")
            << false << QStringList{} << QStringList{zof, add} << QStringList{QStringLiteral("weeknight")} << 200;
        // A refusal changed nothing: the panel shows again what the service holds.
        QTest::newRow("saved, in the collection, removal refused")
            << true << both << QStringList{remove} << both << 403;
        QTest::newRow("saved, not in the collection, adding refused")
            << true << QStringList{QStringLiteral("desserts")} << QStringList{add}
            << QStringList{QStringLiteral("desserts")} << 403;
    }

    void collectionTapAddsOrRemoves()
    {
        QFETCH(bool, saved);
        QFETCH(QStringList, member);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, after);
        QFETCH(int, status);
        // Takes the place of the success answers from init for adding as well as removing, so both
        // refusal rows go through the same code.
        if (status != 200) {
            for (const QByteArray &method : {QByteArray("POST"), QByteArray("DELETE")})
                m_server->Route(method, api + "collections/", StandInResponse::Text(status, "forbidden"),
                                StandInServer::PathMatch::Prefix);
        }
        SignIn();
        const std::shared_ptr<RecipeViewModel> recipe = OpenListed(saved, member);
        CollectionViewModel weeknight(Weeknight());
        // Weeknight starts at 3 recipes, so adding has to give 4 and removing 2, while a refusal
        // leaves 3.
        const int countBefore = weeknight.RecipeCount();
        const int loadedBefore = m_messages.Loaded;

        m_screen->CollectionItemClick(&weeknight);

        if (status != 200) {
            QTRY_COMPARE(m_failures, 1);
            QCOMPARE(recipe->Entity().Collections, std::optional<QStringList>(after));
            QCOMPARE(weeknight.RecipeCount(), countBefore);
            // After a refusal the collections are announced once more, which lets the panel put
            // its ticks back. A tap that succeeds sends no such message.
            QCOMPARE(m_messages.Loaded, loadedBefore + 1);
            QCOMPARE(Targets(m_server->Requests()), requests);
            return;
        }
        QTRY_COMPARE(recipe->Entity().Collections, std::optional<QStringList>(after));
        // The panel shows the collection's new size at once.
        QCOMPARE(weeknight.RecipeCount(), countBefore + (after.contains(QStringLiteral("weeknight")) ? 1 : -1));
        QCOMPARE(m_messages.Loaded, loadedBefore);
        QCOMPARE(Targets(m_server->Requests()), requests);
        // The recipe's identifier is looked for in the body of a POST; for a DELETE the comparison
        // of targets above has already checked it in the path.
        QVERIFY(m_server->Requests().constLast().Body.contains("Listed-1") ||
                m_server->Requests().constLast().Method == "DELETE");
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(true));
        QCOMPARE(m_failures, 0);
    }

    void aSecondTapOnACollectionWhileItsCallRunsIsIgnored()
    {
        SignIn();
        m_server->Route("POST", api + "collections/weeknight/recipe",
                        StandInResponse::Json(successAnswer).WithDelay(200));
        const std::shared_ptr<RecipeViewModel> recipe = OpenListed(true, {});
        CollectionViewModel weeknight(Weeknight());

        // Counts the changes of the list of collections being written: one when weeknight enters
        // it and one when it leaves, so 2 at the end.
        QSignalSpy writing(m_screen.get(), &RecipeDetailViewModel::CollectionsInWritingChanged);
        QVERIFY(m_screen->CanChangeCollection(&weeknight));
        m_screen->CollectionItemClick(&weeknight);
        // The page takes no tap on it until the service has answered.
        QCOMPARE(m_screen->CollectionsInWriting(), QStringList{QStringLiteral("weeknight")});
        QVERIFY(!m_screen->CanChangeCollection(&weeknight));
        QCOMPARE(writing.count(), 1);
        // The second tap waits until the server has the first request, so it surely falls into the
        // time when the call is running; the delayed answer keeps it there.
        QVERIFY(m_server->WaitForRequests(1));
        m_screen->CollectionItemClick(&weeknight);
        QTRY_COMPARE(recipe->Entity().Collections,
                     std::optional<QStringList>(QStringList{QStringLiteral("weeknight")}));
        // If the second tap had counted, there would be another request, and it might have undone
        // the first.
        QCOMPARE(m_server->Requests().size(), 1);
        QVERIFY(m_screen->CollectionsInWriting().isEmpty());
        // The collection has to be released after the answer, or it could not be changed again
        // during this visit.
        QVERIFY(m_screen->CanChangeCollection(&weeknight));
        QCOMPARE(writing.count(), 2);

        // Once answered, the next tap takes it out again.
        m_screen->CollectionItemClick(&weeknight);
        QTRY_COMPARE(recipe->Entity().Collections, std::optional<QStringList>(QStringList{}));
        QCOMPARE(m_server->Requests().size(), 2);
        QCOMPARE(m_server->Requests().constLast().Method, QByteArray("DELETE"));
        QCOMPARE(m_failures, 0);
    }

    void collectionTapWithoutARecipeOrItsCollectionsDoesNothing()
    {
        SignIn();
        CollectionViewModel weeknight(Weeknight());
        // No recipe is open yet, so there is nothing to put into the collection.
        m_screen->CollectionItemClick(&weeknight);
        m_screen->CollectionItemClick(nullptr);
        // The click takes any QObject, and one that is not a collection has to be ignored just
        // like null.
        m_screen->CollectionItemClick(m_screen.get());

        const std::shared_ptr<RecipeViewModel> recipe = OpenListed(true, {});
        Recipe withoutList = recipe->Entity();
        // An unset list is not an empty one. Empty means in no collection; unset means not known,
        // so the screen could not tell whether a tap should add or remove.
        withoutList.Collections.reset();
        recipe->SetEntity(withoutList);
        QVERIFY(!m_screen->CanChangeCollection(&weeknight));
        m_screen->CollectionItemClick(&weeknight);

        QVERIFY(m_server->Requests().isEmpty());
        QCOMPARE(m_failures, 0);
    }

    void headerTapUnsavesAndClearsTheCollections()
    {
        SignIn();
        const std::shared_ptr<RecipeViewModel> recipe = OpenListed(true, {QStringLiteral("weeknight")});

        m_screen->CollectionHeaderClick();

        // Checked without waiting: the item changes at once, before the server has answered.
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(false));
        QCOMPARE(recipe->Entity().Collections, std::optional<QStringList>(QStringList{}));
        QTRY_COMPARE(m_messages.Cleared, 1);
        // One removal from all-zofs is the whole request. The recipe leaves its collections with
        // it, and weeknight gets no call of its own.
        QTRY_COMPARE(Targets(m_server->Requests()),
                     QStringList{QStringLiteral("DELETE ") + QString::fromUtf8(api) +
                                 QStringLiteral("collections/cook42/collection/all-zofs/recipes/Listed-1")});
        QCOMPARE(m_failures, 0);
    }

    void shareQuotesTheRecipeLiterally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("imageSource");

        const QString tart = QStringLiteral("https://images.example/tart");
        QTest::newRow("markup in the name") << "<b>&" << tart << tart;
        QTest::newRow("quotes in the name") << "Mum's \"best\" tart" << tart << tart;
        // Inside an attribute an ampersand has to be written as an entity, so the expected source
        // differs from the address.
        QTest::newRow("an ampersand in the image address") << "Lemon tart"
                                                           << "https://images.example/t?a=1&b=2"
                                                           << "https://images.example/t?a=1&amp;b=2";
        // An address with a quote in it is not used at all: the image stays but its source is
        // empty, as it is for the local file below.
        QTest::newRow("a quote in the image address") << "Lemon tart"
                                                      << "https://images.example/a\" onerror=\"x"
                                                      << "";
        QTest::newRow("a local file as the image") << "Lemon tart"
                                                   << "file:///etc/passwd"
                                                   << "";
    }

    void shareQuotesTheRecipeLiterally()
    {
        QFETCH(QString, name);
        QFETCH(QString, imagePath);
        QFETCH(QString, imageSource);
        // The shared links are built from these two variables, so the expected addresses below
        // follow from them.
        qputenv("ORZOLA_WEB_SITE_URL", "https://www.orzola.invalid/");
        qputenv("ORZOLA_SHARE_SHORT_URL", "https://get.orzola.invalid/app");
        Recipe recipe = Parsed(RecipeAnswer(QStringLiteral("Listed-1")));
        recipe.Name = name;
        recipe.ImagePath = imagePath;
        auto item = std::make_shared<RecipeViewModel>(recipe, 300);
        m_screen->SetParameter(ListItem(item));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        // The servings now chosen, not the recipe's own.
        item->RecipeIngredientsViewModel()->SetNumberOfServings(16);

        const std::optional<Platform::DataPackage> shared = Share();
        // Unset before the result is checked, because a failing check returns from the function
        // and would leave them set for later tests.
        qunsetenv("ORZOLA_WEB_SITE_URL");
        qunsetenv("ORZOLA_SHARE_SHORT_URL");

        QVERIFY(shared);
        QCOMPARE(shared->Title, RecipeDetailViewModel::ShareTitle);
        // An empty text means that the checker found no fault in the markup.
        QCOMPARE(HtmlFault(shared->Html), QString());
        const QString visible = HtmlVisibleText(shared->Html);
        // The name has to be readable exactly as typed: "<b>&" must appear as these characters and
        // not be taken as markup.
        QVERIFY2(visible.contains(name), qPrintable(visible));
        QVERIFY(visible.contains(QStringLiteral("Orzola Linux App")));
        QVERIFY(visible.contains(QStringLiteral("1 cup butter")));
        // 16 was chosen after the opening, so the share has to read the servings when it is asked
        // and not keep a text prepared earlier.
        QVERIFY(visible.contains(QStringLiteral("Servings 16")));
        const auto *directions = item->RecipeDirectionsViewModel();
        QVERIFY(visible.contains(QStringLiteral("Total Time %1 %2").arg(directions->Value(), directions->Unit())));
        QVERIFY(shared->Html.contains(QStringLiteral("href=\"https://www.orzola.invalid/recipe/Listed-1\"")));
        QVERIFY(shared->Html.contains(QStringLiteral("href='https://get.orzola.invalid/app'")));
        // The quote in the image address must not end the src attribute and begin another one.
        QVERIFY(!shared->Html.contains(QStringLiteral("\" onerror=\"")));
        QVERIFY(shared->Html.contains(QStringLiteral("style=\"vertical-align:top\" src=\"%1\"").arg(imageSource)));
        // Plain text needs no escaping, so the name goes in unchanged.
        QCOMPARE(shared->Text,
                 QStringLiteral("I just found this great recipe using the Orzola Linux app: %1 "
                                "https://www.orzola.invalid/recipe/Listed-1. Download the free Orzola App "
                                "- https://get.orzola.invalid/app.")
                     .arg(name));
    }

    void shareAnswersOnlyWhileTheScreenIsActive()
    {
        OpenListed(false, {});
        QVERIFY(Share());

        // Between these two messages the screen offers no content although it is still active.
        m_events->PublishOnUIThread(DataRequestedClearMessage{});
        QVERIFY(!Share());
        m_events->PublishOnUIThread(DataRequestedReaddMessage{});
        m_events->PublishOnUIThread(DataRequestedReaddMessage{});
        int answers = 0;
        // Direct connections run in the order they were made, so this handler comes after the
        // screen's and sees the data already filled in.
        connect(Platform::DataTransferManager::GetForCurrentView(), &Platform::DataTransferManager::DataRequested, this,
                [&answers](Platform::DataRequest *request) { answers += request->Data().Html.isEmpty() ? 0 : 1; });
        QVERIFY(Share());
        QCOMPARE(answers, 1);
        // The handler refers to the local counter, so it is disconnected before the function ends.
        // Naming this object as receiver leaves the screen's own connection alone.
        disconnect(Platform::DataTransferManager::GetForCurrentView(), nullptr, this, nullptr);

        m_screen->Deactivate(false);
        QVERIFY(!Share());
    }

    void leavingBlanksTheSourcePageAndClosesThePanel()
    {
        SignIn();
        const std::shared_ptr<RecipeViewModel> recipe = OpenListed(true, {});
        m_screen->CategorizeRecipe();
        QTRY_COMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryOpenState);

        m_screen->Deactivate(false);

        // The item belongs to the list and outlives the visit, so the blank address can be read
        // from it after the screen has been left.
        QCOMPARE(recipe->RecipeDirectionsViewModel()->SourceRecipeUrl(), QStringLiteral("about:blank"));
        QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryClosedState);
    }

    // The session ends while the recipe is shown with its panel open; signed in again from the
    // notice, the panel lists the new session's collections, and the visit goes on: no second
    // page visit, the directions neither blanked nor loaded again, the panel still open.
    void signingInAgainFromTheNoticeGoesOnWithTheVisit()
    {
        // Registered before the session ends, so that the notice can be created when it is needed.
        m_container->PerRequest<SessionEndedAlertViewModel>();
        SignIn();
        const std::shared_ptr<RecipeViewModel> recipe = OpenListed(true, {});
        m_screen->CategorizeRecipe();
        QTRY_COMPARE(m_messages.Loaded, 1);
        QCOMPARE(ListRequests(), 1);
        const QString source = recipe->RecipeDirectionsViewModel()->SourceRecipeUrl();
        QVERIFY(!source.isEmpty());
        // Blanking the address and loading it again would leave the same value behind, so the
        // signal is counted as well as the address compared.
        QSignalSpy directions(recipe->RecipeDirectionsViewModel(),
                              &ViewModels::Partials::RecipeDirectionsViewModel::SourceRecipeUrlChanged);

        Await(m_auth->EndSessionAsync());
        QTRY_COMPARE(m_dialogs->All<SessionEndedAlertViewModel>().size(), 1);
        // The notice does not sign in by itself: its answer brings up the usual sign-in alert,
        // which then has to be closed as well.
        m_dialogs->Last<SessionEndedAlertViewModel>()->SignIn();
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        // A different token makes it visible which session a later request belongs to.
        SignIn(QStringLiteral("tok-2"));
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        QTRY_COMPARE(m_messages.Loaded, 2);
        QCOMPARE(ListRequests(), 2);
        QCOMPARE(m_server->Requests().last().Header("X-Orzola-Auth-Token"), QByteArray("tok-2"));
        QCOMPARE(m_screen->CurrentState(), RecipeDetailViewModel::CategoryOpenState);
        QVERIFY(m_screen->IsUserLoggedIn());
        // Still a single entry: the new session continues the visit and does not start another.
        QCOMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Recipe Details")});
        QCOMPARE(directions.count(), 0);
        QCOMPARE(recipe->RecipeDirectionsViewModel()->SourceRecipeUrl(), source);
        QCOMPARE(m_failures, 0);
    }

    void backWithNothingBehindLeavesTheApplication()
    {
        // A visible window shows whether the application is leaving, as there is no earlier page
        // to go back to.
        QWindow window;
        window.show();
        QVERIFY(window.isVisible());

        m_screen->NavigateBack();

        // The window closes from the event loop, not within NavigateBack itself, hence the wait.
        QTRY_VERIFY(!window.isVisible());
    }

private:
    // Opens the screen on a list item "Listed-1" and waits until the visit is set up.
    std::shared_ptr<RecipeViewModel> OpenListed(bool saved, const QStringList &collections)
    {
        Recipe recipe = Parsed(RecipeAnswer(QStringLiteral("Listed-1")));
        recipe.IsZoffed = saved;
        recipe.Collections = collections;
        auto item = std::make_shared<RecipeViewModel>(recipe, 300);
        // Taken before Activate, so the wait looks for one more visit and also works when some
        // have been recorded already.
        const qsizetype visits = m_analytics->PageVisits.size();
        m_screen->SetParameter(ListItem(item));
        m_screen->Activate();
        // QTRY_COMPARE returns without a value when it fails, which a function with a result
        // cannot do. A timeout therefore only warns, and the item is returned all the same.
        if (!QTest::qWaitFor([&] { return m_analytics->PageVisits.size() > visits; }))
            qWarning("the recipe screen did not finish its activation");
        return item;
    }

    // The URL name is the one that the served list contains, and the count of 3 is the base for
    // the size checks.
    static Collection Weeknight()
    {
        Collection collection;
        collection.Name = QStringLiteral("Weeknight");
        collection.UrlName = QStringLiteral("weeknight");
        collection.TotalCount = 3;
        return collection;
    }

    // What a share started now carries; none when nothing offered content.
    std::optional<Platform::DataPackage> Share()
    {
        Platform::DataTransferManager *manager = Platform::DataTransferManager::GetForCurrentView();
        std::optional<Platform::DataPackage> shown;
        // The presenter writes into a local variable, so it is removed again before the function
        // returns. If no handler offers content it is not called, and the result stays empty.
        manager->SetShareUIPresenter([&shown](const Platform::DataPackage &package) { shown = package; });
        Await(manager->ShowShareUIAsync());
        manager->SetShareUIPresenter({});
        return shown;
    }

    // Puts the user in place directly, without a request to the server, so the recorded requests
    // are the screen's own. A call with another token replaces the user and stands for a new
    // session.
    void SignIn(const QString &token = QStringLiteral("tok-1"))
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = QStringLiteral("cook42");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = token;
        Await(m_auth->ReplaceSignedInUserAsync(user));
    }

    // Counts only the readings of the collections list, so other requests of the same test do not
    // matter.
    int ListRequests() const
    {
        return int(std::count_if(m_server->Requests().cbegin(), m_server->Requests().cend(),
                                 [](const RecordedRequest &request) { return request.Path() == collectionsListPath; }));
    }

    // Subscribed to a new event aggregator in every init; the object itself stays the same
    // throughout.
    PageMessages m_messages;
    std::shared_ptr<RecipeService> m_recipes;
    // Released in cleanup and not left to the destructor, so that it is gone before the services
    // stop.
    std::unique_ptr<RecipeDetailViewModel> m_screen;
};

// One test shows a real window, so a GUI application is needed.
QTEST_MAIN(RecipeDetailViewModelTest)
#include "RecipeDetailViewModelTest.moc"
