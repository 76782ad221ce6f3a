/*
 * Plays one session of the whole application, from the first launch to the sign-out, with mouse
 * and key events against a local process that answers its requests. The steps are private slots,
 * which Qt Test runs in the order of their declaration, and they share one App: the diet chosen in
 * one narrows the search in a later one, and the recipe opened there is saved and looked up
 * afterwards. After a failed step init skips the rest. Each step finds items by object name or
 * text, polls until they are ready, acts, and then checks both the screen and the requests that
 * arrived.
 */
#include "App/App.h"
#include "App/GuardedApplication.h"
#include "NextFrame.h"
#include "RecipeDetailTesting.h"
#include "StandInProcess.h"

#include "Mvvm/ActivatedEventArgs.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/DialogManager.h"
#include "Views/NavigationRootPage.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <algorithm>

#include <memory>

using namespace Orzola;
using namespace Orzola::Tests::RecipeDetail;

namespace {

constexpr int slow = 20000;

// Walks the tree depth first, a parent before its children and siblings in order, which Showing
// relies on. A hidden item ends its branch, and the text must match as a whole. The item must not
// be null.
void CollectShowing(QQuickItem *item, const QString &text, QList<QQuickItem *> &found)
{
    if (!item->isVisible())
        return;
    if (item->property("text").toString() == text)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        CollectShowing(child, text, found);
}

/// Whether a visible item under item shows a text that contains part.
bool ShowsTextWith(QQuickItem *item, const QString &part)
{
    // Accepts null, so a layer or page that is not there yet simply keeps a polling caller
    // waiting.
    if (!item || !item->isVisible())
        return false;
    if (item->property("text").toString().contains(part))
        return true;
    // childItems() returns a new list at each call, so both iterators have to come from one kept
    // copy.
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&part](QQuickItem *child) { return ShowsTextWith(child, part); });
}

/// The visible item that shows `text`, the last found first: the topmost in a stack of pages.
QQuickItem *Showing(QQuickItem *root, const QString &text)
{
    // A null root gives null, which Click then reports as a failure. When a button and the label
    // inside it carry the same text, the label is found last and returned; its centre still lies
    // on the button.
    QList<QQuickItem *> found;
    if (root)
        CollectShowing(root, text, found);
    return found.isEmpty() ? nullptr : found.last();
}

} // namespace

