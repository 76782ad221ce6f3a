#include "App/App.h"
#include "Mvvm/ActivatedEventArgs.h"
#include "Mvvm/Frame.h"
#include "RecipeDetailTesting.h"
#include "RunningApp.h"
#include "StandInProcess.h"
#include "ViewModels/DialogManager.h"
#include "Views/NavigationRootPage.h"
#include "support/TemporaryHome.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Orzola;
using namespace Orzola::Tests::RecipeDetail;
using ViewModels::DialogManager;

namespace {

const QString homePage = QStringLiteral("Orzola.Views.HomePage");
const QString searchPage = QStringLiteral("Orzola.Views.SearchPage");
const QString recipePage = QStringLiteral("Orzola.Views.RecipeDetailPage");
constexpr int slow = 20000;

// What a screen reader says of the item: its accessible name, else a control's text.
QString NameOf(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(nothing)");
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item)) {
        if (const QString name = accessible->text(QAccessible::Name); !name.isEmpty())
            return name;
    }
    const QString text = item->property("text").toString();
    return text.isEmpty() ? item->objectName() : text;
}

// A visible ring on the focused control, or on the current row of the focused list.
bool ShowsRing(QQuickItem *item)
{
    QList<QQuickItem *> rings;
    Collect(item, QStringLiteral("focusRing"), rings);
    return std::any_of(rings.cbegin(), rings.cend(), [](QQuickItem *ring) { return ring->isVisible(); });
}

} // namespace

