#include "App/App.h"
#include "Models/Messages/AllergiesAndDietsRefreshMessage.h"
#include "Mvvm/ActivatedEventArgs.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "RecipeDetailTesting.h"
#include "RunningApp.h"
#include "StandInProcess.h"
#include "ViewModels/DialogManager.h"
#include "Views/Helpers/CollectionSelection.h"
#include "Views/Helpers/RecipeDetailTabController.h"
#include "Views/NavigationRootPage.h"
#include "Views/PageContractLink.h"
#include "support/TemporaryHome.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <functional>
#include <memory>

using namespace Orzola;
using Orzola::Tests::WaitUntilStill;
using namespace Orzola::Tests::RecipeDetail;

namespace {

const QString homePage = QStringLiteral("Orzola.Views.HomePage");
const QString searchPage = QStringLiteral("Orzola.Views.SearchPage");
const QString recipePage = QStringLiteral("Orzola.Views.RecipeDetailPage");
const QString shellPage = QStringLiteral("Orzola.Views.NavigationRootPage");

QString Describe(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    QString what = QString::fromLatin1(item->metaObject()->className());
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            what += QLatin1Char('/') + up->objectName();
    }
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item))
        what += QStringLiteral(" \"") + accessible->text(QAccessible::Name) + QLatin1Char('"');
    return what;
}

// What a mouse presses or the keyboard types into; background taps (MouseArea, TapHandler) are
// gestures, not controls.
bool IsControl(QQuickItem *item)
{
    return item->activeFocusOnTab() || item->inherits("QQuickAbstractButton") || item->inherits("QQuickSlider") ||
           item->inherits("QQuickTextInput");
}

// A list or grid takes the keyboard for its rows, which the arrows walk.
bool IsKeyboardList(QQuickItem *item)
{
    return item->activeFocusOnTab() && !item->inherits("QQuickAbstractButton") && !item->inherits("QQuickSlider") &&
           !item->inherits("QQuickTextInput");
}

// Every visible, enabled control under `item` that Tab must reach; the rows of a list that
// takes the keyboard are reached through their list.
void CollectControls(QQuickItem *item, QList<QQuickItem *> &controls)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return;
    if (IsControl(item))
        controls.append(item);
    if (IsKeyboardList(item))
        return;
    for (QQuickItem *child : item->childItems())
        CollectControls(child, controls);
}

// The first item of the visual tree under `item` (delegates are no QObject children) that is a
// preference chip.
QQuickItem *FirstChip(QQuickItem *item)
{
    // Menu entries and list rows are delegates that show a selection too.
    if (item->inherits("QQuickAbstractButton") && !item->inherits("QQuickItemDelegate") &&
        item->property("selected").isValid())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *chip = FirstChip(child))
            return chip;
    }
    return nullptr;
}

// A ring the keyboard's control shows: the control's own or its current row's.
bool ShowsRing(QQuickItem *item)
{
    if (item->isVisible() && item->objectName().endsWith(QLatin1String("ocusRing")))
        return true;
    for (QQuickItem *child : item->childItems()) {
        if (child->isVisible() && ShowsRing(child))
            return true;
    }
    return false;
}

// Whether some of the item shows: inside the window and inside every clipping item around it
// (a panel slid aside, a column scrolled past it).
bool InSight(QQuickItem *item)
{
    const QRectF where = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!where.intersects(QRectF(QPointF(0, 0), item->window()->size())))
        return false;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip() && !where.intersects(up->mapRectToScene(QRectF(0, 0, up->width(), up->height()))))
            return false;
    }
    return true;
}

// Shown and enabled, it and every parent, and some of it in sight.
bool IsShown(QQuickItem *item)
{
    return item && item->window() && item->isVisible() && item->isEnabled() && InSight(item);
}

// The requests that write: the reads of pictures and pages are no press of a control.
QStringList Writes(const QStringList &requests)
{
    QStringList writes;
    for (const QString &request : requests) {
        if (!request.startsWith(QLatin1String("GET ")))
            writes.append(request);
    }
    return writes;
}

// Counts the dietary preferences' refreshes: each visit ends its loading with one.
class RefreshesHeard : public QObject, public Mvvm::IHandle<AllergiesAndDietsRefreshMessage>
{
public:
    void Handle(const AllergiesAndDietsRefreshMessage &) override { ++Count; }
    int Count = 0;
};

} // namespace