// One cook's first evening with the application, as a person goes through it, against the
// stand-in program; each step leaves its picture under the build folder.
class EndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QDir().mkpath(QStringLiteral(ORZOLA_E2E_DIR));
        QVERIFY(m_standIn.Start(QStringLiteral(ORZOLA_STANDIN_EXECUTABLE)));
    }

    void start()
    {
        m_app = std::make_unique<App>();
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        // Activate returns before the first page is there. Window and frame are used unchecked
        // from here on, by this step and all later ones.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->RootFrame() && m_app->RootFrame()->Content(), 30000);
        m_app->Window()->resize(1280, 800);
        // The temporary home holds no settings from an earlier run, so the launch leads to the
        // tour.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->RootFrame()->SourcePageType(), QStringLiteral("Orzola.Views.TourPage"), slow);
        QTRY_VERIFY(Showing(Window(), QStringLiteral("Welcome to Orzola")));
        QVERIFY(Showing(Window(), QStringLiteral("Take the tour")));
        Shoot(QStringLiteral("01-start"));
    }

    // Goes from the welcome slide to the last: the first click moves the index to 1, and the three
    // slides of the loop take it to 2, 3 and 4.
    void tour()
    {
        QQuickItem *flipView = Find(Window(), QStringLiteral("flipView"));
        QVERIFY(flipView);
        Click(Showing(Window(), QStringLiteral("Take the tour")));
        QTRY_COMPARE(flipView->property("currentIndex").toInt(), 1);
        for (const char *slide : {"tourItemBrowse", "tourItemDiscover", "tourItemZof"}) {
            // The index changes before the slide has finished moving; a click aimed at the button
            // on its way would miss it.
            WaitUntilStill(flipView);
            const int index = flipView->property("currentIndex").toInt();
            // Looked up inside the slide, as each of these three has its own Next and the window
            // as a whole would offer several.
            Click(Showing(Find(flipView, QString::fromLatin1(slide)), QStringLiteral("Next")));
            QTRY_COMPARE(flipView->property("currentIndex").toInt(), index + 1);
        }
        QTRY_COMPARE(flipView->property("currentIndex").toInt(), 4);
        WaitUntilStill(flipView);
        QVERIFY(Showing(Find(flipView, QStringLiteral("tourItemSecondLogin")), QStringLiteral("Ready to cook?")));
        Shoot(QStringLiteral("02-tour"));
    }

    void signInWithEmail()
    {
        // Requests taken here no longer count for Received, so the checks at the end of the step
        // see only what the sign-in sends.
        m_standIn.TakeNewRequests();
        Click(Showing(Find(Window(), QStringLiteral("tourItemSecondLogin")), QStringLiteral("Sign in with e-mail")));
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
        QQuickItem *layer = DialogLayer();
        QQuickItem *email = nullptr;
        // The form is built a little after the dialog opens, so the lookup is repeated inside the
        // condition until it yields an item.
        QTRY_VERIFY((email = Find(layer, QStringLiteral("Email"))) && email->isVisible());
        // The list is tested first, because constFirst() must not be called on an empty one. The
        // fields move with the slide, so the click has to wait for its end.
        QTRY_VERIFY(!layer->childItems().isEmpty() && !layer->childItems().constFirst()->property("sliding").toBool());
        Click(email);
        QTRY_VERIFY(email->hasActiveFocus());
        Type(QStringLiteral("demo@example.org"));
        // Return in the address field moves on to the password instead of sending the form.
        QTest::keyClick(m_app->Window(), Qt::Key_Return);
        QQuickItem *password = Find(layer, QStringLiteral("Password"));
        QTRY_VERIFY(password->hasActiveFocus());
        Type(QStringLiteral("orzola"));
        // Had the focus not really moved, the password's letters would have ended up behind the
        // address.
        QCOMPARE(email->property("text").toString(), QStringLiteral("demo@example.org"));
        Shoot(QStringLiteral("03-sign-in"));
        Click(Find(layer, QStringLiteral("SignIn")));
        // Nobody can answer this session's keyring (it has no prompt to show): the sign-in is
        // kept for the session only, and the cook is told so at once.
        QTRY_VERIFY_WITH_TIMEOUT(ShowsTextWith(DialogLayer(), QStringLiteral("will not be kept after Orzola closes")),
                                 slow);
        // Closes the notice. The form has to leave by itself, since one close is enough to bring
        // the count to 0.
        QVERIFY(ViewModels::DialogManager::TryCloseDialog());
        QTRY_COMPARE_WITH_TIMEOUT(ViewModels::DialogManager::OpenDialogCount(), 0, slow);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->RootFrame()->SourcePageType(),
                                  QStringLiteral("Orzola.Views.NavigationRootPage"), slow);
        // The sign-in and the account behind it.
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/auth")));
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/user")));
        // Not taken: the shell may ask for the home feed before the account's answer comes,
        // and the next step looks for that request among these.
    }

    void homeFeed()
    {
        // The shell's frame is null until NavigationRootPage has built it, hence the test before
        // its page type is read.
        QTRY_VERIFY_WITH_TIMEOUT(NavigationRootPage::RootFrame() && NavigationRootPage::RootFrame()->SourcePageType() ==
                                                                        QLatin1String("Orzola.Views.HomePage"),
                                 slow);
        QQuickItem *home = NavigationRootPage::RootFrame()->Content();
        QQuickItem *grid = Find(home, QStringLiteral("recipeGrid"));
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() > 0, slow);
        // False as long as there are no pictures at all, so this also waits for the tiles to be
        // created.
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(home), slow);
        QQuickItem *welcome = Find(home, QStringLiteral("welcomeMessage"));
        QVERIFY(welcome && welcome->isVisible());
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/homefeed")));
        // The tiles' pictures came from the stand-in too.
        QTRY_VERIFY(m_standIn.ReceivedLike(QStringLiteral("GET /images/")));
        // Both the feed and the picture requests have been checked; the later steps start from an
        // empty list of new requests.
        m_standIn.TakeNewRequests();
        // The bar over the feed slides in once the feed is there; the picture shows it in place.
        QQuickItem *refreshBar = Find(home, QStringLiteral("refreshBar"));
        QVERIFY(refreshBar);
        QTRY_VERIFY_WITH_TIMEOUT(refreshBar->isVisible() && refreshBar->property("offset").toReal() == 0 &&
                                     !refreshBar->property("sliding").toBool(),
                                 slow);
        // Only the opening words are compared.
        QVERIFY(refreshBar->property("text").toString().startsWith(QLatin1String("Last personalized")));
        Shoot(QStringLiteral("04-home"));
    }

    // Home, a recipe, home again and a refresh: the image host lets pictures be kept for a day,
    // so after the home's first showing no picture is fetched again, and the refresh keeps
    // showing the pictures it had. (A tile whose recipe changes while its picture is on the way
    // gives that request up, so the first showing may ask twice for an address.)
    void picturesAreFetchedOnce()
    {
        // Requests() keeps the full log, and TakeNewRequests does not shorten it. Anything fetched
        // after this point therefore makes the later list longer than atHome.
        const auto pictureRequests = [this] { return m_standIn.Requests().filter(QStringLiteral("GET /images/")); };
        const QStringList atHome = pictureRequests();
        QVERIFY(!atHome.isEmpty());
        Mvvm::Frame *shell = NavigationRootPage::RootFrame();
        QQuickItem *home = shell->Content();
        Click(ItemAtIndex(Find(home, QStringLiteral("recipeGrid")), 0));
        // The page type changes as soon as the navigation starts; the stack stays busy until the
        // transition has ended, and a click before that could go astray.
        QTRY_VERIFY_WITH_TIMEOUT(shell->SourcePageType() == QLatin1String("Orzola.Views.RecipeDetailPage") &&
                                     !shell->StackView()->property("busy").toBool(),
                                 slow);
        QQuickItem *picture = Find(shell->Content(), QStringLiteral("RecipeImage"));
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), 1, slow);
        QVERIFY(shell->GoBack());
        QTRY_VERIFY_WITH_TIMEOUT(shell->SourcePageType() == QLatin1String("Orzola.Views.HomePage") &&
                                     !shell->StackView()->property("busy").toBool(),
                                 slow);
        // Asked for again, since the page in the frame need not be the item it was before the
        // visit to the recipe.
        home = shell->Content();
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(home), slow);

        // From here on a Received home feed can only be the one the refresh asks for.
        m_standIn.TakeNewRequests();
        Click(Find(home, QStringLiteral("refreshTapArea")));
        // Frame by frame until the new feed's pictures are in: no tile falls back to its
        // placeholder, and no frame shows the grid without its tiles.
        int placeholdersShown = 0;
        // Counts the frames in which no picture item was visible.
        int framesWithoutTiles = 0;
        QDeadlineTimer deadline(slow);
        // Ends when the new feed has been asked for and its pictures are in. The pictures alone
        // would not do, as the old ones are loaded from the start. If the deadline ends the loop
        // instead, the checks below tell which half was lacking.
        while (!deadline.hasExpired() &&
               !(m_standIn.Received(QStringLiteral("GET /mapi/v6/homefeed")) && PicturesLoaded(home))) {
            Tests::AwaitNextFrame(m_app->Window(), 1000);
            // Keeps the worst frame, so a placeholder that flashes up only once is not lost.
            placeholdersShown = std::max(placeholdersShown, ShownPlaceholders(home));
            QList<const QQuickItem *> pictures;
            CollectPictures(home, pictures);
            // The comparison adds 0 or 1. none_of is also true for an empty list, so a frame in
            // which the tiles are gone altogether counts as well as one in which they are hidden.
            framesWithoutTiles += std::none_of(pictures.cbegin(), pictures.cend(),
                                               [](const QQuickItem *picture) { return picture->isVisible(); });
        }
        QVERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/homefeed")));
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(home), slow);
        QCOMPARE(placeholdersShown, 0);
        QCOMPARE(framesWithoutTiles, 0);

        const QStringList all = pictureRequests();
        // Puts requests and different addresses side by side: 13 requests for 12 addresses would
        // mean that one picture was asked for twice during the first showing.
        qInfo().noquote() << "pictures asked for:" << atHome.size() << "at the home's first showing, of"
                          << QSet<QString>(atHome.cbegin(), atHome.cend()).size() << "addresses; then"
                          << all.size() - atHome.size() << "for a recipe, the home again and a refresh";
        // Equal only when not one request was added, so a single repeat shows up in the failure
        // with its address.
        QCOMPARE(all, atHome);
        m_standIn.TakeNewRequests();
    }

    // The cook's kitchen: metric quantities and a paleo diet, on the account pages.
    void preferences()
    {
        // The account pages open in the window's own frame and cover the shell, which keeps its
        // page.
        Mvvm::Frame *frame = m_app->RootFrame();
        QVERIFY(ShowInWindow(QStringLiteral("Orzola.Views.MyAccountPage")));
        QQuickItem *account = frame->Content();
        QTRY_VERIFY(
            Find(account, QStringLiteral("userName"))->property("text").toString().contains(QLatin1String("Robin")));
        Click(Find(account, QStringLiteral("metric")));
        // Read from the settings and not from the button, so the choice has really been stored.
        // sixServingsInMetric depends on it for its millilitres.
        QTRY_COMPARE(AppSettings::MeasureUnit(), MeasureUnits::Metric);
        m_standIn.TakeNewRequests();
        QVERIFY(ShowInWindow(QStringLiteral("Orzola.Views.DietaryPreferencesPage")));
        QQuickItem *diets = frame->Content();
        QQuickItem *paleo = nullptr;
        // The chips appear when the list of diets has arrived; until then the lookup gives null
        // and is tried again.
        QTRY_VERIFY_WITH_TIMEOUT((paleo = Chip(diets, QStringLiteral("Paleo"))), slow);
        QVERIFY(!paleo->property("selected").toBool());
        Click(paleo);
        QTRY_VERIFY(paleo->property("selected").toBool());
        // ReceivedLike needs only a part of the request, so the method and the rest of the address
        // stay open.
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.ReceivedLike(QStringLiteral("/api/taste")), slow);
        Shoot(QStringLiteral("05-preferences"));
        // Two account pages were opened, so this steps back more than once. A GoBack that fails
        // ends the step, so the loop cannot run on for ever.
        while (frame->SourcePageType() != QLatin1String("Orzola.Views.NavigationRootPage"))
            QVERIFY(frame->GoBack());
        QTRY_VERIFY(!frame->StackView()->property("busy").toBool());
    }

    void searchWithADietFilter()
    {
        Click(ItemAtIndex(Find(Window(), QStringLiteral("navMenuList")), NavigationRootPage::SearchIndex));
        Mvvm::Frame *shell = NavigationRootPage::RootFrame();
        QTRY_VERIFY_WITH_TIMEOUT(shell->SourcePageType() == QLatin1String("Orzola.Views.SearchPage") &&
                                     !shell->StackView()->property("busy").toBool(),
                                 slow);
        QQuickItem *page = shell->Content();
        QQuickItem *box = Find(page, QStringLiteral("controlsSearchBox"));
        QVERIFY(box);
        m_standIn.TakeNewRequests();
        Click(box);
        Type(QStringLiteral("chicken"));
        QTest::keyClick(m_app->Window(), Qt::Key_Return);
        QQuickItem *results = Find(page, QStringLiteral("RecipeList"));
        QQuickItem *count = Find(page, QStringLiteral("resultCountTxt"));
        QVERIFY(results && count);
        // The list may already have entries while the search is still running; the hidden
        // animation tells that it has finished.
        QTRY_VERIFY_WITH_TIMEOUT(
            results->property("count").toInt() > 0 && !Find(page, QStringLiteral("potAnimation"))->isVisible(), slow);
        // The cook's own diet narrows a search from the start.
        QTRY_COMPARE_WITH_TIMEOUT(count->property("text").toString(), QStringLiteral("2"), slow);
        // The grid takes in the narrowed page after the count has changed.
        QTRY_COMPARE_WITH_TIMEOUT(results->property("count").toInt(), 2, slow);
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/recipes.mobile")));
        m_standIn.TakeNewRequests();

        Click(Find(Find(page, QStringLiteral("pageHeader")), QStringLiteral("filterPnl")));
        QQuickItem *filterArea = Find(page, QStringLiteral("filterArea"));
        // The area slides in from the right: it is in place when its right edge meets that of its
        // parent.
        QTRY_VERIFY(filterArea->isVisible() &&
                    filterArea->x() + filterArea->width() == filterArea->parentItem()->width());
        Click(Find(page, QStringLiteral("dietPrefBtn")));
        // The option side of the filter area has slid in.
        QTRY_COMPARE(Find(filterArea, QStringLiteral("filterPnl"))->property("contentX").toReal(), 240.0);
        QQuickItem *useDiets = Find(page, QStringLiteral("useDietPrefSwitch"));
        QTRY_VERIFY(useDiets->property("checked").toBool());
        // The panel names the diet it applies.
        QTRY_VERIFY(Showing(page, QStringLiteral("paleo")));
        // Off, every chicken recipe; on again, the paleo ones.
        Click(useDiets);
        QTRY_VERIFY(!useDiets->property("checked").toBool());
        // toInt() gives 0 for a text that is not a number, so an empty or interim label just
        // prolongs the wait.
        QTRY_VERIFY_WITH_TIMEOUT(count->property("text").toString().toInt() > 2, slow);
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/recipes.mobile")));
        m_standIn.TakeNewRequests();
        Click(useDiets);
        QTRY_VERIFY(useDiets->property("checked").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(count->property("text").toString(), QStringLiteral("2"), slow);
        QTRY_COMPARE_WITH_TIMEOUT(results->property("count").toInt(), 2, slow);
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/recipes.mobile")));
        m_standIn.TakeNewRequests();
        Shoot(QStringLiteral("06-search-filters"));
        // The panel has to be gone before the picture is taken and before the next step taps a
        // tile.
        Click(Find(page, QStringLiteral("recipeShade")));
        QTRY_VERIFY(!filterArea->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(page), slow);
        // The two results behind the count of 2, which shows that the right ones remained and not
        // just the right number.
        for (const char *name : {"Lemon Garlic Chicken Thighs", "Chicken Tagine with Apricots"})
            QVERIFY2(Showing(results, QString::fromLatin1(name)), name);
        Shoot(QStringLiteral("07-search-results"));
    }

    void openARecipe()
    {
        QQuickItem *results = Find(NavigationRootPage::RootFrame()->Content(), QStringLiteral("RecipeList"));
        QQuickItem *tile = ItemAtIndex(results, 0);
        QVERIFY(tile);
        // Read from the tile's own data before the tap; findItInMyZofs looks for the same name
        // much later. Which recipe comes first is left open here.
        m_recipeName = tile->property("item").value<QObject *>()->property("Name").toString();
        QVERIFY(!m_recipeName.isEmpty());
        Click(tile);
        // Page() may still return the search page, so the wait is for the item that only the
        // recipe's page is expected to have.
        QTRY_VERIFY_WITH_TIMEOUT(Page() && Find(Page(), QStringLiteral("RecipeName")), slow);
        QTRY_VERIFY_WITH_TIMEOUT(!NavigationRootPage::RootFrame()->StackView()->property("busy").toBool(), slow);
        QQuickItem *page = Page();
        QTRY_COMPARE_WITH_TIMEOUT(Find(page, QStringLiteral("RecipeName"))->property("text").toString(), m_recipeName,
                                  slow);
        QQuickItem *tabs = Find(page, QStringLiteral("TabControl"));
        QTRY_COMPARE_WITH_TIMEOUT(tabs->property("itemsCount").toInt(), 3, slow);
        QQuickItem *picture = Find(page, QStringLiteral("RecipeImage"));
        // Anything but loading will do, so a picture that could not be fetched does not stop the
        // evening.
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() != 2, slow);
        Shoot(QStringLiteral("08-recipe"));
    }

    void sixServingsInMetric()
    {
        QQuickItem *page = Page();
        // The ingredient lines are read from the page, and they are there only once this section
        // has been opened and filled.
        QVERIFY(TapHeader(page, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!Lines(page).isEmpty(), slow);
        QQuickItem *servings = Find(page, QStringLiteral("servingsButton"));
        QVERIFY(servings);
        WaitUntilSettled(servings);
        // Taken before the dialog opens, because the page itself changes with the choice.
        const QStringList before = Lines(page);
        QCOMPARE(servings->property("text").toString(), QStringLiteral("4 SERVINGS"));
        Click(servings);
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
        QTRY_VERIFY(Find(DialogLayer(), QStringLiteral("NumberOfServingsList")));
        QTRY_VERIFY(!DialogLayer()->childItems().constFirst()->property("sliding").toBool());
        QQuickItem *six = ServingsRow(DialogLayer(), 6);
        QVERIFY(six);
        // The row can still be moving after the dialog has come to rest, and a tap would then
        // choose another number.
        WaitUntilSettled(six);
        Click(six);
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        QTRY_COMPARE(servings->property("text").toString(), QStringLiteral("6 SERVINGS"));
        // Read once, right after the button's new text, so the amounts have to change together
        // with it. Everything grows by 6 / 4 = 1.5: 8 thighs become 12, 30 ml become 45. The
        // lemon's half is written as a fraction, the teaspoon's as a decimal, with its unit now in
        // the plural.
        const QStringList lines = Lines(page);
        // The first result's four servings, half as much again, in grams and millilitres.
        QCOMPARE(before, (QStringList{QStringLiteral("8 bone-in chicken thighs"), QStringLiteral("1 lemon"),
                                      QStringLiteral("6 cloves garlic"), QStringLiteral("30 ml olive oil"),
                                      QStringLiteral("1 teaspoon dried oregano")}));
        QCOMPARE(lines, (QStringList{QStringLiteral("12 bone-in chicken thighs"), QStringLiteral("1 1/2 lemon"),
                                     QStringLiteral("9 cloves garlic"), QStringLiteral("45 ml olive oil"),
                                     QStringLiteral("1.5 teaspoons dried oregano")}));
        Shoot(QStringLiteral("09-six-servings"));
    }

    void zofIntoACollection()
    {
        QQuickItem *page = Page();
        QQuickItem *zof = Find(page, QStringLiteral("zoffButton"));
        // The recipe must not be saved yet, or the later check of the button would prove nothing.
        QVERIFY(zof && !zof->property("checked").toBool());
        m_standIn.TakeNewRequests();
        Click(Find(page, QStringLiteral("categorizeButton")));
        QQuickItem *panel = Find(page, QStringLiteral("categoryPanel"));
        QTRY_VERIFY(panel->isVisible());
        QQuickItem *guests = nullptr;
        // The panel opens before its collections have arrived, so the entry is looked up again at
        // each try.
        QTRY_VERIFY_WITH_TIMEOUT((guests = Showing(panel, QStringLiteral("For Guests"))), slow);
        WaitUntilSettled(guests);
        Click(guests);
        // Saved, and into the collection, on the service.
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.Received(QStringLiteral("POST /mapi/v6/collections/for-guests/recipe")),
                                 slow);
        // The page's Zof button shows the recipe saved.
        QTRY_VERIFY_WITH_TIMEOUT(zof->property("checked").toBool(), slow);
        // Choosing a collection leads to two requests, one for the collection and one that saves
        // the recipe itself.
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("POST /mapi/v6/collections/demo/zof")));
        m_standIn.TakeNewRequests();
        Shoot(QStringLiteral("10-zof"));
    }

    void findItInMyZofs()
    {
        Mvvm::Frame *frame = m_app->RootFrame();
        // The recipe may lie over the shell in the window's own frame, and the menu can be reached
        // only when it is gone. If the shell is already on top, the loop does nothing.
        while (frame->SourcePageType() != QLatin1String("Orzola.Views.NavigationRootPage"))
            QVERIFY(frame->GoBack());
        Click(ItemAtIndex(Find(Window(), QStringLiteral("navMenuList")), NavigationRootPage::MyZofsIndex));
        Mvvm::Frame *shell = NavigationRootPage::RootFrame();
        QTRY_VERIFY_WITH_TIMEOUT(shell->SourcePageType() == QLatin1String("Orzola.Views.MyZofsCategoryPage") &&
                                     !shell->StackView()->property("busy").toBool(),
                                 slow);
        QQuickItem *collections = shell->Content();
        QQuickItem *guests = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((guests = Showing(collections, QStringLiteral("For Guests"))), slow);
        // Name and number are separate items of a tile, so the search climbs from the name until
        // one of the items around it also contains the number. The page itself is left out.
        bool counted = false;
        for (QQuickItem *tile = guests; tile && tile != collections && !counted; tile = tile->parentItem())
            counted = Showing(tile, QStringLiteral("1 recipe"));
        QVERIFY(counted);
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(collections), slow);
        Shoot(QStringLiteral("11-my-zofs"));
        Click(guests);
        QTRY_VERIFY_WITH_TIMEOUT(shell->SourcePageType() == QLatin1String("Orzola.Views.MyZofsPage") &&
                                     !shell->StackView()->property("busy").toBool(),
                                 slow);
        // The name noted in openARecipe, now found on the service's side of the application:
        // saving and listing agree.
        QTRY_VERIFY_WITH_TIMEOUT(Showing(shell->Content(), m_recipeName), slow);
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(shell->Content()), slow);
        Shoot(QStringLiteral("12-collection"));
    }

    void signOut()
    {
        Mvvm::Frame *frame = m_app->RootFrame();
        QVERIFY(ShowInWindow(QStringLiteral("Orzola.Views.MyAccountPage")));
        QQuickItem *account = frame->Content();
        Click(Find(account, QStringLiteral("signOut")));
        QQuickItem *signIn = Find(account, QStringLiteral("signInSection"));
        QTRY_VERIFY_WITH_TIMEOUT(signIn->isVisible(), slow);
        // isVisible() includes the parents, so it does not matter whether the button or the
        // section around it was hidden.
        QVERIFY(!Find(account, QStringLiteral("signOut"))->isVisible());
        // waitFor runs an event loop until the task has finished; no user comes back, so the
        // sign-out reached the service behind the page and not only the page.
        QVERIFY(!QCoro::waitFor(Mvvm::IoC::Get<IAuthenticationService>()->GetCurrentUserAsync()));
        Shoot(QStringLiteral("13-signed-out"));
        qInfo().noquote() << QStringLiteral("the stand-in answered:\n") + m_standIn.Requests().join(u'\n');
    }

    // Each step goes on from where the one before left the application.
    void init()
    {
        // QSKIP in init keeps the step's body from running, so the report names the one step that
        // failed and not all those that build on it.
        if (m_stepFailed)
            QSKIP("an earlier step failed");
    }

    // Once set it stays set: a skipped step does not count as failed and would otherwise let the
    // one after it run.
    void cleanup() { m_stepFailed = m_stepFailed || QTest::currentTestFailed(); }

    // The application goes first, while the process it talks to is still there.
    void cleanupTestCase()
    {
        m_app.reset();
        m_standIn.Stop();
    }