// A whole session of a user without a mouse, in the running application against the stand-in
// program: every step is typed on the window, and each is checked by what the window shows.
class KeyboardSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_standIn.Start(QStringLiteral(ORZOLA_STANDIN_EXECUTABLE)));
        m_app = std::make_unique<App>();
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        QTRY_VERIFY_WITH_TIMEOUT(m_app->RootFrame() && m_app->RootFrame()->Content(), 30000);
        m_app->Window()->resize(1280, 800);
        // Past the tour, which a first start shows.
        if (m_app->RootFrame()->SourcePageType() != QLatin1String("Orzola.Views.NavigationRootPage"))
            QVERIFY(m_app->RootFrame()->Navigate(QStringLiteral("Orzola.Views.NavigationRootPage")));
        QTRY_VERIFY_WITH_TIMEOUT(Shell() && Shell()->SourcePageType() == homePage, 30000);
        QVERIFY(QTest::qWaitForWindowActive(m_app->Window()));
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_standIn.Stop();
    }

    // Signed out at home: Ctrl+F, a suggestion, a filter, a result, six servings, the sign-in
    // the Zof asks for, the Zof, a collection, back home, and a Zof from a tile there.
    void aSessionByKeysAlone()
    {
        // Each step goes on from where the one before left the window.
        for (void (KeyboardSessionTest::*step)() :
             {&KeyboardSessionTest::StartSignedOutAtHome, &KeyboardSessionTest::SearchByASuggestion,
              &KeyboardSessionTest::ChangeAFilter, &KeyboardSessionTest::OpenAResult,
              &KeyboardSessionTest::ChooseSixServings, &KeyboardSessionTest::SignInWhenTheZofAsks,
              &KeyboardSessionTest::Zof, &KeyboardSessionTest::AddToACollection, &KeyboardSessionTest::EscapeBackHome,
              &KeyboardSessionTest::ZofOnAHomeTile}) {
            (this->*step)();
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    void StartSignedOutAtHome()
    {
        QVERIFY(!QCoro::waitFor(Mvvm::IoC::Get<IAuthenticationService>()->GetCurrentUserAsync()));
        QQuickItem *home = Settled(homePage);
        QVERIFY(home);
        QQuickItem *grid = Find(home, QStringLiteral("recipeGrid"));
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() > 0, slow);
        QCOMPARE(Window()->title(), QStringLiteral("Home \u2013 Orzola"));
    }

    // Ctrl+F, a few letters, a suggestion by the arrows, highlighted on the way, chosen by Return.
    void SearchByASuggestion()
    {
        QQuickWindow *window = Window();
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        m_search = Settled(searchPage);
        QVERIFY(m_search);
        QCOMPARE(window->title(), QStringLiteral("Search \u2013 Orzola"));
        QQuickItem *box = Find(m_search, QStringLiteral("controlsSearchBox"));
        QVERIFY(box);
        auto *field = box->property("field").value<QQuickItem *>();
        QTRY_VERIFY(field->hasActiveFocus());
        Type(QStringLiteral("chicken"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("chicken"));

        QTRY_VERIFY_WITH_TIMEOUT(box->property("suggestionsOpen").toBool(), slow);
        QQuickItem *suggestions = Find(window->contentItem(), QStringLiteral("suggestionsList"));
        QVERIFY(suggestions && suggestions->isVisible());
        // Each letter lets answers in; until the whole word's comes, the list still offers
        // "chicken" itself, one row above where it will be.
        QTRY_VERIFY_WITH_TIMEOUT(Texts(suggestions).contains(QStringLiteral("chicken breasts")) &&
                                     !Texts(suggestions).contains(QStringLiteral("chicken")),
                                 slow);
        const int wanted = int(Texts(suggestions).indexOf(QStringLiteral("chicken breasts")));
        for (int step = 0; step <= wanted; ++step)
            QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(box->property("highlightedIndex").toInt(), wanted);
        QVERIFY(ItemAtIndex(suggestions, wanted)->property("highlighted").toBool());
        m_standIn.TakeNewRequests();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!box->property("suggestionsOpen").toBool());
        QCOMPARE(field->property("text").toString(), QStringLiteral("chicken breasts"));
        // The keyboard goes on from the box to the filter button beside it, ringed.
        QQuickItem *filters = window->activeFocusItem();
        QVERIFY(filters);
        QCOMPARE(filters->objectName(), QStringLiteral("filterPnl"));
        QTRY_VERIFY(ShowsRing(filters));
        m_results = Find(m_search, QStringLiteral("RecipeList"));
        QVERIFY(m_results);
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.Received(QStringLiteral("GET /mapi/v6/recipes.mobile")), slow);
        QVERIFY(Shown(m_search, QStringLiteral("6"),
                      {QStringLiteral("Chicken Fajitas"), QStringLiteral("Chicken Noodle Soup"),
                       QStringLiteral("Thai Green Chicken Curry"), QStringLiteral("Chicken Caesar Salad"),
                       QStringLiteral("Kung Pao Chicken"), QStringLiteral("Chicken Souvlaki")}));
    }

    // On the filter button, open the cuisines, tick one by keys, Escape back to the results.
    void ChangeAFilter()
    {
        QQuickWindow *window = Window();
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("filterPnl"));
        QVERIFY(ShowsRing(focused));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(m_search->state(), QStringLiteral("FilterOpen"));
        QVERIFY(Wait([this] { return Still(Find(m_search, QStringLiteral("filterArea"))); }, "the filters slide in"));
        focused = TabTo([](QQuickItem *item) { return item->objectName() == QLatin1String("cuisinesFilterBtn"); });
        QVERIFY(focused);
        QVERIFY(ShowsRing(focused));
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(m_search->property("isFilterOptionPnlOpen").toBool());
        QQuickItem *cuisines = Find(m_search, QStringLiteral("cuisinesList"));
        QVERIFY(cuisines);
        QTRY_VERIFY(cuisines->isVisible() && cuisines->property("count").toInt() > 0);
        // The options have slid in over the categories, which leave the Tab chain; the keyboard
        // came along to the way back.
        QTRY_VERIFY(!focused->isEnabled());
        QCOMPARE(Window()->activeFocusItem()->objectName(), QStringLiteral("backFilterBtn"));
        QVERIFY(ShowsRing(Window()->activeFocusItem()));
        QVERIFY(TabTo([cuisines](QQuickItem *item) { return item == cuisines || cuisines->isAncestorOf(item); }));
        const int american = int(Texts(cuisines).indexOf(QStringLiteral("American")));
        QVERIFY2(american >= 0, qPrintable(Texts(cuisines).join(QStringLiteral(", "))));
        WalkTo(cuisines, american);
        QVERIFY(ShowsRing(ItemAtIndex(cuisines, american)));
        m_standIn.TakeNewRequests();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(ItemAtIndex(cuisines, american)->property("checked").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.Received(QStringLiteral("GET /mapi/v6/recipes.mobile")), slow);
        QVERIFY(Shown(m_search, QStringLiteral("2"),
                      {QStringLiteral("Chicken Noodle Soup"), QStringLiteral("Chicken Caesar Salad")}));
        // The filter button says a filter is set.
        QTRY_COMPARE(NameOf(Find(m_search, QStringLiteral("filterPnl"))), QStringLiteral("Filters (1 set)"));
        // Escape goes back to the categories, the keyboard to the one opened.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!m_search->property("isFilterOptionPnlOpen").toBool());
        QCOMPARE(m_search->state(), QStringLiteral("FilterOpen"));
        QTRY_COMPARE(window->activeFocusItem(), focused);
        QVERIFY(ShowsRing(focused));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(m_search->state(), QStringLiteral("FilterClosed"));
        QCOMPARE(Shell()->SourcePageType(), searchPage);
    }

    // Tab to the grid, the arrows to a recipe, each tile ringed on the way, Return opens it.
    void OpenAResult()
    {
        QQuickWindow *window = Window();
        QVERIFY(TabTo([this](QQuickItem *item) { return m_results->isAncestorOf(item); }));
        QCOMPARE(m_results->property("currentIndex").toInt(), 0);
        QVERIFY(!ShowsRing(ItemAtIndex(m_results, 0)));
        // The first arrow chooses the first tile.
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(m_results->property("currentIndex").toInt(), 0);
        QVERIFY(ShowsRing(ItemAtIndex(m_results, 0)));
        const int target = int(RecipeNames(m_results).indexOf(recipeName));
        QVERIFY(target > 0);
        for (int step = 0; step < target; ++step) {
            QTest::keyClick(window, Qt::Key_Right);
            QCOMPARE(m_results->property("currentIndex").toInt(), step + 1);
            QVERIFY(ShowsRing(ItemAtIndex(m_results, step + 1)));
        }
        QTest::keyClick(window, Qt::Key_Return);
        m_recipe = Settled(recipePage);
        QVERIFY(m_recipe);
        QTRY_COMPARE_WITH_TIMEOUT(Find(m_recipe, QStringLiteral("RecipeName"))->property("text").toString(), recipeName,
                                  slow);
        QTRY_COMPARE(window->title(), recipeName + QStringLiteral(" \u2013 Orzola"));
        QTRY_COMPARE_WITH_TIMEOUT(Find(m_recipe, QStringLiteral("TabControl"))->property("itemsCount").toInt(), 3,
                                  slow);
    }

    // The ingredients by their tab's header, the servings button, six in the dialog's list.
    void ChooseSixServings()
    {
        QQuickWindow *window = Window();
        QQuickItem *headers = Find(m_recipe, QStringLiteral("headerListView"));
        QVERIFY(TabTo([headers](QQuickItem *item) { return item == headers || headers->isAncestorOf(item); }));
        QCOMPARE(headers->property("currentIndex").toInt(), 0);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!Lines(m_recipe).isEmpty(), slow);
        const QStringList fourServings = Lines(m_recipe);
        QQuickItem *servings = Find(m_recipe, QStringLiteral("servingsButton"));
        QCOMPARE(servings->property("text").toString(), QStringLiteral("4 SERVINGS"));
        QVERIFY(TabTo([servings](QQuickItem *item) { return item == servings; }));
        QVERIFY(ShowsRing(servings));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = Find(DialogLayer(), QStringLiteral("NumberOfServingsList"))) && list->hasActiveFocus());
        QCOMPARE(CurrentText(list), QStringLiteral("4 servings"));
        for (int step = 0; step < 10 && CurrentText(list) != QLatin1String("6 servings"); ++step)
            QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(CurrentText(list), QStringLiteral("6 servings"));
        QVERIFY(ShowsRing(list->property("currentItem").value<QQuickItem *>()));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        QTRY_COMPARE(servings->property("text").toString(), QStringLiteral("6 SERVINGS"));
        // Half as much again.
        QTRY_VERIFY(Lines(m_recipe) != fourServings);
        const QStringList sixServings = Lines(m_recipe);
        QCOMPARE(sixServings.size(), fourServings.size());
        for (const char *line : {"3 chicken breasts", "3 cups croutons", "6 anchovy fillets"})
            QVERIFY2(sixServings.contains(QLatin1String(line)), qPrintable(sixServings.join(QStringLiteral(", "))));
        // The dialog gives the keyboard back to its button.
        QTRY_COMPARE(window->activeFocusItem(), servings);
    }

    // Signed out, the Zof button asks to sign in; the e-mail form, filled and sent by keys.
    void SignInWhenTheZofAsks()
    {
        QQuickWindow *window = Window();
        m_zof = Find(m_recipe, QStringLiteral("zoffButton"));
        QVERIFY(m_zof && !m_zof->property("checked").toBool());
        QVERIFY(TabTo([this](QQuickItem *item) { return item == m_zof; }));
        QVERIFY(ShowsRing(m_zof));
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        QVERIFY(!m_zof->property("checked").toBool());
        QVERIFY(TabTo([](QQuickItem *item) { return NameOf(item) == QLatin1String("Sign in with e-mail"); }));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 2);
        QTRY_COMPARE(window->activeFocusItem()->objectName(), QStringLiteral("Email"));
        Type(QStringLiteral("demo@example.org"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("Password"));
        Type(QStringLiteral("orzola"));
        m_standIn.TakeNewRequests();
        // Return in the last field signs in.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(DialogManager::OpenDialogCount(), 0, slow);
        // Gone from the window: the page hears of the sign-in once the prompt has slid away.
        QTRY_VERIFY(DialogLayer()->childItems().isEmpty());
        QTRY_VERIFY(m_standIn.Received(QStringLiteral("GET /mapi/v6/auth")));
        QVERIFY(QCoro::waitFor(Mvvm::IoC::Get<IAuthenticationService>()->GetCurrentUserAsync()));
        QCOMPARE(Shell()->SourcePageType(), recipePage);
        // The prompt saved nothing; the keyboard is back on the Zof button.
        QVERIFY(!m_zof->property("checked").toBool());
        QTRY_COMPARE(window->activeFocusItem(), m_zof);
    }

    void Zof()
    {
        const QString before = ZofCount(m_recipe);
        QVERIFY(!before.isEmpty());
        m_standIn.TakeNewRequests();
        QTest::keyClick(Window(), Qt::Key_Space);
        QTRY_VERIFY(m_zof->property("checked").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.Received(QStringLiteral("POST /mapi/v6/collections/demo/zof")), slow);
        QVERIFY(ZofCount(m_recipe) != before);
    }

    // Tab to the collections button, Space, Tab into its list, a row ticked by keys.
    void AddToACollection()
    {
        QQuickWindow *window = Window();
        QQuickItem *categorize = Find(m_recipe, QStringLiteral("categorizeButton"));
        QVERIFY(TabTo([categorize](QQuickItem *item) { return item == categorize; }));
        QVERIFY(ShowsRing(categorize));
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(m_recipe->property("categoryOpen").toBool());
        QQuickItem *collections = Find(m_recipe, QStringLiteral("categoryList"));
        QTRY_VERIFY_WITH_TIMEOUT(collections->isVisible() && Texts(collections).contains(QStringLiteral("For Guests")),
                                 slow);
        QVERIFY(Wait([this] { return Still(Find(m_recipe, QStringLiteral("categoryPanel"))); }, "the panel slides in"));
        QVERIFY(
            TabTo([collections](QQuickItem *item) { return item == collections || collections->isAncestorOf(item); }));
        const int guests = int(Texts(collections).indexOf(QStringLiteral("For Guests")));
        WalkTo(collections, guests);
        QQuickItem *row = ItemAtIndex(collections, guests);
        QVERIFY(ShowsRing(row));
        QVERIFY(!row->property("selected").toBool());
        m_standIn.TakeNewRequests();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(row->property("selected").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.Received(QStringLiteral("POST /mapi/v6/collections/for-guests/recipe")),
                                 slow);
        QVERIFY(m_zof->property("checked").toBool());
    }

    // Escape closes the panel, then goes back a page at a time; each page gets its keyboard back.
    void EscapeBackHome()
    {
        QQuickWindow *window = Window();
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!m_recipe->property("categoryOpen").toBool());
        QCOMPARE(Shell()->SourcePageType(), recipePage);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(Settled(searchPage));
        // The search screen gives the keyboard to its box.
        QTRY_COMPARE(window->activeFocusItem(),
                     Find(m_search, QStringLiteral("controlsSearchBox"))->property("field").value<QQuickItem *>());
        QTest::keyClick(window, Qt::Key_Escape);
        QQuickItem *home = Settled(homePage);
        QVERIFY(home);
        QTRY_VERIFY(window->activeFocusItem() && home->isAncestorOf(window->activeFocusItem()));
        QCOMPARE(window->title(), QStringLiteral("Home \u2013 Orzola"));
    }

    // The home grid's arrows to a recipe not saved yet; Space on its tile Zofs it.
    void ZofOnAHomeTile()
    {
        QQuickWindow *window = Window();
        QQuickItem *grid = Find(Shell()->Content(), QStringLiteral("recipeGrid"));
        QVERIFY(grid);
        QVERIFY(TabTo([grid](QQuickItem *item) { return grid->isAncestorOf(item); }));
        // The first arrow chooses the tile the grid holds.
        QTest::keyClick(window, Qt::Key_Right);
        const auto zofOf = [grid](int index) {
            QQuickItem *tile = ItemAtIndex(grid, index);
            return tile ? Find(tile, QStringLiteral("zoffButton")) : nullptr;
        };
        const int count = grid->property("count").toInt();
        for (int step = 0; step < count && zofOf(grid->property("currentIndex").toInt()) &&
                           zofOf(grid->property("currentIndex").toInt())->property("checked").toBool();
             ++step)
            QTest::keyClick(window, Qt::Key_Right);
        QQuickItem *zof = zofOf(grid->property("currentIndex").toInt());
        QVERIFY(zof && !zof->property("checked").toBool());
        m_standIn.TakeNewRequests();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(zof->property("checked").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.Received(QStringLiteral("POST /mapi/v6/collections/demo/zof")), slow);
        // Space Zofs and opens nothing.
        QCOMPARE(Shell()->SourcePageType(), homePage);
        QVERIFY(grid->isAncestorOf(window->activeFocusItem()));
    }

    QQuickWindow *Window() const { return m_app->Window(); }

    // The search's result count and its grid's recipes, once both show the same search.
    bool Shown(QQuickItem *search, const QString &count, const QStringList &names)
    {
        QQuickItem *resultCount = Find(search, QStringLiteral("resultCountTxt"));
        if (QTest::qWaitFor(
                [&] { return resultCount->property("text").toString() == count && RecipeNames(m_results) == names; },
                slow))
            return true;
        qWarning().noquote() << "shown:" << resultCount->property("text").toString()
                             << RecipeNames(m_results).join(QStringLiteral(", "));
        return false;
    }

    // Down or Up to the row.
    void WalkTo(QQuickItem *list, int row)
    {
        for (int step = 0; step < 40 && list->property("currentIndex").toInt() < row; ++step)
            QTest::keyClick(Window(), Qt::Key_Down);
        for (int step = 0; step < 40 && list->property("currentIndex").toInt() > row; ++step)
            QTest::keyClick(Window(), Qt::Key_Up);
        QCOMPARE(list->property("currentIndex").toInt(), row);
    }

    static Mvvm::Frame *Shell() { return NavigationRootPage::RootFrame(); }

    QQuickItem *DialogLayer() const { return m_app->Window()->property("dialogLayer").value<QQuickItem *>(); }

    QQuickItem *Settled(const QString &pageType)
    {
        Mvvm::Frame *shell = Shell();
        if (!QTest::qWaitFor(
                [shell, pageType] {
                    return shell->SourcePageType() == pageType && !shell->StackView()->property("busy").toBool();
                },
                slow))
            return nullptr;
        return shell->Content();
    }

    // Key by key into whatever has the keyboard.
    void Type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_app->Window(), c.toLatin1());
    }

    // Tab, stop by stop, until the focused item is the one wanted; it, or null with the stops
    // walked in the log.
    QQuickItem *TabTo(const std::function<bool(QQuickItem *)> &wanted)
    {
        QQuickWindow *window = m_app->Window();
        QStringList stops;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            if (focused && wanted(focused))
                return focused;
            stops.append(NameOf(focused));
        }
        qWarning().noquote() << "Tab walked:" << stops.join(QStringLiteral(", "));
        return nullptr;
    }

    // The texts of a list's rows, which are made as they come into view.
    static QStringList Texts(QQuickItem *list)
    {
        QStringList texts;
        const int count = list->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *row = ItemAtIndex(list, i);
            texts.append(row ? NameOf(row) : QString());
        }
        return texts;
    }

    // The count beside the recipe's Zof button, as read out ("36 Zofs").
    static QString ZofCount(QQuickItem *recipe)
    {
        QQuickItem *panel = Find(recipe, QStringLiteral("zoffPnl"));
        const std::function<QString(QQuickItem *)> search = [&search](QQuickItem *item) {
            if (item->inherits("QQuickLabel") && NameOf(item).endsWith(QLatin1String(" Zofs")))
                return NameOf(item);
            for (QQuickItem *child : item->childItems()) {
                if (const QString found = search(child); !found.isEmpty())
                    return found;
            }
            return QString();
        };
        return panel ? search(panel) : QString();
    }

    // The recipes of a grid's tiles, in order.
    static QStringList RecipeNames(QQuickItem *grid)
    {
        QStringList names;
        const int count = grid->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *tile = ItemAtIndex(grid, i);
            const QObject *recipe = tile ? tile->property("item").value<QObject *>() : nullptr;
            names.append(recipe ? recipe->property("Name").toString() : QString());
        }
        return names;
    }

    static QString CurrentText(QQuickItem *list)
    {
        auto *current = list->property("currentItem").value<QQuickItem *>();
        return current ? current->property("text").toString() : QString();
    }

    // The same place over three frames' time.
    static bool Still(QQuickItem *item)
    {
        QPointF last = item->mapToScene(QPointF(0, 0));
        for (int frame = 0; frame < 3; ++frame) {
            QTest::qWait(20);
            const QPointF now = item->mapToScene(QPointF(0, 0));
            if (now != last)
                return false;
        }
        return true;
    }

    static bool Wait(const std::function<bool()> &done, const char *what)
    {
        if (QTest::qWaitFor(done, 5000))
            return true;
        qWarning() << "never:" << what;
        return false;
    }

    // The recipe the session opens, Zofs and files.
    const QString recipeName = QStringLiteral("Chicken Caesar Salad");

    Testing::TemporaryHome m_home;
    Tests::StandInProcess m_standIn;
    std::unique_ptr<App> m_app;
    QQuickItem *m_search = nullptr;
    QQuickItem *m_results = nullptr;
    QQuickItem *m_recipe = nullptr;
    QQuickItem *m_zof = nullptr;
};

int main(int argc, char *argv[])
{
    return Orzola::Tests::RunInApplication<KeyboardSessionTest>(argc, argv);
}

#include "KeyboardSessionTest.moc"