// The running application against the stand-in program, used by keys alone: on every screen
// Tab walks each control once, each shows its ring, and Return and Space press as a click does.
class KeyboardControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_standIn.Start(QStringLiteral(ORZOLA_STANDIN_EXECUTABLE)));
        m_app = std::make_unique<App>();
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        // The start has chosen its first page: the tour on a new installation.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->RootFrame() &&
                                     (m_app->RootFrame()->SourcePageType() == shellPage ||
                                      m_app->RootFrame()->SourcePageType() == QLatin1String("Orzola.Views.TourPage")),
                                 30000);
        m_app->Window()->resize(1280, 800);
        const auto auth = Mvvm::IoC::Get<IAuthenticationService>();
        QCoro::waitFor(auth->LoginAsync(QStringLiteral("demo@example.org"), QStringLiteral("orzola")));
        QVERIFY(QCoro::waitFor(auth->CheckLoggedInLocallyAsync()));
        if (m_app->RootFrame()->SourcePageType() != shellPage)
            QVERIFY(m_app->RootFrame()->Navigate(shellPage));
        QTRY_VERIFY_WITH_TIMEOUT(Shell() && Shell()->SourcePageType() == homePage, 30000);
        QVERIFY(QTest::qWaitForWindowActive(m_app->Window()));
    }

    void init()
    {
        m_app->Window()->resize(1280, 800);
        QTRY_COMPARE(m_app->Window()->height(), 800);
        QVERIFY(BackHome());
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_standIn.Stop();
    }

    void aTabCycleReachesEveryControlOnceWithItsRing_data()
    {
        QTest::addColumn<QString>("screen");
        QStringList walked;
        for (const char *screen :
             {"home", "search, filters", "search, prep time", "search, cuisines", "recipe, ingredients",
              "recipe, nutrition", "recipe, directions", "recipe, collections", "my zofs", "a collection", "settings",
              "my account", "dietary preferences", "dietary preferences, short window", "about", "feedback"}) {
            QTest::newRow(screen) << QString::fromLatin1(screen);
            walked.append(PageOf(QString::fromLatin1(screen)));
        }
        // A screen of the menu that no row above opens is walked as it arrives.
        for (const QString &page : NavigationRootPage::MenuPages()) {
            if (!walked.contains(page))
                QTest::newRow(qPrintable(page)) << page;
        }
    }

    void aTabCycleReachesEveryControlOnceWithItsRing()
    {
        QFETCH(QString, screen);
        QQuickItem *page = Open(screen);
        QVERIFY2(page, qPrintable(screen + QStringLiteral(" did not open")));
        QQuickWindow *window = m_app->Window();

        // The open collections panel holds Tab within it.
        QQuickItem *walked = screen == QLatin1String("recipe, collections")
                                 ? Find(page, QStringLiteral("categoryPanel"))
                                 : window->contentItem();
        QList<QQuickItem *> controls;
        CollectControls(walked, controls);
        QVERIFY(!controls.isEmpty());
        const auto controlOf = [&controls](QQuickItem *focused) -> QQuickItem * {
            for (QQuickItem *up = focused; up; up = up->parentItem()) {
                if (controls.contains(up))
                    return up;
            }
            return nullptr;
        };

        QList<QQuickItem *> reached;
        QQuickItem *last = nullptr;
        bool walkedOut = false;
        bool closed = false;
        // Where the keyboard is already (an option panel opened by a click hands it its way
        // back) is the walk's first stop: the closing filters take it out of the round.
        if (QQuickItem *start = window->activeFocusItem() ? controlOf(window->activeFocusItem()) : nullptr;
            start && !IsKeyboardList(start)) {
            reached.append(start);
            last = start;
        }
        for (int i = 0; i < 4 * controls.size() + 20; ++i) {
            if (!walkedOut)
                QTest::keyClick(window, Qt::Key_Tab);
            walkedOut = false;
            QQuickItem *focused = window->activeFocusItem();
            QQuickItem *control = focused ? controlOf(focused) : nullptr;
            if (!control && focused && walked == window->contentItem()) {
                // The screen changed under the walk (the search box's focus closes the filters,
                // and the results take keys again): what shows now counts too.
                QList<QQuickItem *> now;
                CollectControls(walked, now);
                for (QQuickItem *shown : std::as_const(now)) {
                    if (!controls.contains(shown))
                        controls.append(shown);
                }
                control = controlOf(focused);
            }
            QVERIFY2(control, qPrintable(Describe(focused) + QStringLiteral(" is no visible control")));
            // A list's ring is its current entry's, which it may make a frame later; on a loaded
            // machine that frame can come more than a second late.
            QVERIFY2(QTest::qWaitFor([control] { return ShowsRing(control); }, 5000),
                     qPrintable(Describe(control) + QStringLiteral(" shows no ring")));
            QVERIFY2(QTest::qWaitFor([focused] { return InSight(focused); }, 5000),
                     qPrintable(Describe(focused) + QStringLiteral(" is out of sight")));
            // A list walks its own entries with Tab before it hands the keyboard on.
            if (control == last && IsKeyboardList(control))
                continue;
            // Round again; where the first stop has gone meanwhile (the filters closed as the
            // search box took the keyboard), at the first one reached again.
            closed = !reached.isEmpty() &&
                     (control == reached.first() || (!IsShown(reached.first()) && reached.contains(control)));
            if (closed)
                break;
            if (reached.contains(control)) {
                QStringList stops;
                for (QQuickItem *stop : std::as_const(reached))
                    stops.append(Describe(stop));
                QFAIL(qPrintable(Describe(control) + QStringLiteral(" is reached twice, after ") +
                                 stops.join(QStringLiteral(", "))));
            }
            reached.append(control);
            last = control;
            // The web engine walks the page's links and hands the focus on in its own time.
            if (control->inherits("QQuickWebEngineView")) {
                for (int link = 0; link < 30 && !walkedOut; ++link) {
                    QTest::keyClick(window, Qt::Key_Tab);
                    walkedOut = QTest::qWaitFor(
                        [window, control] {
                            return !control->isAncestorOf(window->activeFocusItem()) &&
                                   window->activeFocusItem() != control;
                        },
                        1000);
                }
                QVERIFY2(walkedOut, "Tab never leaves the web page");
            }
        }
        QVERIFY2(closed, "Tab never comes back to where it started");
        QStringList missed;
        for (QQuickItem *control : std::as_const(controls)) {
            if (!reached.contains(control))
                missed.append(Describe(control));
        }
        QStringList stops;
        for (QQuickItem *stop : std::as_const(reached))
            stops.append(Describe(stop));
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches ") + missed.join(QStringLiteral(", ")) +
                                              QStringLiteral("; it walks ") + stops.join(QStringLiteral(", "))));
        QCOMPARE(reached.size(), controls.size());
    }

    void keysPressWhatAClickPresses_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        // Held: the key repeats before it is let go, and the control is pressed once.
        QTest::addColumn<bool>("held");
        for (const char *control : {"menu button", "filter button", "clear button", "filter category",
                                    "back to the categories", "filter option", "settings entry", "preference chip",
                                    "collection", "collection of a recipe", "collections button", "share button"}) {
            QTest::addRow("%s, Return", control) << QString::fromLatin1(control) << int(Qt::Key_Return) << false;
            QTest::addRow("%s, Space", control) << QString::fromLatin1(control) << int(Qt::Key_Space) << false;
        }
        for (const char *control : {"menu button", "filter button", "filter category", "collections button"})
            QTest::addRow("%s, Return held", control) << QString::fromLatin1(control) << int(Qt::Key_Return) << true;
    }

    void keysPressWhatAClickPresses()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(bool, held);
        QQuickWindow *window = m_app->Window();
        // The screen, the control's name there, what its press changes.
        QString screen = QStringLiteral("home");
        QString name;
        std::function<QVariant()> state;
        QQuickItem *page = nullptr;
        QPointer<QQuickItem> focusedControl;
        const auto pageProperty = [&page](const char *property) {
            return [&page, property] { return page->property(property); };
        };
        if (control == QLatin1String("menu button")) {
            name = QStringLiteral("menuButton");
            state = [window] {
                return Find(window->contentItem(), QStringLiteral("rootSplitView"))->property("isPaneOpen");
            };
        } else if (control == QLatin1String("filter button")) {
            screen = QStringLiteral("search");
            name = QStringLiteral("filterPnl");
            state = [&page] { return QVariant(page->state()); };
        } else if (control == QLatin1String("clear button")) {
            screen = QStringLiteral("search");
            name = QStringLiteral("clearTextButton");
            state = [&page] { return Find(page, QStringLiteral("searchTextBox"))->property("text"); };
        } else if (control == QLatin1String("filter category")) {
            screen = QStringLiteral("search, filters");
            name = QStringLiteral("prepTimeFilterBtn");
            state = pageProperty("isFilterOptionPnlOpen");
        } else if (control == QLatin1String("back to the categories")) {
            screen = QStringLiteral("search, prep time");
            name = QStringLiteral("backFilterBtn");
            state = pageProperty("isFilterOptionPnlOpen");
        } else if (control == QLatin1String("filter option")) {
            screen = QStringLiteral("search, cuisines");
            name = QStringLiteral("cuisinesList");
            state = [&page] { return Find(page, QStringLiteral("cuisinesList"))->property("selectedIds"); };
        } else if (control == QLatin1String("settings entry")) {
            screen = QStringLiteral("settings");
            name = QStringLiteral("Feedback");
            state = [this] { return QVariant(Shell()->SourcePageType()); };
        } else if (control == QLatin1String("preference chip")) {
            screen = QStringLiteral("dietary preferences");
            // The chip Tab reached, whatever has the focus afterwards.
            state = [&focusedControl] {
                return focusedControl ? focusedControl->property("selected") : QVariant(QStringLiteral("gone"));
            };
        } else if (control == QLatin1String("collection")) {
            screen = QStringLiteral("my zofs");
            name = QStringLiteral("collectionGrid");
            state = [this] { return QVariant(Shell()->SourcePageType()); };
        } else if (control == QLatin1String("collections button")) {
            screen = QStringLiteral("recipe, ingredients");
            name = QStringLiteral("categorizeButton");
            state = pageProperty("categoryOpen");
        } else if (control == QLatin1String("share button")) {
            screen = QStringLiteral("recipe, ingredients");
            name = QStringLiteral("shareButton");
            state = [] { return QVariant(ViewModels::DialogManager::OpenDialogCount()); };
        } else {
            screen = QStringLiteral("recipe, collections");
            name = QStringLiteral("categoryList");
            state = [&page] {
                const auto *row =
                    Find(page, QStringLiteral("categoryList"))->property("currentItem").value<QObject *>();
                return row ? row->property("selected") : QVariant();
            };
        }
        page = Open(screen);
        QVERIFY2(page, qPrintable(screen + QStringLiteral(" did not open")));
        if (control == QLatin1String("clear button")) {
            // Something typed to clear.
            QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
            QTRY_VERIFY(Find(page, QStringLiteral("searchTextBox"))->hasActiveFocus());
            for (const char letter : {'p', 'i', 'e'})
                QTest::keyClick(window, letter);
            QTRY_VERIFY(!Find(page, QStringLiteral("searchTextBox"))->property("text").toString().isEmpty());
        }

        // Tab on to the control: by its name, or to the first chip.
        QQuickItem *focused = nullptr;
        QStringList stops;
        for (int i = 0; i < 80; ++i) {
            // The first stop is where the keyboard is already (an option panel opened by a
            // click hands it its way back).
            if (i > 0)
                QTest::keyClick(window, Qt::Key_Tab);
            focused = window->activeFocusItem();
            QVERIFY(focused);
            stops.append(Describe(focused));
            // A list's current row has the focus within its list.
            bool found = name.isEmpty() ? FirstChip(focused) == focused : AccessibleNameOf(focused) == name;
            for (QQuickItem *up = focused; up && !found; up = up->parentItem())
                found = !name.isEmpty() && up->objectName() == name;
            if (found)
                break;
            focused = nullptr;
        }
        QVERIFY2(focused, qPrintable(QStringLiteral("Tab never reaches ") + control + QStringLiteral(": ") +
                                     stops.join(QStringLiteral(", "))));
        focusedControl = focused;
        const QVariant before = state();
        if (!held) {
            QTest::keyClick(window, Qt::Key(key));
            QTRY_VERIFY2(state() != before, qPrintable(control + QStringLiteral(" did nothing")));
            return;
        }
        QSignalSpy clicks(focused, SIGNAL(clicked()));
        QVERIFY(clicks.isValid());
        QTest::keyPress(window, Qt::Key(key));
        for (int repeat = 0; repeat < 3; ++repeat) {
            QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
            QCoreApplication::sendEvent(window, &again);
        }
        QTest::keyRelease(window, Qt::Key(key));
        QTRY_VERIFY2(state() != before, qPrintable(control + QStringLiteral(" did nothing")));
        QCOMPARE(clicks.count(), 1);
    }

    // A page reached by keys hands the keyboard to a control the user did not choose: it shows,
    // in sight, with its ring, and Space or Return there writes nothing (it may open, show or
    // move on). The user stays signed in.
    void aPageArrivesOnAControlWhosePressWritesNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("pageType");
        QTest::addColumn<int>("key");
        QList<std::pair<QString, QString>> pages;
        for (const QString &page : NavigationRootPage::MenuPages())
            pages.append({QStringLiteral("menu"), page});
        for (const QString &screen : {QStringLiteral("my account"), QStringLiteral("dietary preferences"),
                                      QStringLiteral("about"), QStringLiteral("feedback")})
            pages.append({QStringLiteral("settings"), SettingsPages().value(screen)});
        pages.append({QStringLiteral("home"), recipePage});
        pages.append({QStringLiteral("my zofs"), QStringLiteral("Orzola.Views.MyZofsPage")});
        for (const auto &[from, page] : std::as_const(pages)) {
            const QString name = page.section(QLatin1Char('.'), -1);
            QTest::addRow("%s, Space", qPrintable(name)) << from << page << int(Qt::Key_Space);
            QTest::addRow("%s, Return", qPrintable(name)) << from << page << int(Qt::Key_Return);
        }
    }

    void aPageArrivesOnAControlWhosePressWritesNothing()
    {
        QFETCH(QString, from);
        QFETCH(QString, pageType);
        QFETCH(int, key);
        QQuickWindow *window = m_app->Window();
        if (from == QLatin1String("menu")) {
            if (pageType == homePage)
                QVERIFY(Open(QStringLiteral("search")));
            const QList<Views::Controls::NavMenuItem> &entries = NavigationRootPage::Current()->NavList();
            const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                            [&](const auto &item) { return item.DestPage == pageType; });
            QVERIFY(entry != entries.cend());
            QQuickItem *menu = Find(window->contentItem(), QStringLiteral("navMenuList"));
            // Shown, whatever a row before left the menu button at.
            QQuickItem *split = Find(window->contentItem(), QStringLiteral("rootSplitView"));
            split->setProperty("isPaneOpen", true);
            QTRY_VERIFY(menu->isVisible());
            WaitUntilStill(menu);
            menu->forceActiveFocus(Qt::TabFocusReason);
            menu->setProperty("currentIndex", int(entry - entries.cbegin()));
        } else if (from == QLatin1String("settings")) {
            QVERIFY(Open(QStringLiteral("settings")));
            // The settings' entry that opens the page.
            static const QHash<QString, QString> entries{
                {QStringLiteral("my account"), QStringLiteral("My Account")},
                {QStringLiteral("dietary preferences"), QStringLiteral("Dietary Preferences")},
                {QStringLiteral("about"), QStringLiteral("About Orzola")},
                {QStringLiteral("feedback"), QStringLiteral("Feedback")}};
            const QString entry = entries.value(SettingsPages().key(pageType));
            QVERIFY(TabTo([&entry](QQuickItem *item) { return item->property("text").toString() == entry; }));
        } else {
            QQuickItem *grid =
                Open(from) ? Find(Shell()->Content(), from == QLatin1String("home") ? QStringLiteral("recipeGrid")
                                                                                    : QStringLiteral("collectionGrid"))
                           : nullptr;
            QVERIFY(grid);
            grid->forceActiveFocus(Qt::TabFocusReason);
            // A grid of recipes takes the keyboard with no tile chosen: the first arrow chooses one.
            if (from == QLatin1String("home"))
                QTest::keyClick(window, Qt::Key_Right);
        }
        m_standIn.TakeNewRequests();
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *page = Settled(Shell(), pageType);
        QVERIFY(page);
        QVERIFY2(QTest::qWaitFor(
                     [window, page] {
                         QQuickItem *focused = window->activeFocusItem();
                         return focused && page->isAncestorOf(focused) && IsShown(focused) &&
                                (focused->inherits("QQuickTextInput") || ShowsRing(focused));
                     },
                     20000),
                 qPrintable(Describe(window->activeFocusItem()) + QStringLiteral(" has the keyboard")));
        QQuickItem *focused = window->activeFocusItem();
        WaitUntilStill(focused);

        QTest::keyClick(window, Qt::Key(key));
        QVERIFY2(QTest::qWaitFor([window] { return IsShown(window->activeFocusItem()); }, 5000),
                 qPrintable(Describe(window->activeFocusItem()) + QStringLiteral(" has the keyboard")));
        WaitUntilStill(window->activeFocusItem());
        const QStringList writes = Writes(m_standIn.TakeNewRequests());
        const auto auth = Mvvm::IoC::Get<IAuthenticationService>();
        const bool signedIn = QCoro::waitFor(auth->CheckLoggedInLocallyAsync());
        if (!signedIn) {
            // For the next rows.
            QCoro::waitFor(auth->LoginAsync(QStringLiteral("demo@example.org"), QStringLiteral("orzola")));
        }
        QVERIFY2(signedIn, "a key on arrival signed the user out");
        QCOMPARE(writes, QStringList());
    }

    // Each part that goes by a key (a panel closing, the strip or the headers hiding, a slide
    // moving on, a dialog closing, a button hiding itself) leaves the keyboard on a control
    // that shows, with its ring: the one that opens the part again where there is one. Space
    // and Return then press that control alone: no write reaches the service and what was
    // left stays as it was.
    void leavingAPartLeavesTheKeyboardOnAShownControl_data()
    {
        QTest::addColumn<QString>("part");
        // The control that takes the keyboard (its objectName), or empty for any shown one.
        QTest::addColumn<QString>("heir");
        // The row's name, the part and the way it goes, the control that takes the keyboard.
        const struct
        {
            const char *name;
            const char *part;
            const char *heir;
        } rows[] = {
            {"collections, by Escape", "collections, Escape", "categorizeButton"},
            {"collections, by their close button", "collections, close", "categorizeButton"},
            {"search filters, by Escape", "filters, Escape", "filterPnl"},
            {"search options, by Escape", "filters, options", "cuisinesFilterBtn"},
            {"directions, maximized by the toggle", "directions, maximize", "RestoreButton"},
            {"directions, restored by the toggle", "directions, restore", "MaximizeButton"},
            {"directions, restored by Escape", "directions, Escape", "MaximizeButton"},
            {"directions, their bar hidden as the tab shrinks", "directions, bar", ""},
            {"directions, their page loaded again", "directions, try again", ""},
            {"home, the welcome card closed", "home, welcome", "recipeGrid"},
            {"search, tried again after a failure", "search, try again", "searchTextBox"},
            {"dietary preferences, loaded again by F5", "dietary preferences, F5", ""},
            {"servings, chosen by Return", "servings, Return", "servingsButton"},
            {"servings, closed by Escape", "servings, Escape", "servingsButton"},
            {"tour, take the tour", "tour, 0", ""},
            {"tour, next to discovering", "tour, 1", ""},
            {"tour, next to saving", "tour, 2", ""},
            {"tour, next to signing in", "tour, 3", ""},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.part) << QString::fromLatin1(row.heir);
    }

    void leavingAPartLeavesTheKeyboardOnAShownControl()
    {
        QFETCH(QString, part);
        QFETCH(QString, heir);
        QQuickWindow *window = m_app->Window();
        const QString kind = part.section(QStringLiteral(", "), 0, 0);
        const QString how = part.section(QStringLiteral(", "), 1);
        QQuickItem *page = nullptr;
        QQuickItem *flipView = nullptr;
        int slide = -1;
        Qt::Key leave = Qt::Key_Return;
        // What Space and Return must not change afterwards.
        std::function<QVariant()> left;
        const auto tabState = [&page] {
            const auto *controller = page->findChild<Views::RecipeDetailTabController *>();
            return QVariant(int(controller->TabState()));
        };
        const auto byName = [](const QString &name) {
            return [name](QQuickItem *item) { return item->objectName() == name || AccessibleNameOf(item) == name; };
        };
        // Whether the recipe is saved: the heart's press would change it.
        const auto zofState = [&page] {
            const auto *recipe = page->property("recipe").value<QObject *>();
            return recipe ? recipe->property("IsZoffed") : QVariant();
        };

        if (kind == QLatin1String("collections")) {
            page = Open(QStringLiteral("recipe, collections"));
            QVERIFY(page);
            QQuickItem *list = Find(page, QStringLiteral("categoryList"));
            if (how == QLatin1String("Escape")) {
                QVERIFY(TabTo([list](QQuickItem *item) { return item == list || list->isAncestorOf(item); }));
                leave = Qt::Key_Escape;
            } else {
                QQuickItem *panel = Find(page, QStringLiteral("categoryPanel"));
                QVERIFY(TabTo([panel](QQuickItem *item) {
                    return panel->isAncestorOf(item) && AccessibleNameOf(item) == QLatin1String("Close");
                }));
            }
            const auto *selection = page->findChild<Views::Helpers::CollectionSelection *>();
            QVERIFY(selection);
            left = [selection] { return QVariant(selection->SelectedUrlNames()); };
        } else if (kind == QLatin1String("filters")) {
            page = Open(QStringLiteral("search, filters"));
            QVERIFY(page);
            QQuickItem *area = Find(page, QStringLiteral("filterArea"));
            QQuickItem *list = Find(page, QStringLiteral("cuisinesList"));
            QVERIFY(TabTo([area](QQuickItem *item) {
                return area->isAncestorOf(item) && item->objectName() == QLatin1String("cuisinesFilterBtn");
            }));
            if (how == QLatin1String("options")) {
                // Opened by its key, the options are left by Escape from their list.
                QTest::keyClick(window, Qt::Key_Space);
                QQuickItem *pane = Find(area, QStringLiteral("filterPnl"));
                QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > 0 &&
                                             qFuzzyCompare(pane->property("contentX").toReal(), 240),
                                         20000);
                QVERIFY(TabTo([list](QQuickItem *item) { return item == list || list->isAncestorOf(item); }));
            }
            leave = Qt::Key_Escape;
            left = [list] { return list->property("selectedIds"); };
        } else if (kind == QLatin1String("directions")) {
            page = Open(QStringLiteral("recipe, directions"));
            QVERIFY(page);
            left = tabState;
            if (how == QLatin1String("try again")) {
                QQuickItem *retry = Find(page, QStringLiteral("retryDirections"));
                QVERIFY(retry);
                QQuickItem *web = retry;
                while (web && web->property("retryButtonName").toString() != QLatin1String("retryDirections"))
                    web = web->parentItem();
                QVERIFY(web);
                // As when the source page could not be reached.
                web->setProperty("loadFailed", true);
                QTRY_VERIFY(retry->isVisible());
                // Tab would walk the links of the page under it first.
                retry->forceActiveFocus(Qt::TabFocusReason);
                left = zofState;
            } else {
                // From the recipe's own controls: Tab would walk the web page's links first.
                Find(page, QStringLiteral("categorizeButton"))->forceActiveFocus(Qt::TabFocusReason);
                QVERIFY(TabTo(byName(QStringLiteral("MaximizeButton"))));
                if (how != QLatin1String("maximize")) {
                    QTest::keyClick(window, Qt::Key_Space);
                    QTRY_COMPARE(tabState().toInt(), 2);
                    WaitUntilStill(Find(page, QStringLiteral("TabContainer")));
                    const QString to =
                        how == QLatin1String("bar") ? QStringLiteral("navBackBtn") : QStringLiteral("RestoreButton");
                    // Maximized by a key, the keyboard may be there already; Tab would walk the
                    // web page's links first.
                    if (!byName(to)(window->activeFocusItem())) {
                        QQuickItem *control = Find(page, to);
                        QVERIFY(control && control->isVisible());
                        control->forceActiveFocus(Qt::TabFocusReason);
                    }
                    leave = how == QLatin1String("restore") ? Qt::Key_Return : Qt::Key_Escape;
                } else {
                    leave = Qt::Key_Space;
                }
                if (how == QLatin1String("bar"))
                    left = zofState;
            }
        } else if (kind == QLatin1String("home")) {
            page = Open(QStringLiteral("home"));
            QVERIFY(page);
            auto *viewModel = page->property("viewModel").value<QObject *>();
            QVERIFY(viewModel);
            // As on a new installation.
            viewModel->setProperty("IsNewApp", true);
            QQuickItem *welcome = Find(page, QStringLiteral("welcomeMessage"));
            QTRY_VERIFY(welcome && welcome->isVisible());
            QVERIFY(TabTo(byName(QStringLiteral("closeWelcomeMessage"))));
            left = [viewModel] { return viewModel->property("IsNewApp"); };
        } else if (kind == QLatin1String("search")) {
            page = Open(QStringLiteral("search"));
            QVERIFY(page);
            auto *viewModel = page->property("viewModel").value<QObject *>();
            QVERIFY(viewModel);
            // A search the service cannot be reached for, then the service back.
            const QByteArray serviceBase = qgetenv("ORZOLA_SERVER_API_BASE_URL");
            qputenv("ORZOLA_SERVER_API_BASE_URL", "http://127.0.0.1:9/mapi/v6/");
            QMetaObject::invokeMethod(viewModel, "RetrySearch");
            QTRY_VERIFY_WITH_TIMEOUT(viewModel->property("IsSearchFailed").toBool(), 20000);
            qputenv("ORZOLA_SERVER_API_BASE_URL", serviceBase);
            QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
            QVERIFY(ViewModels::DialogManager::TryCloseDialog());
            QTRY_VERIFY(window->property("dialogLayer").value<QQuickItem *>()->childItems().isEmpty());
            QVERIFY(TabTo(byName(QStringLiteral("retrySearch"))));
            // Space adds to the query and Return searches again: only a write would be wrong.
            left = [] { return QVariant(true); };
        } else if (kind == QLatin1String("dietary preferences")) {
            page = Open(QStringLiteral("dietary preferences"));
            QVERIFY(page);
            QVERIFY(TabTo([](QQuickItem *item) { return FirstChip(item) == item; }));
            leave = Qt::Key_F5;
            // The chip may keep the keyboard: its press is then the user's own.
            left = {};
        } else if (kind == QLatin1String("servings")) {
            page = Open(QStringLiteral("recipe, ingredients"));
            QVERIFY(page);
            QQuickItem *servings = Find(page, QStringLiteral("servingsButton"));
            QVERIFY(TabTo([servings](QQuickItem *item) { return item == servings; }));
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
            QQuickItem *dialogs = window->property("dialogLayer").value<QQuickItem *>();
            QTRY_VERIFY(dialogs->isAncestorOf(window->activeFocusItem()));
            if (how == QLatin1String("Escape")) {
                leave = Qt::Key_Escape;
            } else {
                // Another number: the one shown chosen again changes nothing.
                QTest::keyClick(window, Qt::Key_Down);
            }
            // The dialog opened again by Space is closed by Escape, and the servings chosen stay.
            left = [servings] {
                return QVariant(QStringList{QString::number(ViewModels::DialogManager::OpenDialogCount()),
                                            servings->property("text").toString()});
            };
        } else {
            Mvvm::Frame *root = m_app->RootFrame();
            QVERIFY(root->Navigate(QStringLiteral("Orzola.Views.TourPage")));
            QTRY_VERIFY(root->SourcePageType() == QLatin1String("Orzola.Views.TourPage") &&
                        !root->StackView()->property("busy").toBool());
            page = root->Content();
            flipView = Find(page, QStringLiteral("flipView"));
            QVERIFY(flipView);
            slide = how.toInt();
            flipView->setProperty("currentIndex", slide);
            QTRY_VERIFY(!flipView->property("moving").toBool() &&
                        qFuzzyCompare(flipView->property("contentX").toReal() + 1, slide * flipView->width() + 1));
            QQuickItem *place = ItemAtIndex(flipView, slide);
            QVERIFY(place);
            const QString button = slide == 0 ? QStringLiteral("Take the tour") : QStringLiteral("Next");
            QVERIFY(TabTo([place, button](QQuickItem *item) {
                return place->isAncestorOf(item) && item->property("text").toString() == button;
            }));
        }

        m_standIn.TakeNewRequests();
        RefreshesHeard refreshes;
        Mvvm::IoC::Get<Mvvm::EventAggregator>()->Subscribe(&refreshes);
        QTest::keyClick(window, leave);
        if (kind == QLatin1String("dietary preferences"))
            QTRY_VERIFY_WITH_TIMEOUT(refreshes.Count > 0, 20000);
        // Gone, not only closing: during its closing slide the keys on its opener are held.
        if (kind == QLatin1String("servings"))
            QTRY_VERIFY(window->property("dialogLayer").value<QQuickItem *>()->childItems().isEmpty());
        if (flipView)
            QTRY_COMPARE(flipView->property("currentIndex").toInt(), slide + 1);
        // Once what was left has gone (a slide or a dialog slides out).
        const auto settled = [window, &heir, flipView, slide] {
            QQuickItem *focused = window->activeFocusItem();
            // A text box shows its caret; the web page's ring is its view's.
            const bool ringed =
                focused && (focused->inherits("QQuickTextInput") || ShowsRing(focused) ||
                            (focused->parentItem() && focused->parentItem()->inherits("QQuickWebEngineView") &&
                             ShowsRing(focused->parentItem())));
            if (!IsShown(focused) || !ringed)
                return false;
            // The control named, or the grid around the list that holds its keyboard.
            const bool named = heir.isEmpty() || focused->objectName() == heir ||
                               (focused->parentItem() && focused->parentItem()->objectName() == heir &&
                                IsKeyboardList(focused->parentItem()));
            if (!named)
                return false;
            // The new slide's button.
            return !flipView || ItemAtIndex(flipView, slide + 1)->isAncestorOf(focused);
        };
        QVERIFY2(QTest::qWaitFor(settled, 5000),
                 qPrintable(Describe(window->activeFocusItem()) + QStringLiteral(" has the keyboard")));
        // A text box handed the keyboard keeps its text unselected: a key would replace it.
        if (QQuickItem *focused = window->activeFocusItem(); focused->inherits("QQuickTextInput"))
            QCOMPARE(focused->property("selectedText").toString(), QString());

        if (flipView) {
            // The keyboard works at once: Return presses the new slide's button.
            if (slide + 1 < 4) {
                QTest::keyClick(window, Qt::Key_Return);
                QTRY_COMPARE(flipView->property("currentIndex").toInt(), slide + 2);
            }
            return;
        }
        if (!left) {
            CloseRecipePanels(page);
            return;
        }
        // Space, then Return once the keyboard has settled again: each presses only what
        // shows (a toggle pressed twice is back where it was). The servings and collections
        // buttons open their dialog or panel again, which takes the keyboard; Escape closes it.
        const QVariant before = left();
        m_standIn.TakeNewRequests();
        const bool dialog = kind == QLatin1String("servings");
        const bool reopens = dialog || kind == QLatin1String("collections");
        QQuickItem *panel = Find(page, QStringLiteral("categoryPanel"));
        for (const Qt::Key key : {Qt::Key_Space, reopens ? Qt::Key_Escape : Qt::Key_Return}) {
            QTest::keyClick(window, key);
            if (dialog && key == Qt::Key_Space) {
                QQuickItem *dialogs = window->property("dialogLayer").value<QQuickItem *>();
                QTRY_VERIFY(ViewModels::DialogManager::OpenDialogCount() == 1 &&
                            dialogs->isAncestorOf(window->activeFocusItem()));
            } else if (dialog) {
                QTRY_VERIFY(window->property("dialogLayer").value<QQuickItem *>()->childItems().isEmpty());
            } else if (reopens) {
                const bool open = key == Qt::Key_Space;
                QTRY_VERIFY(panel->property("open").toBool() == open &&
                            panel->isAncestorOf(window->activeFocusItem()) == open);
            }
            QVERIFY2(QTest::qWaitFor([window] { return IsShown(window->activeFocusItem()); }, 5000),
                     qPrintable(Describe(window->activeFocusItem()) + QStringLiteral(" has the keyboard")));
            WaitUntilStill(window->activeFocusItem());
        }
        QCOMPARE(left(), before);
        QCOMPARE(Writes(m_standIn.TakeNewRequests()), QStringList());
        CloseRecipePanels(page);
    }

    // The collections panel lies over part of the recipe screen, narrow over all of it above
    // the tab's content: opened by a key it takes the keyboard, and Tab stops on nothing under
    // it, where no ring would show.
    void anOpenCollectionsPanelHoldsTheKeyboardAboveWhatItCovers_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 600;
    }

    void anOpenCollectionsPanelHoldsTheKeyboardAboveWhatItCovers()
    {
        QFETCH(int, windowWidth);
        QQuickWindow *window = m_app->Window();
        window->resize(windowWidth, 800);
        QTRY_COMPARE(window->width(), windowWidth);
        QQuickItem *page = Open(QStringLiteral("recipe, ingredients"));
        QVERIFY(page);
        QQuickItem *opener = Find(page, QStringLiteral("categorizeButton"));
        QVERIFY(TabTo([opener](QQuickItem *item) { return item == opener; }));
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *panel = Find(page, QStringLiteral("categoryPanel"));
        QTRY_VERIFY(panel->property("open").toBool());
        WaitUntilStill(panel);
        QVERIFY2(QTest::qWaitFor(
                     [window, panel] {
                         QQuickItem *focused = window->activeFocusItem();
                         return focused && panel->isAncestorOf(focused) && ShowsRing(focused);
                     },
                     5000),
                 qPrintable(Describe(window->activeFocusItem()) + QStringLiteral(" has the keyboard")));
        // Not on the header, whose press un-saves the recipe: Space and Return there write.
        QQuickItem *header = Find(panel, QStringLiteral("collectionHeader"));
        QVERIFY(header);
        QVERIFY2(!header->hasActiveFocus(), "the panel opens on its header");

        // Tab and Shift+Tab walk the open panel's controls, each shown, and stay in it.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int stop = 0; stop < 12; ++stop) {
                QTest::keyClick(window, key);
                QQuickItem *focused = window->activeFocusItem();
                QVERIFY2(IsShown(focused), qPrintable(Describe(focused) + QStringLiteral(" is not shown")));
                QVERIFY2(panel->isAncestorOf(focused),
                         qPrintable(Describe(focused) + QStringLiteral(" is outside the open panel")));
            }
        }
        CloseRecipePanels(page);
    }

    // The search filters' shade lies over the results: while the panel is open, Tab stops on
    // no tile under it, where Return would open a recipe the user cannot see.
    void anOpenFilterPanelKeepsTheKeyboardOffWhatItsShadeCovers()
    {
        QQuickWindow *window = m_app->Window();
        QQuickItem *page = Open(QStringLiteral("search, filters"));
        QVERIFY(page);
        QQuickItem *results = Find(page, QStringLiteral("RecipeList"));
        QVERIFY(results);
        Find(Find(page, QStringLiteral("pageHeader")), QStringLiteral("filterPnl"))
            ->forceActiveFocus(Qt::TabFocusReason);
        // Round to the search box, whose focus closes the panel.
        for (int stop = 0; stop < 40 && page->state() == QLatin1String("FilterOpen"); ++stop) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            QVERIFY2(IsShown(focused), qPrintable(Describe(focused) + QStringLiteral(" is not shown")));
            QVERIFY2(focused != results && !results->isAncestorOf(focused),
                     qPrintable(Describe(focused) + QStringLiteral(" lies under the shade")));
        }
    }