private:
    // The root of the visual tree, for searching. Mouse and key events go to m_app->Window(), the
    // window itself.
    QQuickItem *Window() const { return m_app->Window()->contentItem(); }
    // A page of the account area in the window's own frame, once it has slid in: the menu's
    // entries lead there through the settings page.
    bool ShowInWindow(const QString &pageType)
    {
        // False without waiting when the navigation is refused. It waits with qWaitFor because the
        // QTRY macros end in a plain return, which a function with a result cannot use.
        Mvvm::Frame *frame = m_app->RootFrame();
        return frame->Navigate(pageType) &&
               QTest::qWaitFor([frame] { return !frame->StackView()->property("busy").toBool(); }, 10000);
    }

    // The page on top: the window's own frame's, or the shell's when the window shows the shell.
    QQuickItem *Page() const
    {
        if (m_app->RootFrame()->SourcePageType() != QLatin1String("Orzola.Views.NavigationRootPage"))
            return m_app->RootFrame()->Content();
        // Null before the shell exists.
        return NavigationRootPage::RootFrame() ? NavigationRootPage::RootFrame()->Content() : nullptr;
    }

    // A chip of a preference list by its text; delegates are found through the visual tree.
    static QQuickItem *Chip(QQuickItem *item, const QString &text)
    {
        // Only an item that has a "selected" property counts, so the label inside the chip with
        // the same text is passed over. Unlike Showing, this takes the first match and does not
        // ask whether it is visible.
        if (item->property("selected").isValid() && item->property("text").toString() == text)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = Chip(child, text))
                return found;
        }
        return nullptr;
    }

    // Its children are the overlays, oldest first, so the callers' constFirst() is the one dialog
    // that is open.
    QQuickItem *DialogLayer() const { return m_app->Window()->property("dialogLayer").value<QQuickItem *>(); }

    // A press and release at the middle of the item, where a person would tap it.
    void Click(QQuickItem *item)
    {
        // A failed check leaves only this helper: the test is marked as failed, but the calling
        // step goes on to its next line.
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible() && item->isEnabled());
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // The pointer is brought there first, so items that react to hovering are in the state a
        // real tap would find.
        QTest::mouseMove(m_app->Window(), centre);
        QTest::mouseClick(m_app->Window(), Qt::LeftButton, {}, centre);
    }

    // Key by key into whatever has the keyboard.
    void Type(const QString &text)
    {
        // Only for Latin-1 text: any other character would turn into a zero.
        for (const QChar c : text)
            QTest::keyClick(m_app->Window(), c.toLatin1());
    }

    static void WaitUntilStill(QQuickItem *flickable)
    {
        // At rest the view stands a whole number of widths along: slide 2 in a 1280 wide view lies
        // at 2560. Both sides get 1 added because qFuzzyCompare does not work against 0, the
        // position of the first slide.
        QTRY_VERIFY(!flickable->property("moving").toBool() &&
                    qFuzzyCompare(flickable->property("contentX").toReal() + 1,
                                  flickable->property("currentIndex").toInt() * flickable->width() + 1));
    }

    // Looks at the item's descendants, not at the item itself, and takes hidden ones too; who
    // needs only visible pictures has to filter the list.
    static void CollectPictures(const QQuickItem *item, QList<const QQuickItem *> &pictures)
    {
        for (const QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String("recipeImage") ||
                child->objectName() == QLatin1String("collectionImage"))
                pictures.append(child);
            CollectPictures(child, pictures);
        }
    }

    static bool PicturesLoaded(const QQuickItem *root)
    {
        // False for an empty list, where all_of alone would be true, so a page that has no tiles
        // yet does not pass as loaded.
        QList<const QQuickItem *> pictures;
        CollectPictures(root, pictures);
        return !pictures.isEmpty() && std::all_of(pictures.cbegin(), pictures.cend(), [](const QQuickItem *image) {
            const int status = image->property("status").toInt();
            // In the numbering of QML's Image.status, 1 is ready and 3 failed. Both are final, and
            // so is 0 when there is no source to load. A 0 with a source set means that loading
            // has yet to begin.
            return status == 1 || status == 3 || (status == 0 && image->property("source").toUrl().isEmpty());
        });
    }

    // Tiles in view that show their placeholder in place of a picture.
    static int ShownPlaceholders(const QQuickItem *item)
    {
        // A hidden item is skipped with everything beneath it. Visibility is all that counts here;
        // a tile scrolled out of the window is still included.
        int shown = 0;
        for (const QQuickItem *child : item->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == QLatin1String("pictureFallback") && child->property("showsPlaceholder").toBool())
                ++shown;
            shown += ShownPlaceholders(child);
        }
        return shown;
    }

    // Until the item stops moving: slides and panels animate it into place.
    void WaitUntilSettled(QQuickItem *item)
    {
        QVERIFY(item);
        QQuickWindow *window = m_app->Window();
        // A place no item can have, so the first frame is never taken for standing still.
        QPointF last(-1e9, -1e9);
        // Frames in a row without movement. Positions 40, 10, 0, 0, 0, 0 give 0, 0, 0, 1, 2, 3, so
        // the wait ends three frames after the arrival.
        int still = 0;
        QDeadlineTimer deadline(10000);
        while (still < 3 && !deadline.hasExpired()) {
            Tests::AwaitNextFrame(window, 1000);
            const QPointF now = item->mapToScene(QPointF(0, 0));
            // A panel's slide may not have begun yet: still, but outside the window.
            const bool inWindow = QRectF(QPointF(0, 0), window->size())
                                      .contains(item->mapToScene(QPointF(item->width(), item->height()) / 2));
            // One movement, or one frame with the centre outside the window, starts the count
            // again; a short pause between two animations is not enough to pass.
            still = now == last && inWindow ? still + 1 : 0;
            last = now;
        }
        QVERIFY2(still >= 3, qPrintable(item->objectName() + QStringLiteral(" keeps moving or stays outside")));
    }

    void Shoot(const QString &step)
    {
        QQuickWindow *window = m_app->Window();
        // Both frames can be in transition, the window's own and the shell's. The shell's is null
        // in the first steps.
        for (Mvvm::Frame *frame : {m_app->RootFrame(), NavigationRootPage::RootFrame()}) {
            if (frame)
                QTRY_VERIFY_WITH_TIMEOUT(!frame->StackView()->property("busy").toBool(), 10000);
        }
        // The last transition has ended, but its final state may not have been drawn yet; the next
        // frame shows it.
        QVERIFY(Tests::AwaitNextFrame(window, 10000));
        const QImage image = window->grabWindow();
        // Fails when the folder is missing, which initTestCase creates. A later run overwrites the
        // pictures of the one before.
        QVERIFY(image.save(QStringLiteral(ORZOLA_E2E_DIR "/%1.png").arg(step)));
    }

    // Members are built from top to bottom and destroyed the other way round, so home and
    // FakeSystemd are in place before any App exists and outlast it.
    Testing::TemporaryHome m_home;
    // The launch registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    Tests::StandInProcess m_standIn;
    // Null until start() creates it; cleanupTestCase takes it down again while the application
    // object still lives.
    std::unique_ptr<App> m_app;
    // Set by openARecipe, compared again in findItInMyZofs.
    QString m_recipeName;
    bool m_stepFailed = false;
};

// Written out instead of using QTEST_MAIN, because the web engine needs its preparation before the
// application object and that object is a GuardedApplication.
int main(int argc, char *argv[])
{
    // The recipe's directions are a web page; as root its sandbox cannot start.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    // Has to come before the application object is constructed; the flags above must be in the
    // environment by then as well.
    QtWebEngineQuick::initialize();
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    // Created after the application and so destroyed before it. Its members, the temporary home
    // among them, are built here and not in a step.
    EndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EndToEndTest.moc"
