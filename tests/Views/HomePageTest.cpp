#include "App/App.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/FrameAttached.h"
#include "Mvvm/ViewLocator.h"
#include "Services/HomeFeed/HomeFeedService.h"
#include "Settings/AppSettings.h"
#include "ShownPage.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/ScreenServices.h"
#include "ViewModels/Screens/HomeViewModel.h"
#include "Views/Controls/TileRows.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QtQuickTest/quicktest.h>

#include <cmath>
#include <memory>
#include <utility>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::StandInResponse;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::ServerErrorAlertViewModel;
using Orzola::ViewModels::Screens::HomeViewModel;

namespace {

// The paths serve both to route answers and to filter the recorded requests. The user name in
// zofPath has to be the one SignIn uses, or the Zof request would miss the route and the counts.
const QByteArray feedPath = "/mapi/v6/homefeed";
const QByteArray zofPath = "/mapi/v6/collections/cook42/zof";

// A page of twenty recipes, more than a window shows: the grid asks for more only at its end.
QByteArray FullPage()
{
    QByteArray entries;
    for (int i = 1; i <= 20; ++i) {
        if (i > 1)
            entries += ',';
        // A single arg call replaces all the %1 marks, so recipe 3 gets the id Dish-3, the name
        // "Dish 3" and 3 Zofs. The first recipe thus starts at 1 Zof, not Zoffed by the user.
        entries += QStringLiteral(
                       R"({"content": {"id": "Dish-%1", "name": "Dish %1", "zofs": {"count": %1, "this-user": "none"}},
                                      "display": {"flag": "Quick"}})")
                       .arg(i)
                       .toUtf8();
    }
    return "{\"feed\": [" + entries + "]}";
}

// Tiles as wide as the test's window; the installation counts as new until told otherwise.
class HomePlatform : public Testing::FixedPlatformService
{
public:
    bool IsNewApp() override { return NewApp; }
    void SetIsNewApp(bool value) override { NewApp = value; }
    // The argument is ignored: the size is whatever a test last put in ItemSize, which lets it act
    // out a change of window width.
    int GetRecipeItemSize(int) const override { return ItemSize; }

    bool NewApp = true;
    int ItemSize = 400;
};

} // namespace

