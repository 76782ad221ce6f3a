#include "ViewModels/Screens/HomeViewModel.h"

#include "App/App.h"
#include "HtmlShape.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/ViewLocator.h"
#include "ScreenServices.h"
#include "Services/HomeFeed/HomeFeedService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Partials::RefreshViewModel;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::SessionEndedAlertViewModel;
using Orzola::ViewModels::Screens::HomeViewModel;

namespace {

const QByteArray feedPath = "/mapi/v6/homefeed";
// Contains the user name that Cook() signs in with, so the two have to change together.
const QByteArray zofPath = "/mapi/v6/collections/cook42/zof";

// Two calls give the same sign-in: same user, same token "tok-1". Tests that need another session
// overwrite the token, and Cook(true) differs from Cook() by the preferences mark alone.
User Cook(bool preferencesChanged = false)
{
    User user;
    user.Email = QStringLiteral("cook42@example.org");
    user.Username = QStringLiteral("cook42");
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Token = QStringLiteral("tok-1");
    user.IsDietaryPreferencesChanged = preferencesChanged;
    return user;
}

// Compares paths, so that requests to other routes, such as the Zof one, leave the count alone.
int FeedRequests(const StandInServer &server)
{
    int count = 0;
    for (const auto &request : server.Requests())
        count += request.Path() == feedPath ? 1 : 0;
    return count;
}

// Three plain ingredient lines, one of them with markup characters.
const QString threeIngredients = QStringLiteral(
    R"({"numberOfServings": 4, "totalTimeInSeconds": 1800, "nutritionEstimates": [],
        "ingredientLines": [{"ingredient": "flour & <salt>"}, {"ingredient": "eggs"}, {"ingredient": "milk"}]})");

// Keeps the order of the tiles, so comparing with a list of ids checks the order on screen as well
// as the content.
QStringList ShownIds(HomeViewModel &home)
{
    QStringList ids;
    for (const auto &recipe : home.RecipeListViewModel()->Recipes())
        ids.append(recipe->ServerId());
    return ids;
}

// Reads the table anew on each call, which lets QTRY_COMPARE call it repeatedly until the rows
// have been written.
QStringList StoredIds(Repository &repository)
{
    QStringList ids;
    for (const Recipe &recipe : Await(repository.GetAllAsync<Recipe>()))
        ids.append(recipe.ServerId);
    return ids;
}

// Tiles of a window's size.
class SizedTiles : public Testing::FixedPlatformService
{
public:
    // Ignores the width it is given, so the size is fixed at 300 and the picture addresses can be
    // predicted.
    int GetRecipeItemSize(int) const override { return 300; }
};

} // namespace