private:
    static Mvvm::Frame *Shell() { return NavigationRootPage::RootFrame(); }

    static QString AccessibleNameOf(QQuickItem *item)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    // Tab, stop by stop, until the focused item is the one wanted; it, or null with the stops
    // walked in the log.
    QQuickItem *TabTo(const std::function<bool(QQuickItem *)> &wanted)
    {
        QQuickWindow *window = m_app->Window();
        QStringList stops;
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            if (focused && wanted(focused))
                return focused;
            stops.append(Describe(focused));
        }
        qWarning().noquote() << "Tab walked:" << stops.join(QStringLiteral(", "));
        return nullptr;
    }

    static const QHash<QString, QString> &SettingsPages()
    {
        static const QHash<QString, QString> pages{
            {QStringLiteral("settings"), QStringLiteral("Orzola.Views.SettingsPage")},
            {QStringLiteral("my account"), QStringLiteral("Orzola.Views.MyAccountPage")},
            {QStringLiteral("dietary preferences"), QStringLiteral("Orzola.Views.DietaryPreferencesPage")},
            {QStringLiteral("about"), QStringLiteral("Orzola.Views.AboutOrzolaPage")},
            {QStringLiteral("feedback"), QStringLiteral("Orzola.Views.FeedbackPage")}};
        return pages;
    }

    // The page a row's screen is on.
    static QString PageOf(const QString &screen)
    {
        if (screen == QLatin1String("home"))
            return homePage;
        if (screen.startsWith(QLatin1String("search")))
            return searchPage;
        if (screen.startsWith(QLatin1String("recipe")))
            return recipePage;
        if (screen == QLatin1String("my zofs"))
            return QStringLiteral("Orzola.Views.MyZofsCategoryPage");
        if (screen == QLatin1String("a collection"))
            return QStringLiteral("Orzola.Views.MyZofsPage");
        return SettingsPages().value(screen.section(QStringLiteral(", "), 0, 0), screen);
    }

    // The screen shown and settled, its panels as the row names them; null when it never came.
    QQuickItem *Open(const QString &screen)
    {
        if (screen.startsWith(QLatin1String("Orzola.Views."))) {
            // A page of the menu, as it arrives: once it has a control.
            if (!Shell()->Navigate(screen))
                return nullptr;
            QQuickItem *page = Settled(Shell(), screen);
            if (!page || !QTest::qWaitFor([page] { return Views::PageContractLink::FirstControl(page); }, 20000))
                return nullptr;
            return page;
        }
        if (screen == QLatin1String("home")) {
            QQuickItem *grid = Find(Shell()->Content(), QStringLiteral("recipeGrid"));
            if (!grid || !QTest::qWaitFor([grid] { return grid->property("count").toInt() > 0; }, 20000))
                return nullptr;
            return Shell()->Content();
        }
        if (screen.startsWith(QLatin1String("search")))
            return OpenSearch(screen);
        if (screen.startsWith(QLatin1String("recipe")))
            return OpenRecipe(screen.section(QStringLiteral(", "), 1));
        if (screen == QLatin1String("my zofs") || screen == QLatin1String("a collection")) {
            if (!Shell()->Navigate(QStringLiteral("Orzola.Views.MyZofsCategoryPage")))
                return nullptr;
            QQuickItem *page = Settled(Shell(), QStringLiteral("Orzola.Views.MyZofsCategoryPage"));
            QQuickItem *grid = page ? Find(page, QStringLiteral("collectionGrid")) : nullptr;
            if (!grid || !QTest::qWaitFor([grid] { return grid->property("count").toInt() > 0; }, 20000))
                return nullptr;
            if (screen == QLatin1String("my zofs"))
                return page;
            Click(ItemAtIndex(grid, 0));
            page = Settled(Shell(), QStringLiteral("Orzola.Views.MyZofsPage"));
            QQuickItem *recipes = page ? Find(page, QStringLiteral("recipeGrid")) : nullptr;
            if (!recipes || !QTest::qWaitFor([recipes] { return recipes->property("count").toInt() > 0; }, 20000))
                return nullptr;
            return page;
        }
        // In the shell, where the menu and the settings' entries show them.
        // A window too short for the page: Tab scrolls the page to each control.
        if (screen.endsWith(QLatin1String(", short window"))) {
            m_app->Window()->resize(1280, 560);
            if (!QTest::qWaitFor([this] { return m_app->Window()->height() == 560; }))
                return nullptr;
        }
        const QString pageType = SettingsPages().value(screen.section(QStringLiteral(", "), 0, 0));
        RefreshesHeard refreshes;
        Mvvm::IoC::Get<Mvvm::EventAggregator>()->Subscribe(&refreshes);
        if (pageType.isEmpty() || !Shell()->Navigate(pageType))
            return nullptr;
        QQuickItem *page = Settled(Shell(), pageType);
        if (page && screen.startsWith(QLatin1String("dietary preferences"))) {
            // The catalogue's chips are there, for the user signed in.
            const auto *viewModel = page->property("viewModel").value<QObject *>();
            if (!QTest::qWaitFor(
                    [page, viewModel, &refreshes] {
                        return FirstChip(page) != nullptr && viewModel->property("IsUserLoggedIn").toBool() &&
                               refreshes.Count > 0;
                    },
                    20000))
                return nullptr;
        }
        if (page && screen == QLatin1String("about") &&
            !QTest::qWaitFor([page] { return page->property("pageLoaded").toBool(); }, 20000))
            return nullptr;
        return page;
    }

    QQuickItem *OpenSearch(const QString &screen)
    {
        if (!Shell()->Navigate(searchPage, QStringLiteral("chicken")))
            return nullptr;
        QQuickItem *page = Settled(Shell(), searchPage);
        QQuickItem *grid = page ? Find(page, QStringLiteral("RecipeList")) : nullptr;
        if (!grid || !QTest::qWaitFor([grid] { return grid->property("count").toInt() > 0; }, 20000))
            return nullptr;
        // The kept page comes back as it was left: its panels closed first.
        for (int panel = 0; panel < 2; ++panel) {
            bool closed = false;
            if (!QMetaObject::invokeMethod(page, "closeInnermostPanel", Q_RETURN_ARG(bool, closed)) || !closed)
                break;
        }
        if (!QTest::qWaitFor([page] { return page->state() == QLatin1String("FilterClosed"); }))
            return nullptr;
        WaitUntilStill(Find(page, QStringLiteral("filterArea")));
        if (screen == QLatin1String("search"))
            return page;
        Click(Find(Find(page, QStringLiteral("pageHeader")), QStringLiteral("filterPnl")));
        if (!QTest::qWaitFor([page] { return page->state() == QLatin1String("FilterOpen"); }))
            return nullptr;
        QQuickItem *area = Find(page, QStringLiteral("filterArea"));
        WaitUntilStill(area);
        if (screen == QLatin1String("search, filters"))
            return page;
        const QString category = screen.endsWith(QLatin1String("prep time")) ? QStringLiteral("prepTimeFilterBtn")
                                                                             : QStringLiteral("cuisinesFilterBtn");
        Click(Find(page, category));
        if (!QTest::qWaitFor([page] { return page->property("isFilterOptionPnlOpen").toBool(); }, 20000))
            return nullptr;
        // Until the options have slid in.
        QQuickItem *pane = Find(area, QStringLiteral("filterPnl"));
        if (!QTest::qWaitFor([pane] { return qFuzzyCompare(pane->property("contentX").toReal(), 240); }))
            return nullptr;
        return page;
    }

    // The kept recipe page's dialogs and panels closed, innermost first.
    static void CloseRecipePanels(QQuickItem *page)
    {
        while (ViewModels::DialogManager::TryCloseDialog()) {
        }
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        bool closed = page && page->metaObject()->indexOfMethod("closeInnermostPanel()") >= 0;
        for (int panel = 0; panel < 2 && closed; ++panel)
            QMetaObject::invokeMethod(page, "closeInnermostPanel", Q_RETURN_ARG(bool, closed));
    }

    QQuickItem *OpenRecipe(const QString &panel)
    {
        if (!Shell()->Navigate(recipePage, QStringLiteral("lemon-tart")))
            return nullptr;
        QQuickItem *page = Settled(Shell(), recipePage);
        QQuickItem *tabs = page ? Find(page, QStringLiteral("TabControl")) : nullptr;
        if (!tabs || !QTest::qWaitFor([tabs] { return tabs->property("itemsCount").toInt() == 3; }, 20000))
            return nullptr;
        if (panel == QLatin1String("collections")) {
            Click(Find(page, QStringLiteral("categorizeButton")));
            QQuickItem *list = Find(page, QStringLiteral("categoryList"));
            if (!QTest::qWaitFor([list] { return list->isVisible() && list->property("count").toInt() > 0; }, 20000))
                return nullptr;
            WaitUntilStill(Find(page, QStringLiteral("categoryPanel")));
            return page;
        }
        const int tab = panel == QLatin1String("ingredients") ? 0 : panel == QLatin1String("nutrition") ? 1 : 2;
        if (!TapHeader(page, tab))
            return nullptr;
        const auto *controller = page->findChild<Views::RecipeDetailTabController *>();
        if (!controller || !QTest::qWaitFor([controller] { return int(controller->TabState()) == 1; }))
            return nullptr;
        WaitUntilStill(Find(page, QStringLiteral("TabContainer")));
        if (tab == 2) {
            QQuickItem *webView = Find(page, QStringLiteral("webView"));
            if (!webView ||
                !QTest::qWaitFor([webView] { return webView->property("loadProgress").toInt() == 100; }, 30000))
                return nullptr;
        }
        return page;
    }

    bool BackHome()
    {
        while (ViewModels::DialogManager::TryCloseDialog()) {
        }
        if (!QTest::qWaitFor([] { return ViewModels::DialogManager::OpenDialogCount() == 0; }))
            return false;
        // A closing alert keeps the keys until it has slid out.
        const auto *layer = m_app->Window()->property("dialogLayer").value<QQuickItem *>();
        if (!layer || !QTest::qWaitFor([layer] { return layer->childItems().isEmpty(); }))
            return false;
        Mvvm::Frame *root = m_app->RootFrame();
        while (root->SourcePageType() != shellPage && root->CanGoBack())
            root->GoBack();
        if (root->SourcePageType() != shellPage && !root->Navigate(shellPage))
            return false;
        if (!QTest::qWaitFor([root] {
                return root->SourcePageType() == shellPage && !root->StackView()->property("busy").toBool() &&
                       Shell() && Shell()->Content();
            }))
            return false;
        Mvvm::Frame *shell = Shell();
        while (shell->SourcePageType() != homePage && shell->CanGoBack())
            shell->GoBack();
        if (shell->SourcePageType() != homePage)
            shell->Navigate(homePage);
        return Settled(shell, homePage) != nullptr;
    }

    static QQuickItem *Settled(Mvvm::Frame *frame, const QString &pageType)
    {
        if (!QTest::qWaitFor(
                [frame, pageType] {
                    return frame->SourcePageType() == pageType && !frame->StackView()->property("busy").toBool();
                },
                10000))
            return nullptr;
        return frame->Content();
    }

    // A press and release at the middle of the item, once it has stopped sliding: the way to a
    // screen is not under test.
    void Click(QQuickItem *item)
    {
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible() && item->isEnabled());
        WaitUntilStill(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(m_app->Window(), centre);
        QTest::mouseClick(m_app->Window(), Qt::LeftButton, {}, centre);
    }

    Testing::TemporaryHome m_home;
    Tests::StandInProcess m_standIn;
    std::unique_ptr<App> m_app;
};

int main(int argc, char *argv[])
{
    return Orzola::Tests::RunInApplication<KeyboardControlsTest>(argc, argv);
}

#include "KeyboardControlsTest.moc"