// The home page over the real home screen, against the stand-in recipe service and a
// database in a temporary folder, in a window of the offscreen platform.
class HomePageTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(UsePrivateHome());
        // This runs once for the whole class, so the tests share one configured engine.
        App::ConfigureEngine(m_engine);
    }

    void init()
    {
        QVERIFY(StartStandIn());
        // These are the default answers. A test that needs another one routes the same path again,
        // and the later route then applies.
        m_server->Route("GET", feedPath, StandInResponse::Json(FullPage()));
        m_server->Route("POST", zofPath, StandInResponse::Json(R"({"success": true})"));
        AppSettings::SetRecipesWithImages(false);

        // The typed pointer is kept beside the one given to the services, so a test can change
        // NewApp or ItemSize while they use the same object.
        m_homePlatform = std::make_shared<HomePlatform>();
        QVERIFY(StartServices(m_homePlatform));
        StartNavigation();
        OfferSignInAlert();
        m_container->PerRequest<ServerErrorAlertViewModel>();
        CountFailures();

        m_screen = std::make_unique<HomeViewModel>(m_auth, m_navigation, m_events, m_analytics, m_collections,
                                                   std::make_shared<HomeFeedService>(m_auth, m_platform), m_repository,
                                                   m_platform);
        // ShowPage fills m_window and m_page and returns the reason when it fails; an empty string
        // means the page is up.
        const QString failure = Testing::ShowPage(m_engine, QStringLiteral("qrc:/qt/qml/Orzola/Views/HomePage.qml"),
                                                  m_screen.get(), m_window, m_page);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup()
    {
        CloseDialogs();
        // The page goes first, as it was built on a raw pointer to the screen and sits in the
        // window. The screen follows before the services it was given are stopped.
        m_page.reset();
        m_window.reset();
        // The view root is static and some tests point it at another folder, so it is put back for
        // the next test.
        Mvvm::ViewLocator::SetViewRoot(QUrl(QStringLiteral("qrc:/qt/qml/")));
        m_screen.reset();
        StopServices();
    }

    // A click on a tile's Zof button, or Space on the grid's current tile: the same Zof.
    void signedIn_theFeedShowsAndAZofReachesTheServiceOnce_data() { ClickOrSpace(); }

    void signedIn_theFeedShowsAndAZofReachesTheServiceOnce()
    {
        QFETCH(bool, bySpace);
        // Signing in comes before Activate, so the first feed is already loaded for a user whose
        // button can toggle.
        SignIn();
        m_screen->Activate();

        QQuickItem *grid = Grid();
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QTRY_VERIFY(Named(QStringLiteral("refreshBar"))->isVisible());
        QCOMPARE(m_failures, 0);
        QQuickItem *button = ZofButtonOfFirstTile();
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QVERIFY(button->property("canToggle").toBool());
        // The shown tiles are keyed to their stored rows, which the Zof then updates.
        const auto tile = m_screen->RecipeListViewModel()->Recipes().at(0);
        QTRY_VERIFY(tile->Id() != 0);

        PressZof(button, bySpace);

        QTRY_COMPARE(Requests(zofPath), 1);
        QTRY_COMPARE(m_analytics->Events.size(), 1);
        // IsZoffed is optional, so comparing with a filled optional also rules out the unset
        // state. The count goes from the feed's 1 to 2.
        QCOMPARE(tile->IsZoffed(), std::optional<bool>(true));
        QCOMPARE(tile->NumberOfZofs(), 2);
        QVERIFY(button->property("checked").toBool());
        // Stored too: a write still on its way would fail on the next row's database.
        QTRY_VERIFY(Await(m_repository->GetByIdAsync<Recipe>(tile->Id())).value_or(Recipe{}).IsZoffed);
        QCOMPARE(m_failures, 0);
    }

    // The tile makes its popping text at its first Zof; only a Zof that saves plays it.
    void aZofPopsTheZofTextOnlyWhenItSaves_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in: the Zof saves") << true;
        QTest::newRow("signed out: the Zof asks to sign in") << false;
    }

    void aZofPopsTheZofTextOnlyWhenItSaves()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            SignIn();
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QQuickItem *button = ZofButtonOfFirstTile();
        QVERIFY(button);

        Click(button);

        QObject *animation = button->findChild<QObject *>(QStringLiteral("Animation"));
        QVERIFY(animation);
        // The state is read at once after the click, without a retry, because a short animation
        // could be over by the time a retry looked.
        QCOMPARE(animation->property("running").toBool(), signedIn);
        // The text item exists in both rows: a click while signed out makes it too, and just does
        // not play it.
        QVERIFY(button->findChild<QQuickItem *>(QStringLiteral("ZoffImage")));
    }

    // The grid takes a tile scrolled past back for another recipe: a Zoffed recipe's tile
    // shows the next recipe's state at once, not as a change.
    void aReusedTileShowsItsNewRecipesZofStateAtOnce()
    {
        SignIn();
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QQuickItem *button = ZofButtonOfFirstTile();
        QVERIFY(button);
        Click(button);
        QTRY_VERIFY(button->property("checked").toBool());
        auto *look = button->findChild<QQuickItem *>(QStringLiteral("zofLook"));
        QVERIFY(look);
        QVERIFY(look->property("source").toString().endsWith(QLatin1String("zof-on.svg")));
        // The animation is looked up on each call, and one that does not exist counts as not
        // running.
        const auto checkAnimationRunning = [button] {
            const QObject *animation = button->findChild<QObject *>(QStringLiteral("checkAnimation"));
            return animation && animation->property("running").toBool();
        };
        // The first recipe's own animation has to end here, so that one seen running later could
        // only come from the reuse.
        QTRY_VERIFY(!checkAnimationRunning());
        QPointer<QQuickItem> firstTile = TileAt(0);

        // Row by row, as a person scrolls.
        auto *view = Grid()->property("view").value<QQuickItem *>();
        // Holds the index the first tile was reused for. While it is negative both loops go on;
        // the first match ends them.
        int reusedFor = -1;
        for (int step = 1; step < 20 && reusedFor < 0; ++step) {
            // One step is one tile's height. The wait matters because the grid assigns its tiles
            // when it is polished; looking earlier would see the old assignment.
            view->setProperty("contentY", view->property("contentY").toReal() + firstTile->height());
            QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
            // Index 0 is left out, since there the tile would still show its own recipe.
            for (int index = 1; index < 20 && reusedFor < 0; ++index) {
                if (firstTile && TileAt(index) == firstTile)
                    reusedFor = index;
            }
        }
        QVERIFY2(reusedFor > 0, "the first tile shows a recipe further down");
        QVERIFY(!m_screen->RecipeListViewModel()->Recipes().at(reusedFor)->IsZoffed().value_or(false));
        QVERIFY(!button->property("checked").toBool());
        QVERIFY(look->property("source").toString().endsWith(QLatin1String("zof-off.svg")));
        QVERIFY(!checkAnimationRunning());
        // A change cut short could leave the picture half faded or shrunk, so both values must be
        // back at rest.
        QCOMPARE(look->opacity(), 1.0);
        QCOMPARE(look->scale(), 1.0);
        QCOMPARE(m_failures, 0);
    }

    void signedOut_aZofAsksToSignInAndSavesNothing_data() { ClickOrSpace(); }

    void signedOut_aZofAsksToSignInAndSavesNothing()
    {
        QFETCH(bool, bySpace);
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QQuickItem *button = ZofButtonOfFirstTile();
        QVERIFY(button);
        QVERIFY(!button->property("canToggle").toBool());

        PressZof(button, bySpace);

        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        QVERIFY(!button->property("checked").toBool());
        // The feed said "none", which is a known false and not an unset value; the refused Zof
        // must leave it so.
        QCOMPARE(m_screen->RecipeListViewModel()->Recipes().at(0)->IsZoffed(), std::optional<bool>(false));
        // The alert is already up at this point, so the click has been handled and a request it
        // caused would not be waiting for it.
        QCOMPARE(Requests(zofPath), 0);
    }

    void signingInThroughAZofRefreshesTheFeedOnce()
    {
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        Click(ZofButtonOfFirstTile());
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);

        // The user is signed in while the alert is still open, and it is closed afterwards, as
        // when a sign-in succeeds inside it.
        SignIn();
        m_dialogs->All<LoginAlertViewModel>().constFirst()->Close();

        // The first "0" is the load by Activate and the second the refresh after signing in. A
        // second refresh would add a third entry and fail the comparison.
        QTRY_COMPARE(FeedStarts(), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
        QTRY_VERIFY(m_screen->IsUserLoggedIn());
        // The button is fetched again on each try, because the refresh may replace the tiles, and
        // it can be null in between.
        QTRY_VERIFY(ZofButtonOfFirstTile() && ZofButtonOfFirstTile()->property("canToggle").toBool());
        // The Zof that led to the sign-in is not sent afterwards.
        QCOMPARE(Requests(zofPath), 0);
        QCOMPARE(m_failures, 0);
    }

    // A mouse has no F5: the bar of a failed refresh stays, says so, and a tap on it retries.
    void aServerErrorHidesThePotAndKeepsTheBarToRetry()
    {
        // The failing route must be in place before Activate, which asks for the first page.
        m_server->Route("GET", feedPath, StandInResponse::Text(500));
        QQuickItem *bar = Named(QStringLiteral("refreshBar"));
        m_screen->Activate();
        QTRY_COMPARE(m_failures, 1);
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->property("spinning").toBool());

        // What the failure policy publishes for the failed page.
        m_events->PublishOnUIThread(ServerErrorMessage{});

        QTRY_COMPARE(m_dialogs->All<ServerErrorAlertViewModel>().size(), 1);
        QVERIFY(!Named(QStringLiteral("potAnimation"))->isVisible());
        QVERIFY(Named(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(bar->isVisible());
        // The bar has to be at rest before the tap, since Click works out its point from where the
        // item is at that moment.
        QTRY_VERIFY(!bar->property("sliding").toBool());
        QCOMPARE(bar->property("text").toString(),
                 QStringLiteral("The feed could not be refreshed. Tap to try again."));

        m_server->Route("GET", feedPath, StandInResponse::Json(FullPage()));
        Click(Named(QStringLiteral("refreshTapArea")));

        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QTRY_COMPARE(bar->property("text").toString(), QStringLiteral("Last personalized a few seconds ago"));
        // The count still stands at the first failure, so the retry added none.
        QCOMPARE(m_failures, 1);
    }

    void aTileOpensTheRecipeScreenOnItself_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }

    void aTileOpensTheRecipeScreenOnItself()
    {
        QFETCH(bool, byKeyboard);
        App::AddCustomConventions();
        // Navigation now finds its pages in the test's own folder instead of the compiled-in
        // views; cleanup sets the root back.
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
        m_screen->Activate();
        QQuickItem *grid = Grid();
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QVERIFY(ZofButtonOfFirstTile());
        QSignalSpy navigated(m_frame.get(), &Mvvm::Frame::Navigated);

        if (byKeyboard) {
            grid->forceActiveFocus(Qt::TabFocusReason);
            // The first arrow chooses the first tile, the next moves on.
            QTest::keyClick(m_window.get(), Qt::Key_Right);
            // The tiles are as wide as the window and so stand in one column: Down goes from index
            // 0 to index 1, the same recipe the click row opens.
            QTest::keyClick(m_window.get(), Qt::Key_Down);
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        } else {
            QQuickItem *tile = nullptr;
            // The grid is known here only as a QQuickItem, so its method is called by name. The
            // tile stays null if the grid has none for that index.
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 1));
            QVERIFY(tile);
            // On the picture, away from the Zof button.
            const QPoint onPicture = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 4)).toPoint();
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, onPicture);
        }

        QTRY_COMPARE(navigated.size(), 1);
        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.RecipeDetailPage"));
        // The first index picks the emission, the second its argument. The parameter must be the
        // very recipe object in the list, not an equal copy.
        QCOMPARE(navigated.at(0).at(1).value<std::shared_ptr<QObject>>().get(),
                 m_screen->RecipeListViewModel()->Recipes().at(1).get());
    }

    // The keyboard handed to the grid (on arrival, after a part closes) has chosen no tile: the
    // grid wears the ring, and Space and Return there Zof and open nothing. An arrow chooses the
    // tile the grid holds, which then wears the ring and is Zofed by Space.
    void theGridTakesTheKeyboardWithNoTileChosen()
    {
        SignIn();
        App::AddCustomConventions();
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
        m_screen->Activate();
        QQuickItem *grid = Grid();
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QQuickItem *button = ZofButtonOfFirstTile();
        QVERIFY(button);
        const auto recipe = m_screen->RecipeListViewModel()->Recipes().at(0);
        QTRY_VERIFY(recipe->Id() != 0);
        QSignalSpy navigated(m_frame.get(), &Mvvm::Frame::Navigated);

        grid->forceActiveFocus(Qt::OtherFocusReason);
        // The focus lands on an item inside the grid, not on the grid itself, so the ring is
        // searched for from there.
        QQuickItem *list = m_window->activeFocusItem();
        QVERIFY(list && grid->isAncestorOf(list));
        const QList<QQuickItem *> gridRing = ShownRings(list);
        QCOMPARE(gridRing.size(), 1);
        QCOMPARE(gridRing.first()->parentItem(), list);
        QVERIFY(ShownRings(TileAt(0)).isEmpty());
        // Qt tells the main Return key from the keypad's Enter, so both are pressed. The name
        // shows which key failed.
        for (const auto &[key, name] : {std::pair{Qt::Key_Space, "Space"}, std::pair{Qt::Key_Return, "Return"},
                                        std::pair{Qt::Key_Enter, "Enter"}}) {
            QTest::keyClick(m_window.get(), key);
            QVERIFY2(!button->property("checked").toBool(), name);
        }
        QCOMPARE(m_window->activeFocusItem(), list);

        QTest::keyClick(m_window.get(), Qt::Key_Right);
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        // The search starts at the list again and still finds one ring, now inside the tile: the
        // list has given up its own.
        const QList<QQuickItem *> tileRing = ShownRings(list);
        QCOMPARE(tileRing.size(), 1);
        QVERIFY(TileAt(0)->isAncestorOf(tileRing.first()));
        QTest::keyClick(m_window.get(), Qt::Key_Space);

        QVERIFY(button->property("checked").toBool());
        QTRY_VERIFY(Await(m_repository->GetByIdAsync<Recipe>(recipe->Id())).value_or(Recipe{}).IsZoffed);
        // Exactly one request also shows that the Space pressed before a tile was chosen sent
        // nothing.
        QCOMPARE(Requests(zofPath), 1);
        QCOMPARE(navigated.size(), 0);
        QCOMPARE(m_failures, 0);
    }

    void scrollingToTheEndLoadsTheNextPage()
    {
        m_screen->Activate();
        QQuickItem *grid = Grid();
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QCOMPARE(FeedStarts(), QStringList{QStringLiteral("0")});

        QMetaObject::invokeMethod(grid, "positionViewAtEnd");

        // The next page starts at the number of recipes already loaded, 20. The server repeats the
        // same page, and its rows are added all the same: 20 + 20 = 40.
        QTRY_COMPARE(FeedStarts(), QStringList({QStringLiteral("0"), QStringLiteral("20")}));
        QTRY_COMPARE(grid->property("count").toInt(), 40);
        QCOMPARE(m_failures, 0);
    }

    void theBarsTapRefreshesTheFeed()
    {
        m_screen->Activate();
        QQuickItem *bar = Named(QStringLiteral("refreshBar"));
        QTRY_VERIFY(bar->isVisible() && !bar->property("sliding").toBool());
        // The first load must be over, or the tap would fall into a refresh that is still running.
        QTRY_VERIFY(!bar->property("spinning").toBool());

        Click(bar);

        QTRY_COMPARE(FeedStarts(), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
        QTRY_VERIFY(!bar->property("spinning").toBool());
        QCOMPARE(m_failures, 0);
    }

    void thePotSimmersUntilTheFirstRecipesArrive()
    {
        QQuickItem *pot = Named(QStringLiteral("potAnimation"));
        QQuickItem *empty = Named(QStringLiteral("emptyState"));

        m_screen->Activate();

        // Both states are checked straight after Activate, while the feed is still on its way.
        QVERIFY(pot->isVisible());
        QVERIFY(!empty->isVisible());
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QTRY_VERIFY(!pot->isVisible());
        QVERIFY(!empty->isVisible());
    }

    void anEmptyFeedSaysSo()
    {
        // An empty feed is a good answer, so the empty state shows without a failure being
        // counted.
        m_server->Route("GET", feedPath, StandInResponse::Json(R"({"feed": []})"));

        m_screen->Activate();

        QTRY_VERIFY(Named(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(!Named(QStringLiteral("potAnimation"))->isVisible());
        QCOMPARE(m_failures, 0);
    }

    // The kept page may come back to a window of another width: only then are the tiles sized again.
    void aReturnToThePageSizesTheTilesAgain_data()
    {
        QTest::addColumn<Mvvm::Frame::NavigationMode>("mode");
        QTest::addColumn<int>("itemSize");
        // The size drops from 400 to 300 before either navigation. Back takes up the new size; New
        // keeps the tiles at 400.
        QTest::newRow("back") << Mvvm::Frame::NavigationMode::Back << 300;
        QTest::newRow("forward") << Mvvm::Frame::NavigationMode::New << 400;
    }

    void aReturnToThePageSizesTheTilesAgain()
    {
        QFETCH(Mvvm::Frame::NavigationMode, mode);
        QFETCH(int, itemSize);
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        const qreal cellBefore = Grid()->property("itemSize").toReal();
        m_homePlatform->ItemSize = 300;

        // The page's signal is raised by hand, so the mode is the only thing that differs between
        // the rows.
        Q_EMIT Mvvm::FrameAttached::Of(m_page.get())->navigatedTo(mode);

        QCOMPARE(m_screen->RecipeListViewModel()->RecipeItemSize(), itemSize);
        QCOMPARE(m_screen->RecipeListViewModel()->Recipes().at(0)->ItemSize(), double(itemSize));
        // Both sides are booleans: the grid's own size must have changed for the row that expects
        // 300 and must be the same for the other.
        QCOMPARE(Grid()->property("itemSize").toReal() != cellBefore, itemSize == 300);
    }

    void theWelcomeMessageClosesForGood()
    {
        m_screen->Activate();
        QQuickItem *welcome = Named(QStringLiteral("welcomeMessage"));
        QTRY_VERIFY(welcome->isVisible());

        Click(Named(QStringLiteral("closeWelcomeMessage")));

        QVERIFY(!welcome->isVisible());
        QVERIFY(!m_screen->IsNewApp());
        // The platform was told as well, and it is what a later screen would ask.
        QVERIFY(!m_homePlatform->NewApp);
    }

    // The columns follow the page, not the recipes: the rows of the feed kept from the last
    // session are cut once, before the first is made, and the first frame with tiles shows only
    // the rows in view.
    void theGridIsCutIntoItsColumnsBeforeItsFirstRow()
    {
        QList<Recipe> stored(20);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            stored[i].ServerId = QStringLiteral("Stored-%1").arg(i);
            stored[i].Name = QStringLiteral("Stored dish %1").arg(i);
        }
        Await(m_repository->InsertAllAsync(stored));
        // The long delay keeps the server's answer out of the way, so the twenty tiles come from
        // the rows stored above.
        m_server->Route("GET", feedPath, StandInResponse::Json(FullPage()).WithDelay(20000));
        m_homePlatform->ItemSize = 200;
        // A page 1000 wide with tiles of 200 gives 1000 / 200 = 5 columns.
        m_window->resize(1000, 760);
        m_page->setWidth(1000);
        // The new size must have reached the screen before anything is recorded, or a late change
        // would be counted as another cut.
        QTRY_COMPARE(m_screen->RecipeListViewModel()->RecipeItemSize(), 200);
        QQuickItem *grid = Grid();
        auto *rows = grid->findChild<Views::Controls::TileRows *>();
        QVERIFY(rows);
        const auto list = grid->property("view").value<QQuickItem *>();
        QVERIFY(list);
        const auto tilesMade = [list] {
            QList<QQuickItem *> tiles;
            CollectTiles(list, tiles);
            return tiles.size();
        };
        QList<int> tilesAtEachCut;
        // Notes how many tiles exist whenever the columns change. Anything above 0 means tiles
        // were made for one layout and then laid out again.
        connect(rows, &Views::Controls::TileRows::ColumnsChanged, this, [&] { tilesAtEachCut.append(tilesMade()); });
        int tilesInFirstFrame = -1;
        connect(m_window.get(), &QQuickWindow::frameSwapped, this, [&] {
            // Only the first frame with tiles is kept; frames of the still empty grid leave the
            // value at -1.
            if (tilesInFirstFrame < 0 && tilesMade() > 0)
                tilesInFirstFrame = tilesMade();
        });

        m_screen->Activate();

        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QTRY_VERIFY(tilesInFirstFrame > 0);
        QCOMPARE(rows->Columns(), 5);
        for (const int tiles : std::as_const(tilesAtEachCut))
            QCOMPARE(tiles, 0);
        const qreal cell = grid->property("cellHeight").toReal();
        // A row partly in view counts as a whole one. With a list 700 high and cells of 300, 2.33
        // becomes 3 rows, which allows 15 tiles.
        const int rowsInView = int(std::ceil(list->height() / cell));
        QVERIFY2(tilesInFirstFrame <= rowsInView * 5, qPrintable(QString::number(tilesInFirstFrame)));
        QCOMPARE(m_failures, 0);
    }

private:
    static void ClickOrSpace()
    {
        QTest::addColumn<bool>("bySpace");
        QTest::newRow("click") << false;
        QTest::newRow("Space on the tile") << true;
    }

    // A click on the button, or Space on the grid with the button's tile current.
    void PressZof(QQuickItem *button, bool bySpace)
    {
        // Space acts on the grid's current tile and not on the button passed in, so the keyboard
        // way works only for the first tile's button. The index check below holds callers to that.
        if (!bySpace) {
            Click(button);
            return;
        }
        QQuickItem *grid = Grid();
        grid->forceActiveFocus(Qt::TabFocusReason);
        // The arrow chooses the tile the grid holds.
        QTest::keyClick(m_window.get(), Qt::Key_Right);
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        QTest::keyClick(m_window.get(), Qt::Key_Space);
    }

    // The keyboard's rings shown in `item` and under it.
    static QList<QQuickItem *> ShownRings(QQuickItem *item)
    {
        QList<QQuickItem *> rings;
        // isVisible is also false when a parent is hidden, so a ring inside a hidden part is not
        // counted.
        if (item->objectName() == QLatin1String("focusRing") && item->isVisible())
            rings.append(item);
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            rings.append(ShownRings(child));
        return rings;
    }

    // Tiles are the delegates that carry a drag content.
    static void CollectTiles(QQuickItem *item, QList<QQuickItem *> &tiles)
    {
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children) {
            // The search stops at a tile and does not look inside it, so nothing within a tile is
            // counted as another one. The item passed in is not tested itself.
            if (child->metaObject()->indexOfProperty("dragContent") >= 0)
                tiles.append(child);
            else
                CollectTiles(child, tiles);
        }
    }

    void SignIn()
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = QStringLiteral("cook42");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("tok-1");
        // Waiting here means the user is signed in when the method returns, so the caller's next
        // step can rely on it.
        Await(m_auth->ReplaceSignedInUserAsync(user));
    }

    QQuickItem *Named(const QString &name) const
    {
        auto *item = m_page->findChild<QQuickItem *>(name);
        // A missing name aborts the whole run, which is why callers use the result without a null
        // check.
        if (!item)
            qFatal("The home page has no %s", qPrintable(name));
        return item;
    }

    QQuickItem *Grid() const { return Named(QStringLiteral("recipeGrid")); }

    // Delegates are children of the grid's content item, not QObject children of the page.
    QQuickItem *ZofButtonOfFirstTile() const
    {
        // The grid makes its delegates when it is polished.
        if (!QQuickTest::qWaitForPolish(m_window.get()))
            return nullptr;
        QQuickItem *tile = TileAt(0);
        // The result is null while the grid is not polished or has no first tile, so callers check
        // it or retry.
        return tile ? tile->findChild<QQuickItem *>(QStringLiteral("zoffButton")) : nullptr;
    }

    QQuickItem *TileAt(int index) const
    {
        QQuickItem *tile = nullptr;
        // Gives null for an index that has no tile at the moment, such as a row scrolled far out
        // of view.
        QMetaObject::invokeMethod(Grid(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, index));
        return tile;
    }

    void Click(QQuickItem *item)
    {
        // A failed check marks the test as failed but returns only from this method; the caller
        // goes on.
        QVERIFY(item);
        // Layouts place their children when they are polished.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        // The centre is mapped to window coordinates: an item of 40 by 20 at (100, 50) is clicked
        // at (120, 60).
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
    }

    int Requests(const QByteArray &path) const
    {
        int count = 0;
        // The path is compared without its query, so feed requests with different starts would
        // count alike; FeedStarts tells those apart.
        for (const auto &request : m_server->Requests())
            count += request.Path() == path ? 1 : 0;
        return count;
    }

    QStringList FeedStarts() const
    {
        QStringList starts;
        for (const auto &request : m_server->Requests()) {
            // The starts are listed in the order the requests were recorded: "0" is a first load
            // or a refresh, "20" the page after twenty recipes.
            if (request.Path() == feedPath)
                starts.append(QUrlQuery(QString::fromUtf8(request.RawQuery())).queryItemValue(QStringLiteral("start")));
        }
        return starts;
    }

    std::shared_ptr<HomePlatform> m_homePlatform;
    // Members are destroyed in reverse order, so even without cleanup the page would go before its
    // window, and both before the screen.
    std::unique_ptr<HomeViewModel> m_screen;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;
};

// The page needs a window, so this main creates an application with a GUI.
QTEST_MAIN(HomePageTest)
#include "HomePageTest.moc"