// The home screen against the real feed, collections and authentication services, the
// stand-in recipe service and a database in a temporary folder.
class HomeViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first init(); when it fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(UsePrivateHome()); }

    // Runs before every test and again before every data row. The server has to be started before
    // routes can be added, and the services before the screen that is built on them. Nothing is
    // requested yet: that takes an Activate(), so a test can still replace a route or sign a user
    // in.
    void init()
    {
        QVERIFY(StartStandIn());
        m_server->Route("GET", feedPath, StandInResponse::File(Testing::FixturePath("feed/two-entries.json")));
        m_server->Route("POST", zofPath, StandInResponse::Json(R"({"success": true})"));
        AppSettings::SetRecipesWithImages(false);

        QVERIFY(StartServices());
        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
        // The frame goes in as a plain pointer and stays owned by the fixture, so it has to
        // outlive its use by the navigation service.
        m_homeNavigation =
            std::make_shared<Mvvm::NavigationService>(m_frame.get(), std::make_shared<Mvvm::SimpleContainer>());
        CountFailures();
        m_screen = std::make_unique<HomeViewModel>(m_auth, m_homeNavigation, m_events, m_analytics, m_collections,
                                                   std::make_shared<HomeFeedService>(m_auth, m_platform), m_repository,
                                                   m_platform);
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(): the screen goes before the navigation and the
        // services it was built with.
        m_screen.reset();
        m_homeNavigation.reset();
        // The view root is static and would carry over into the next test;
        // aTileOpensTheRecipeScreenOnItself points it at a folder of test views.
        Mvvm::ViewLocator::SetViewRoot(QUrl(QStringLiteral("qrc:/qt/qml/")));
        StopServices();
    }

    void firstActivationReplacesTheStoredFeed()
    {
        // One default-made recipe, stored under an id that the feed does not contain, so any trace
        // of it afterwards means the old rows were not replaced.
        QList<Recipe> stored(1);
        stored[0].ServerId = QStringLiteral("Old-Stew-9");
        Await(m_repository->InsertAllAsync(stored));

        m_screen->Activate();

        // The visit is recorded once the feed has been loaded, so it serves as the end of the
        // load: the tiles are compared right after it without waiting. The rows are polled because
        // they may be written later than the tiles are shown.
        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Home")});
        QCOMPARE(ShownIds(*m_screen), QStringList({QStringLiteral("Lemon-Tart-1"), QStringLiteral("Pea-Soup-2")}));
        QTRY_COMPARE(StoredIds(*m_repository),
                     QStringList({QStringLiteral("Lemon-Tart-1"), QStringLiteral("Pea-Soup-2")}));
        // Counts requests of every kind, not just those for the feed.
        QCOMPARE(m_server->Requests().size(), 1);
        QVERIFY(!m_screen->IsPotAnimationVisible());
        QVERIFY(m_screen->RefreshViewModel()->IsVisible());
        QVERIFY(!m_screen->RefreshViewModel()->IsLoading());
        QCOMPARE(m_screen->RefreshViewModel()->DisplayText(), QStringLiteral("Last personalized a few seconds ago"));
        QCOMPARE(m_failures, 0);
    }

    void laterActivationWithTheSameSignInRequestsNothing()
    {
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        m_screen->Deactivate(false);

        m_screen->Activate();

        // The visit is counted although nothing is fetched. Waiting for it first means the second
        // activation has run its course when the requests are counted.
        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);
        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_failures, 0);
    }

    void failedRefreshStopsTheSpinner()
    {
        // Takes the place of the feed route set in init(), which works because the screen has
        // requested nothing so far.
        m_server->Route("GET", feedPath, StandInResponse::Text(500));

        m_screen->Activate();

        QTRY_COMPARE(m_failures, 1);
        QVERIFY(!m_screen->RefreshViewModel()->IsLoading());
        // A visit belongs to a successful load, so this test waits for the failure count instead.
        QVERIFY(m_analytics->PageVisits.isEmpty());
    }

    // A mouse has no F5: after a failed refresh the bar stays, says so, and a tap retries.
    void aFailedRefreshKeepsTheBarToTryAgain()
    {
        m_server->Route("GET", feedPath, StandInResponse::Text(500));
        m_screen->Activate();
        QTRY_COMPARE(m_failures, 1);
        // What the application's failure path then publishes.
        m_events->PublishOnUIThread(ServerErrorMessage{});
        // The pointer stays good for the whole test, since the screen is not rebuilt in it.
        RefreshViewModel *bar = m_screen->RefreshViewModel();
        QVERIFY(bar->IsVisible());
        QVERIFY(!bar->IsLoading());
        QCOMPARE(bar->DisplayText(), QStringLiteral("The feed could not be refreshed. Tap to try again."));
        // Coming back to the screen keeps telling it.
        m_screen->Deactivate(false);
        // The first load never succeeded, so this activation requests the feed again and fails a
        // second time. No error message is published this time, and the text has to be there all
        // the same.
        m_screen->Activate();
        QTRY_COMPARE(m_failures, 2);
        QCOMPARE(bar->DisplayText(), QStringLiteral("The feed could not be refreshed. Tap to try again."));

        m_server->Route("GET", feedPath, StandInResponse::File(Testing::FixturePath("feed/two-entries.json")));
        // Retries without leaving the screen. The failure count staying at 2 further down shows
        // that this third request went through.
        m_screen->RefreshRecipeList();

        QTRY_COMPARE(ShownIds(*m_screen), QStringList({QStringLiteral("Lemon-Tart-1"), QStringLiteral("Pea-Soup-2")}));
        QTRY_COMPARE(bar->DisplayText(), QStringLiteral("Last personalized a few seconds ago"));
        QVERIFY(bar->IsVisible());
        QVERIFY(!bar->IsLoading());
        QCOMPARE(m_failures, 2);

        // A server error that is no failed refresh still hides the bar.
        m_events->PublishOnUIThread(ServerErrorMessage{});
        // The same message left the bar visible after the failed refresh above; now that the last
        // refresh succeeded, it hides it. The wait allows for the message being delivered later on
        // the UI thread.
        QTRY_VERIFY(!bar->IsVisible());
    }

    // Which activations go back to the service: the first always; a later one on a change of
    // sign-in, or when the signed-in cook's dietary preferences changed (the flag is cleared).
    // A visit is the page on display's: a feed that arrives after the user left sends none.
    void aFeedArrivingAfterLeavingSendsNoVisit()
    {
        // Shared and captured by copy, so the flag lives as long as the callback that the route
        // holds.
        auto holding = std::make_shared<bool>(true);
        m_server->Route("GET", feedPath,
                        StandInResponse::File(Testing::FixturePath("feed/two-entries.json")).HeldWhile([holding] {
                            return *holding;
                        }));
        m_screen->Activate();
        // Leaving must fall between the request and its answer, so the test waits until the
        // request has reached the server before it deactivates the screen.
        QTRY_COMPARE(FeedRequests(*m_server), 1);
        m_screen->Deactivate(false);
        *holding = false;

        // The late feed is still taken in by the inactive screen. Only after the tiles are there
        // and the loading has ended does an empty list of visits prove anything.
        QTRY_COMPARE(m_screen->RecipeListViewModel()->Recipes().size(), 2);
        QTRY_VERIFY(!m_screen->RefreshViewModel()->IsLoading());
        QVERIFY(m_analytics->PageVisits.isEmpty());
        QCOMPARE(m_failures, 0);
    }

    // The last column is the total over both activations. The first one always requests, so 1
    // means that the second stayed with what it had and 2 means that it reloaded.
    void reloadRules_data()
    {
        QTest::addColumn<bool>("signedInBefore");
        QTest::addColumn<bool>("signedInAfter");
        QTest::addColumn<bool>("preferencesChanged");
        QTest::addColumn<bool>("signedInAgain");
        QTest::addColumn<int>("feedRequests");

        QTest::newRow("signed out both times") << false << false << false << false << 1;
        QTest::newRow("signed in since") << false << true << false << false << 2;
        QTest::newRow("signed out since") << true << false << false << false << 2;
        // The user is stored again here with the same token and no mark, which shows that writing
        // the user is not in itself a reason to reload.
        QTest::newRow("signed in, same preferences") << true << true << false << false << 1;
        QTest::newRow("signed in, preferences changed") << true << true << true << false << 2;
        // The session ended while away, and the cook signed in again: hearts of the new session.
        QTest::newRow("signed in again since") << true << true << false << true << 2;
    }

    // Loads once in the first state, leaves, brings about the second state and activates again.
    // For "signed in since" that is: no user, one request, Cook() signed in while away, second
    // request, total 2.
    void reloadRules()
    {
        QFETCH(bool, signedInBefore);
        QFETCH(bool, signedInAfter);
        QFETCH(bool, preferencesChanged);
        QFETCH(bool, signedInAgain);
        QFETCH(int, feedRequests);
        if (signedInBefore)
            Await(m_auth->ReplaceSignedInUserAsync(Cook()));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        QCOMPARE(m_screen->IsUserLoggedIn(), signedInBefore);
        m_screen->Deactivate(false);

        // Tested before signedInAfter, because the row for a renewed sign-in sets both: it needs
        // the sign-out and the new token "tok-2", while signedInAfter still states the expected
        // end.
        if (signedInAgain) {
            Await(m_auth->LogoutAsync());
            User again = Cook();
            again.Token = QStringLiteral("tok-2");
            Await(m_auth->ReplaceSignedInUserAsync(again));
        } else if (signedInAfter)
            Await(m_auth->ReplaceSignedInUserAsync(Cook(preferencesChanged)));
        else if (signedInBefore)
            Await(m_auth->LogoutAsync());
        m_screen->Activate();

        // Each activation ends in a visit, with or without a reload, so the second visit is the
        // point from which the request count is final.
        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);
        QCOMPARE(FeedRequests(*m_server), feedRequests);
        QCOMPARE(m_screen->IsUserLoggedIn(), signedInAfter);
        QCOMPARE(m_screen->ZoffViewModel()->IsUserLoggedIn(), signedInAfter);
        if (signedInAfter) {
            // Read from the database, not from the service: the mark has to be cleared in the
            // stored row too, or it would cause another reload after a restart. Only the row with
            // changed preferences stored it as set.
            const std::optional<User> stored = Await(m_repository->FirstOrDefaultAsync<User>());
            QVERIFY(stored);
            QVERIFY(!stored->IsDietaryPreferencesChanged);
        }
        QCOMPARE(m_failures, 0);
    }

    // The reload for changed preferences clears only the mark, and only for the sign-in it was
    // made for: a sign-out, a new sign-in or a taste change while the feed is on its way keeps
    // what it stored, in the database file and after a restart.
    void whatChangesDuringThePreferencesReloadIsKept_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("token"); // of the user stored afterwards; none when signed out
        QTest::addColumn<QString>("diets");
        QTest::addColumn<bool>("preferencesChanged");
        QTest::newRow("signed out") << "sign-out" << QString() << QString() << false;
        QTest::newRow("signed in anew") << "sign-in"
                                        << "tok-2"
                                        << "4" << true;
        // Not in the feed that was out: it is loaded at the next activation.
        QTest::newRow("taste changed") << "taste"
                                       << "tok-1"
                                       << "6" << true;
    }

    // The first load is finished normally, and the second is held at the server while the user
    // changes. For "taste", the stored user goes from tok-1 with the mark, to diets "6" with the
    // mark set again, and must still be that after the held feed has been taken in.
    void whatChangesDuringThePreferencesReloadIsKept()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, token);
        QFETCH(QString, diets);
        QFETCH(bool, preferencesChanged);
        Await(m_auth->ReplaceSignedInUserAsync(Cook()));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        m_screen->Deactivate(false);
        // Same token as before, so the mark alone is what makes the next activation reload.
        Await(m_auth->ReplaceSignedInUserAsync(Cook(true)));
        auto holding = std::make_shared<bool>(true);
        m_server->Route("GET", feedPath,
                        StandInResponse::File(Testing::FixturePath("feed/two-entries.json")).HeldWhile([holding] {
                            return *holding;
                        }));

        m_screen->Activate();
        // The change below must happen while this second request is waiting for its answer, so its
        // arrival is awaited first.
        QTRY_COMPARE(FeedRequests(*m_server), 2);
        // Both other rows sign out here; "sign-in" then continues with a user who has a new token
        // and a mark of its own, which the running reload must not clear.
        if (meanwhile != QLatin1String("taste"))
            Await(m_auth->LogoutAsync());
        if (meanwhile == QLatin1String("sign-in")) {
            User next = Cook(true);
            next.Token = QStringLiteral("tok-2");
            next.Diets = QStringLiteral("4");
            Await(m_auth->ReplaceSignedInUserAsync(next));
        } else if (meanwhile == QLatin1String("taste")) {
            // Names only the fields to change, and the call below names the sign-in it is meant
            // for. The result has to be true, or the row would go on without having changed
            // anything.
            UserChange taste;
            taste.Diets = QStringLiteral("6");
            taste.IsDietaryPreferencesChanged = true;
            QVERIFY(Await(m_auth->ChangeCurrentUserAsync(User::SignInOf(QStringLiteral("tok-1")), taste)));
        }
        *holding = false;
        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);

        // A second service over the same repository knows nothing but what was stored, as after a
        // restart. The loop compares the running service, the table and this one, so memory and
        // database cannot differ unnoticed.
        AuthenticationService restarted(nullptr, m_repository, m_platform);
        for (const std::optional<User> &user :
             {Await(m_auth->GetCurrentUserAsync()), Await(m_repository->FirstOrDefaultAsync<User>()),
              Await(restarted.GetCurrentUserAsync())}) {
            QCOMPARE(user.has_value(), !token.isEmpty());
            if (!user)
                continue;
            QCOMPARE(user->Token, token);
            QCOMPARE(user->Diets, diets);
            QCOMPARE(user->IsDietaryPreferencesChanged, preferencesChanged);
        }
        // One row at most: the new sign-in must replace the former user's row, not join it.
        QCOMPARE(Await(m_repository->GetAllAsync<User>()).size(), token.isEmpty() ? 0 : 1);
        QCOMPARE(m_failures, 0);
    }

    // The feed's tiles carry the keys of the rows they were stored in, so that a Zof on one
    // reaches the service once and brings its stored row up to date.
    void aZofOnAFreshTileUpdatesItsStoredRow()
    {
        Await(m_auth->ReplaceSignedInUserAsync(Cook()));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        auto &tiles = m_screen->RecipeListViewModel()->Recipes();
        // Tiles are shown before their rows have keys, so an id of 0 means not stored yet. The
        // keys are awaited, because the lookups below and the Zof depend on them.
        QTRY_VERIFY(std::all_of(tiles.begin(), tiles.end(), [](const auto &tile) { return tile->Id() != 0; }));
        for (const auto &tile : tiles) {
            const std::optional<Recipe> row = Await(m_repository->GetByIdAsync<Recipe>(tile->Id()));
            QVERIFY(row);
            QCOMPARE(row->ServerId, tile->ServerId());
        }

        // A shared pointer of its own keeps the tile alive while ZoffRecipe() works with the plain
        // one.
        const std::shared_ptr<ViewModels::Entities::RecipeViewModel> tart = tiles.at(0);
        // ZoffRecipe() is given no wanted state, so the tile is set to it beforehand.
        tart->SetIsZoffed(true);
        m_screen->ZoffViewModel()->ZoffRecipe(tart.get());

        QTRY_COMPARE(m_analytics->Events.size(), 1);
        QTRY_VERIFY(Await(m_repository->GetByIdAsync<Recipe>(tart->Id()))->IsZoffed);
        const Recipe stored = *Await(m_repository->GetByIdAsync<Recipe>(tart->Id()));
        QCOMPARE(stored.Zofs, 4);
        int zofs = 0;
        // The feed request is in this list as well, so the Zofs are picked out by path.
        for (const auto &request : m_server->Requests())
            zofs += request.Path() == zofPath ? 1 : 0;
        QCOMPARE(zofs, 1);
        QCOMPARE(m_failures, 0);
    }

    // The table keeps no picture size: after a restart the stored tiles ask for the addresses
    // the fetched tiles asked for, which the picture cache holds, not the unsized ones.
    void aRestartAsksForTheStoredPicturesAtTheFetchedAddresses()
    {
        const auto platform = std::make_shared<SizedTiles>();
        // Replaces the screen from init(). The feed service and the screen share one SizedTiles,
        // so fetched and stored tiles are both made for size 300, hence the "=s300" in the
        // expected address.
        const auto start = [&] {
            m_screen = std::make_unique<HomeViewModel>(m_auth, m_homeNavigation, m_events, m_analytics, m_collections,
                                                       std::make_shared<HomeFeedService>(m_auth, platform),
                                                       m_repository, platform);
            m_screen->Activate();
        };
        const auto tart = [this]() -> QString {
            for (const auto &recipe : m_screen->RecipeListViewModel()->Recipes()) {
                if (recipe->ServerId() == QLatin1String("Lemon-Tart-1"))
                    return recipe->ImagePath();
            }
            return {};
        };
        start();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        const QString fetched = tart();
        QCOMPARE(fetched, QStringLiteral("https://images.invalid/tart=s300"));
        // The second start can only show what is in the table, so both rows must have been written
        // before the first screen goes.
        QTRY_COMPARE(StoredIds(*m_repository).size(), 2);

        // The next start shows the stored rows while the feed is on its way.
        m_server->Route("GET", feedPath,
                        StandInResponse::File(Testing::FixturePath("feed/two-entries.json")).WithDelay(20000));
        // Dropped before start(), because the assignment in there would build the new screen while
        // the old one still exists.
        m_screen.reset();
        start();

        // With the feed held back by the delay, these two tiles can only come from the stored
        // rows.
        QTRY_COMPARE(m_screen->RecipeListViewModel()->Recipes().size(), 2);
        QCOMPARE(tart(), fetched);
    }

    void dragOutHtml_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("shownImage");
        QTest::addColumn<bool>("carriesHtml");

        // Holds an ampersand and single quotes, characters that could break an attribute if they
        // were written into it unescaped.
        const QString image = QStringLiteral("https://images.invalid/tart?size=big&crop='1'");
        QTest::newRow("recipe with three ingredients") << threeIngredients << image << image << true;
        // Only the address is dropped: the HTML is still expected, with its ingredients and its
        // single image element.
        QTest::newRow("picture that is not a web address")
            << threeIngredients << QStringLiteral("javascript:alert(1)") << QString() << true;
        QTest::newRow("details that cannot be read") << QStringLiteral("{not json") << image << QString() << false;
    }

    // A dragged tile carries well-formed HTML in which every text of the service shows
    // literally and every address stays inside its attribute.
    void dragOutHtml()
    {
        QFETCH(QString, json);
        QFETCH(QString, imagePath);
        QFETCH(QString, shownImage);
        QFETCH(bool, carriesHtml);
        // The recipe link is built on this address, so it has to be set before the HTML is asked
        // for.
        qputenv("ORZOLA_WEB_SITE_URL", "https://www.orzola.invalid/");
        Recipe recipe;
        recipe.ServerId = QStringLiteral("tart/1 \"x\"");
        recipe.Name = QStringLiteral("<b>&");
        recipe.SourceName = QStringLiteral("Tom's \"Kitchen\" <i>");
        recipe.ImagePath = imagePath;
        recipe.Json = json;
        auto tile = std::make_shared<ViewModels::Entities::RecipeViewModel>(recipe, 300);

        const QString html = m_screen->RecipeListDragItemsStarting({QVariant::fromValue<QObject *>(tile.get())});
        // Unset before the first check, because a failing QCOMPARE returns at once and would leave
        // the variable set for later tests.
        qunsetenv("ORZOLA_WEB_SITE_URL");

        QCOMPARE(!html.isEmpty(), carriesHtml);
        if (!carriesHtml)
            return;
        // Checked on its own, since the QTextDocument below is a lenient reader and would accept
        // some broken markup.
        QCOMPARE(Testing::HtmlFault(html), QString());
        QTextDocument document;
        document.setHtml(html);
        // Parsing decodes the entities, so a name such as "<b>&" appears in the plain text only if
        // it was escaped; left as markup it would vanish as a tag.
        const QString text = document.toPlainText();
        QVERIFY2(text.contains(QStringLiteral("<b>&")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("TOM'S \"KITCHEN\" <I>")));
        QVERIFY(text.contains(QStringLiteral("flour & <salt>")));
        QVERIFY(text.contains(QStringLiteral("Servings 4")));
        QCOMPARE(html.count(QStringLiteral("<li>")), 3);
        QVERIFY(html.indexOf(QStringLiteral("<li>flour")) < html.indexOf(QStringLiteral("<li>eggs")));
        QVERIFY(html.indexOf(QStringLiteral("<li>eggs")) < html.indexOf(QStringLiteral("<li>milk")));
        QStringList links;
        QStringList images;
        // Each fragment has one character format, which tells whether it is a link or an image.
        // The addresses come out decoded, so they can be compared with the plain ones.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (format.isAnchor())
                    links.append(format.anchorHref());
                if (format.isImageFormat())
                    images.append(format.toImageFormat().name());
            }
        }
        // The id tart/1 "x" is percent-encoded: the slash becomes %2F, the space %20 and each
        // quote %22. It thus stays a single path segment, and the quotes cannot end the attribute.
        QCOMPARE(links, QStringList{QStringLiteral("https://www.orzola.invalid/recipe/tart%2F1%20%22x%22")});
        QCOMPARE(images, QStringList{shownImage});
    }

    // The recipe screen receives the clicked tile itself, to share its state.
    void aTileOpensTheRecipeScreenOnItself()
    {
        App::AddCustomConventions();
        // Must be set before the navigation, so that the page is looked up in the folder of test
        // views.
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        const auto tile = m_screen->RecipeListViewModel()->Recipes().at(1);
        QSignalSpy navigated(m_frame.get(), &Mvvm::Frame::Navigated);

        m_screen->NavigateToRecipeDetails(tile.get());

        // No wait is needed: the frame navigates within the call.
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.RecipeDetailPage"));
        // The second signal argument holds the tile as a shared QObject pointer. Comparing
        // addresses shows that it is the same object and not a copy.
        QCOMPARE(navigated.at(0).at(1).value<std::shared_ptr<QObject>>().get(), tile.get());
        // A null tile is accepted and leads nowhere, so the count stays at 1.
        m_screen->NavigateToRecipeDetails(nullptr);
        QCOMPARE(navigated.size(), 1);
    }

    // An empty selection and an object that is not a recipe tile both give an empty string.
    void dragOutOfNothingOrAnotherItemCarriesNoHtml()
    {
        QObject notARecipe;
        QVERIFY(m_screen->RecipeListDragItemsStarting({}).isEmpty());
        QVERIFY(m_screen->RecipeListDragItemsStarting({QVariant::fromValue(&notARecipe)}).isEmpty());
    }

    // The session ends while Home is shown; signed in again from the notice, the feed of the
    // new session comes as F5 brings it, and the visit goes on: no second page visit.
    void signingInAgainFromTheNoticeReloadsOnlyTheFeed()
    {
        // The container, the dialog host and the notice's registration have to be in place before
        // the session ends, since the notice is created and shown in response to that.
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        Mvvm::IoC::SetContainer(m_container);
        m_container->Instance(m_homeNavigation);
        m_dialogs = std::make_unique<Testing::RecordingDialogHost>();
        OfferSignInAlert();
        m_container->PerRequest<SessionEndedAlertViewModel>();
        Await(m_auth->ReplaceSignedInUserAsync(Cook()));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Home")});
        QCOMPARE(FeedRequests(*m_server), 1);

        Await(m_auth->EndSessionAsync());
        QTRY_COMPARE(m_dialogs->All<SessionEndedAlertViewModel>().size(), 1);
        m_dialogs->Last<SessionEndedAlertViewModel>()->SignIn();
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        // The new user is put straight into the service, and closing the login dialog then stands
        // for its successful end.
        User again = Cook();
        again.Token = QStringLiteral("tok-2");
        Await(m_auth->ReplaceSignedInUserAsync(again));
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        QTRY_COMPARE(FeedRequests(*m_server), 2);
        // The token tells the reload from a repeat of the old request: the new feed must be asked
        // for in the new session.
        QCOMPARE(m_server->Requests().last().Header("X-Orzola-Auth-Token"), QByteArray("tok-2"));
        // The visits are counted only after the reload has ended, when a second one would have
        // been recorded.
        QTRY_VERIFY(!m_screen->RefreshViewModel()->IsLoading());
        QCOMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Home")});
        QVERIFY(m_screen->IsUserLoggedIn());
        QVERIFY(m_screen->ZoffViewModel()->IsUserLoggedIn());
        QCOMPARE(m_failures, 0);
    }

private:
    std::shared_ptr<Mvvm::NavigationService> m_homeNavigation;
    std::unique_ptr<HomeViewModel> m_screen;
};

// Provides the application object and with it the event processing that the QTRY macros wait on.
// The test class is declared in a source file, so its generated meta-object code is included right
// below.
QTEST_MAIN(HomeViewModelTest)
#include "HomeViewModelTest.moc"
