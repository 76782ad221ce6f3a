#include "App/App.h"
#include "Mvvm/ActivatedEventArgs.h"
#include "Mvvm/Frame.h"
#include "Mvvm/FrameAttached.h"
#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "RecipeDetailTesting.h"
#include "RunningApp.h"
#include "Settings/AppSettings.h"
#include "StandInProcess.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "Views/Helpers/RecipeDetailTabController.h"
#include "Views/NavigationRootPage.h"
#include "support/RecordingAnalyticsService.h"
#include "support/TemporaryHome.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace Orzola;
using Orzola::Tests::WaitUntilStill;
using namespace Orzola::Tests::RecipeDetail;

namespace {

const QString homePage = QStringLiteral("Orzola.Views.HomePage");
const QString searchPage = QStringLiteral("Orzola.Views.SearchPage");
const QString aboutPage = QStringLiteral("Orzola.Views.AboutOrzolaPage");
const QString recipePage = QStringLiteral("Orzola.Views.RecipeDetailPage");

// The tab panel's states.
constexpr int Minimized = 0;
// The test compares these with the controller's state cast to int, so the numbers have to match
// the controller's own enumeration.
constexpr int Open = 1;
constexpr int Maximized = 2;

// Counts the close events the window gets.
class CloseWatch : public QObject
{
public:
    // Starts at zero for each watch, so a test can expect an exact count.
    int closes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        // False lets the event travel on, so the window still closes while it is being counted.
        return false;
    }
};

} // namespace

// The running application in the shell, against the stand-in program, driven by keys and the
// mouse as a desktop user drives it.
class DesktopInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        // The server runs before the App is made, so that the first requests of the start-up find
        // it. The path of the program comes in as a macro from the build.
        QVERIFY(m_standIn.Start(QStringLiteral(ORZOLA_STANDIN_EXECUTABLE)));
        m_app = std::make_unique<App>();
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        QTRY_VERIFY_WITH_TIMEOUT(m_app->RootFrame() && m_app->RootFrame()->Content(), 30000);
        // A fixed size keeps the layout, and with it the points that are clicked, the same on each
        // run.
        m_app->Window()->resize(1280, 800);
        // Signed in at the stand-in, which lists the collections of its own users only.
        const auto auth = Mvvm::IoC::Get<IAuthenticationService>();
        // waitFor() spins an event loop until the task is done, so the requests of the sign-in can
        // finish while this function waits.
        QCoro::waitFor(auth->LoginAsync(QStringLiteral("demo@example.org"), QStringLiteral("orzola")));
        QVERIFY(QCoro::waitFor(auth->CheckLoggedInLocallyAsync()));
        // The application may have started on another page, such as the tour, and the shell exists
        // only inside NavigationRootPage.
        if (m_app->RootFrame()->SourcePageType() != QLatin1String("Orzola.Views.NavigationRootPage"))
            QVERIFY(m_app->RootFrame()->Navigate(QStringLiteral("Orzola.Views.NavigationRootPage")));
        QTRY_VERIFY_WITH_TIMEOUT(Shell() && Shell()->SourcePageType() == homePage, 30000);
        // Items get active focus only in an active window, and the keyboard tests depend on it.
        QVERIFY(QTest::qWaitForWindowActive(m_app->Window()));
    }

    void init()
    {
        // A failed step may have left the tour in the window.
        if (m_app->RootFrame()->SourcePageType() != QLatin1String("Orzola.Views.NavigationRootPage"))
            QVERIFY(m_app->RootFrame()->Navigate(QStringLiteral("Orzola.Views.NavigationRootPage")));
        // Shell() can still be null right after the navigation, so it is tested before use.
        QTRY_VERIFY_WITH_TIMEOUT(Shell() && Shell()->Content(), 30000);
        QVERIFY(BackHome());
    }

    void cleanupTestCase()
    {
        // The application goes before the server it talks to.
        m_app.reset();
        m_standIn.Stop();
    }

    // Escape, Alt+Left, the mouse's back button and the shell's back button walk one chain,
    // innermost first; each row opens one thing and goes back once.
    void backClosesTheInnermostFirst_data()
    {
        // "open" names what the test opens first, and "way" the key or button that Back() uses
        // once.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("way");
        QTest::newRow("dialog") << "dialog"
                                << "Escape";
        QTest::newRow("filter panel") << "filter panel"
                                      << "Escape";
        QTest::newRow("filter panel, Alt+Left") << "filter panel"
                                                << "Alt+Left";
        QTest::newRow("option panel") << "option panel"
                                      << "Escape";
        QTest::newRow("option panel, the shell's button") << "option panel"
                                                          << "back button";
        QTest::newRow("collections panel") << "collections panel"
                                           << "Escape";
        QTest::newRow("collections panel, the mouse's button") << "collections panel"
                                                               << "mouse";
        QTest::newRow("maximized panel") << "maximized panel"
                                         << "Escape";
        // The web engine takes the keys first and hands back those its page leaves.
        QTest::newRow("maximized panel, from its web page") << "maximized panel, web page"
                                                            << "Escape";
        QTest::newRow("maximized panel, from its web page by Alt+Left") << "maximized panel, web page"
                                                                        << "Alt+Left";
        QTest::newRow("about panel") << "about panel"
                                     << "Escape";
        QTest::newRow("page") << "page"
                              << "Escape";
        // A scrolling column around the control takes the arrows, not Alt+Left.
        QTest::newRow("page, Alt+Left on a radio button") << "settings page, a radio button"
                                                          << "Alt+Left";
    }

    // Opens the thing named by the row, goes back once, and checks that this thing closed while
    // what lies around it stayed. The branches end in the same place: page holds the page under
    // test, except that the page rows expect that very page to be left.
    void backClosesTheInnermostFirst()
    {
        QFETCH(QString, open);
        QFETCH(QString, way);
        QQuickItem *page = nullptr;
        if (open == QLatin1String("settings page, a radio button")) {
            QVERIFY(Shell()->Navigate(QStringLiteral("Orzola.Views.MyAccountPage")));
            page = Settled(QStringLiteral("Orzola.Views.MyAccountPage"));
            QVERIFY(page);
            // The Tab reason makes the focus count as coming from the keyboard, as it would for
            // someone who tabbed there.
            Find(page, QStringLiteral("metric"))->forceActiveFocus(Qt::TabFocusReason);
        } else if (open == QLatin1String("filter panel") || open.startsWith(QLatin1String("option panel"))) {
            page = OpenSearch();
            QVERIFY(page);
            Click(Find(page, QStringLiteral("filterPnl")));
            QTRY_COMPARE(page->state(), QStringLiteral("FilterOpen"));
            // The option panel lies inside the filter panel, so both are opened, and one step back
            // may close only the inner one.
            if (open.startsWith(QLatin1String("option panel"))) {
                // The button sits in an area that is still sliding in, and a click at its old
                // place would miss.
                WaitUntilStill(Find(page, QStringLiteral("filterArea")));
                Click(Find(page, QStringLiteral("prepTimeFilterBtn")));
                QTRY_VERIFY(page->property("isFilterOptionPnlOpen").toBool());
            }
        } else if (open == QLatin1String("about panel")) {
            QVERIFY(Shell()->Navigate(aboutPage));
            page = Settled(aboutPage);
            QVERIFY(page);
            // The header list has its entries only once the page has loaded; without this wait
            // there may be no first item.
            QTRY_VERIFY(page->property("pageLoaded").toBool());
            QQuickItem *first = ItemAtIndex(Find(page, QStringLiteral("headerListView")), 0);
            QVERIFY(first);
            Click(first);
            QTRY_VERIFY(page->property("tabOpen").toBool());
        } else {
            // The remaining rows start from a recipe. The row "page" opens nothing more, so there
            // the recipe page itself is the innermost thing.
            page = OpenRecipe();
            QVERIFY(page);
            if (open == QLatin1String("dialog")) {
                // The first header holds the ingredients, and the servings button is part of that
                // tab.
                QVERIFY(TapHeader(page, 0));
                Click(Find(page, QStringLiteral("servingsButton")));
                QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
            } else if (open == QLatin1String("collections panel")) {
                Click(Find(page, QStringLiteral("categorizeButton")));
                QTRY_VERIFY(page->property("categoryOpen").toBool());
            } else if (open.startsWith(QLatin1String("maximized panel"))) {
                QVERIFY(Maximize(page));
                if (open.endsWith(QLatin1String("web page"))) {
                    QQuickItem *webView = Find(page, QStringLiteral("webView"));
                    QVERIFY(webView);
                    // The key should meet a loaded web page, since the path under test leads
                    // through the web engine and back.
                    QTRY_VERIFY_WITH_TIMEOUT(webView->property("loadProgress").toInt() == 100, 30000);
                    webView->forceActiveFocus(Qt::MouseFocusReason);
                    QTRY_VERIFY(webView->hasActiveFocus());
                }
            }
        }

        Back(way);

        // Nothing was open on these pages, so the step back leaves them for home.
        if (open == QLatin1String("page") || open.startsWith(QLatin1String("settings page"))) {
            QTRY_COMPARE(Shell()->SourcePageType(), homePage);
            return;
        }
        if (open == QLatin1String("dialog")) {
            QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        } else if (open == QLatin1String("filter panel")) {
            QTRY_COMPARE(page->state(), QStringLiteral("FilterClosed"));
        } else if (open.startsWith(QLatin1String("option panel"))) {
            QTRY_VERIFY(!page->property("isFilterOptionPnlOpen").toBool());
            // The filter panel around the option panel must have survived the same key.
            QCOMPARE(page->state(), QStringLiteral("FilterOpen"));
        } else if (open == QLatin1String("collections panel")) {
            QTRY_VERIFY(!page->property("categoryOpen").toBool());
        } else if (open.startsWith(QLatin1String("maximized panel"))) {
            // A maximized panel falls back to open, one step, and not all the way to minimized.
            QTRY_COMPARE(TabState(page), Open);
        } else if (open == QLatin1String("about panel")) {
            QTRY_VERIFY(!page->property("tabOpen").toBool());
        }
        // Only the innermost closed: the page is still there.
        QTest::qWait(50);
        QCOMPARE(Shell()->Content(), page);
    }

    // Tab reaches the header strip, the arrows walk it, Enter and Space tap a header; every
    // stop shows its ring.
    void theRecipeReadsFromTheKeyboard()
    {
        QQuickItem *page = OpenRecipe();
        QVERIFY(page);
        QQuickItem *headers = Find(page, QStringLiteral("headerListView"));
        QVERIFY(headers);

        // From the shell's top bar the page's stops come in order: the buttons over the
        // picture, each with its ring, then the header strip.
        Find(m_app->Window()->contentItem(), QStringLiteral("menuButton"))->forceActiveFocus(Qt::TabFocusReason);
        QStringList stops;
        // Twelve presses are the limit, so a focus that goes round in circles fails the check
        // below instead of hanging the test.
        for (int i = 0; i < 12 && !headers->hasActiveFocus(); ++i) {
            QTest::keyClick(m_app->Window(), Qt::Key_Tab);
            QQuickItem *focused = m_app->Window()->activeFocusItem();
            QVERIFY(focused);
            stops.append(focused->objectName());
            // The strip is left out because its headers have rings of their own, which
            // HeaderRing() finds.
            if (page->isAncestorOf(focused) && !headers->isAncestorOf(focused)) {
                QQuickItem *ring = Find(focused, QStringLiteral("focusRing"));
                QVERIFY2(ring && ring->isVisible(), qPrintable(focused->objectName() + QStringLiteral(" has no ring")));
            }
        }
        QVERIFY2(headers->hasActiveFocus(), qPrintable(stops.join(QLatin1Char(','))));
        // Controls of the shell's top bar may come first, so the four expected stops are counted
        // from the Zof button on.
        const qsizetype zoff = stops.indexOf(QStringLiteral("zoffButton"));
        QVERIFY2(zoff >= 0, qPrintable(stops.join(QLatin1Char(','))));
        QCOMPARE(stops.mid(zoff, 4), QStringList({QStringLiteral("zoffButton"), QStringLiteral("categorizeButton"),
                                                  QStringLiteral("shareButton"), QStringLiteral("pictureBackButton")}));
        QCOMPARE(headers->property("currentIndex").toInt(), 0);
        QVERIFY(HeaderRing(headers, 0)->isVisible());

        // Arrows move between the headers without opening or switching the tab shown; Enter
        // and Space are taps, and each tab a tap opens is a visit.
        const auto visits = std::make_shared<RecordingAnalyticsService>();
        // Put in place only now, so the list holds no visit from opening the recipe.
        Mvvm::IoC::Container()->Instance<IAnalyticsService>(visits);
        // Two positions are at work: currentIndex is the tab shown, while the ring marks the
        // header that has the keyboard. An arrow moves the ring alone, so the index stays 0 and
        // the ring goes to header 1.
        QTest::keyClick(m_app->Window(), Qt::Key_Right);
        QCOMPARE(headers->property("currentIndex").toInt(), 0);
        QVERIFY(HeaderRing(headers, 1)->isVisible());
        QVERIFY(!HeaderRing(headers, 0)->isVisible());
        QCOMPARE(TabState(page), Minimized);
        QTest::keyClick(m_app->Window(), Qt::Key_Return);
        QTRY_COMPARE(TabState(page), Open);
        QCOMPARE(headers->property("currentIndex").toInt(), 1);
        QVERIFY(Find(page, QStringLiteral("nutrientCalories")));
        // The ring is still on the tab shown, and a tap on the tab shown closes the panel.
        QTest::keyClick(m_app->Window(), Qt::Key_Space);
        QTRY_COMPARE(TabState(page), Minimized);
        // The ring moves back to header 0 while tab 1 remains the current one, even in the closed
        // panel.
        QTest::keyClick(m_app->Window(), Qt::Key_Left);
        QCOMPARE(headers->property("currentIndex").toInt(), 1);
        QVERIFY(HeaderRing(headers, 0)->isVisible());
        QTest::keyClick(m_app->Window(), Qt::Key_Enter);
        QTRY_COMPARE(TabState(page), Open);
        QCOMPARE(headers->property("currentIndex").toInt(), 0);
        // While open, an arrow switches nothing; the press on another header switches the tab.
        QTest::keyClick(m_app->Window(), Qt::Key_Right);
        QCOMPARE(headers->property("currentIndex").toInt(), 0);
        QTest::keyClick(m_app->Window(), Qt::Key_Return);
        // No waiting here: with the panel already open, the tab changes within the key press and
        // nothing has to slide.
        QCOMPARE(headers->property("currentIndex").toInt(), 1);
        QCOMPARE(TabState(page), Open);
        // The four entries match the four taps so far: Return on header 1, Space on it again,
        // Enter on header 0 and Return on header 1. The arrows in between add none.
        QCOMPARE(visits->PageVisits,
                 (QStringList{QStringLiteral("Recipe Nutrition"), QStringLiteral("Recipe Nutrition"),
                              QStringLiteral("Recipe Ingredients"), QStringLiteral("Recipe Nutrition")}));
        // From tab 1 the ring goes to header 0, so the first Space switches the tab and leaves the
        // panel open; the second hits the tab now shown and closes it. The third opens it again
        // for the steps below.
        QTest::keyClick(m_app->Window(), Qt::Key_Left);
        QTest::keyClick(m_app->Window(), Qt::Key_Space);
        QCOMPARE(TabState(page), Open);
        QCOMPARE(headers->property("currentIndex").toInt(), 0);
        QTest::keyClick(m_app->Window(), Qt::Key_Space);
        QTRY_COMPARE(TabState(page), Minimized);
        QTest::keyClick(m_app->Window(), Qt::Key_Space);
        QTRY_COMPARE(TabState(page), Open);

        // On to the maximize toggle, the servings button and the lines.
        for (const char *name : {"MaximizeButton", "servingsButton", "ingredientLines"}) {
            QTest::keyClick(m_app->Window(), Qt::Key_Tab);
            QVERIFY2(Find(page, QLatin1String(name))->hasActiveFocus(), name);
        }
        QQuickItem *lines = Find(page, QStringLiteral("ingredientLines"));
        QTest::keyClick(m_app->Window(), Qt::Key_Down);
        QCOMPARE(lines->property("currentIndex").toInt(), 1);
        // Shift+Tab has to leave the list as a whole and not step back through its lines.
        QTest::keyClick(m_app->Window(), Qt::Key_Backtab);
        QCOMPARE(m_app->Window()->activeFocusItem()->objectName(), QStringLiteral("servingsButton"));
        QTest::keyClick(m_app->Window(), Qt::Key_Return);
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
        QTest::keyClick(m_app->Window(), Qt::Key_Escape);
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);

        // The dialog gives the focus back to its button; Return on the toggle maximizes as a click does.
        QTRY_COMPARE(m_app->Window()->activeFocusItem()->objectName(), QStringLiteral("servingsButton"));
        // The toggle comes before the servings button in the tab order, so one step back reaches
        // it.
        QTest::keyClick(m_app->Window(), Qt::Key_Backtab);
        QCOMPARE(m_app->Window()->activeFocusItem()->objectName(), QStringLiteral("MaximizeButton"));
        QTest::keyClick(m_app->Window(), Qt::Key_Return);
        QTRY_COMPARE(TabState(page), Maximized);
        QTest::keyClick(m_app->Window(), Qt::Key_Escape);
        QTRY_COMPARE(TabState(page), Open);
    }

    // The arrows walk the nutrition rows shown and pass over those of nutrients without an
    // estimate, which are hidden.
    void theNutritionRowsSkipTheHiddenOnes_data()
    {
        // "down" begins with the row the walk starts from, while "up" lists only what follows the
        // key presses.
        QTest::addColumn<QString>("recipeId");
        QTest::addColumn<QList<int>>("down");
        QTest::addColumn<QList<int>>("up");
        // Row 6 is hidden, so Down goes from 5 to 7. The second 8 is a press on the last row that
        // leads nowhere, and the walk up ends with two zeros for the same reason.
        QTest::newRow("no fiber") << QStringLiteral("lemon-tart") << QList<int>{0, 1, 2, 3, 4, 5, 7, 8, 8}
                                  << QList<int>{7, 5, 4, 3, 2, 1, 0, 0};
        // With rows 6 and 7 both hidden the step goes straight from 5 to 8, so more than one
        // hidden row has to be skipped at once.
        QTest::newRow("no fiber, no sugars") << QStringLiteral("herb-roast-chicken")
                                             << QList<int>{0, 1, 2, 3, 4, 5, 8, 8} << QList<int>{5, 4, 3, 2, 1, 0, 0};
        // Here row 7 is the hidden one, next to the last, so the step is from 6 to 8.
        QTest::newRow("no sugars, by the last row")
            << QStringLiteral("tomato-basil-soup") << QList<int>{0, 1, 2, 3, 4, 5, 6, 8, 8}
            << QList<int>{6, 5, 4, 3, 2, 1, 0, 0};
    }

    void theNutritionRowsSkipTheHiddenOnes()
    {
        QFETCH(QString, recipeId);
        QFETCH(QList<int>, down);
        QFETCH(QList<int>, up);
        QQuickItem *page = OpenRecipe(recipeId);
        QVERIFY(page);
        QVERIFY(TapHeader(page, 1));
        QTRY_VERIFY(Find(page, QStringLiteral("nutrientCalories")));
        QQuickItem *rows = Find(page, QStringLiteral("nutrientRows"));
        QVERIFY(rows);
        QTRY_VERIFY(rows->isVisible());
        rows->forceActiveFocus(Qt::TabFocusReason);
        // The expected walks begin at row 0, whatever row the list had chosen itself.
        rows->setProperty("currentIndex", 0);
        // Presses the key the given number of times and notes the row after each press, so a row
        // that is passed over never shows up in the list.
        const auto walk = [&](Qt::Key key, qsizetype steps) {
            QList<int> seen;
            for (qsizetype i = 0; i < steps; ++i) {
                QTest::keyClick(m_app->Window(), key);
                seen.append(rows->property("currentIndex").toInt());
            }
            return seen;
        };
        // The starting row is put in by hand, so nine expected rows need only eight presses.
        QList<int> walked{0};
        walked += walk(Qt::Key_Down, down.size() - 1);
        QCOMPARE(walked, down);
        // Continues from where the walk down ended, the last row.
        QCOMPARE(walk(Qt::Key_Up, up.size()), up);
    }

    // A Zof on the recipe page pops "Zof!" over its button; taking the Zof back pops nothing.
    void theRecipesZofPopsItsText()
    {
        QQuickItem *page = OpenRecipe(QStringLiteral("greek-salad"));
        QVERIFY(page);
        QQuickItem *button = Find(page, QStringLiteral("zoffButton"));
        QQuickItem *pop = Find(page, QStringLiteral("ZoffTextAnimation"));
        QVERIFY(button && pop);
        QTRY_VERIFY(button->isVisible() && button->isEnabled());
        // From a known state: not Zofed.
        if (button->property("checked").toBool()) {
            // A Zof may be left from earlier, and the click below must add one, not remove it. The
            // removal is waited out so that its effects cannot mix with the next click.
            Click(button);
            QTRY_VERIFY(!button->property("checked").toBool());
            QTRY_VERIFY(!pop->property("running").toBool());
        }

        Click(button);
        QTRY_VERIFY(button->property("checked").toBool());
        // Checked at once, because the animation ends by itself and a later look could miss it.
        QVERIFY(pop->property("running").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!pop->property("running").toBool(), 5000);
        // The service took it: the button stays Zofed.
        QVERIFY(button->property("checked").toBool());

        Click(button);
        QTRY_VERIFY(!button->property("checked").toBool());
        // By now the button has changed; an animation started by that change would be running at
        // this moment.
        QVERIFY(!pop->property("running").toBool());
    }

    // Maximized, the headers are above the window: its own toggle, Escape, a drag down or the
    // wheel at the top of the directions bring the panel back.
    void theMaximizedPanelComesBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("toggle") << "toggle";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("drag") << "drag";
        QTest::newRow("wheel") << "wheel";
    }

    void theMaximizedPanelComesBack()
    {
        QFETCH(QString, way);
        QQuickItem *page = OpenRecipe();
        QVERIFY(page);
        QVERIFY(Maximize(page));
        QQuickItem *top = Find(page, QStringLiteral("directionsTop"));
        QQuickItem *restore = Find(page, QStringLiteral("RestoreButton"));
        QVERIFY(top && restore);
        QTRY_VERIFY(restore->isVisible());
        QVERIFY(restore->property("checked").toBool());
        const QRectF onScreen = restore->mapRectToScene(QRectF(0, 0, restore->width(), restore->height()));
        // The whole toggle has to lie within the window, not just a part of it, or the panel could
        // not be brought back with the mouse.
        QVERIFY(QRectF(QPointF(0, 0), m_app->Window()->size()).contains(onScreen));
        // The directions' own bar stays below the strip.
        QQuickItem *navigationBar = Find(page, QStringLiteral("NavigationBar"));
        QVERIFY(navigationBar);
        // Half a pixel is allowed for positions that are not whole numbers.
        QTRY_VERIFY(navigationBar->mapToScene(QPointF(0, 0)).y() >= top->height() - 0.5);

        // A point on the strip in window coordinates, used by both the drag and the wheel.
        const QPoint middle = top->mapToScene(QPointF(top->width() / 3, top->height() / 2)).toPoint();
        if (way == QLatin1String("toggle")) {
            Click(restore);
        } else if (way == QLatin1String("Escape")) {
            QTest::keyClick(m_app->Window(), Qt::Key_Escape);
        } else if (way == QLatin1String("drag")) {
            // The drag moves down in six steps of 12 pixels, 72 in all. Separate moves are needed
            // because a drag is recognised from movement past a threshold, which a bare press and
            // release would not give.
            QTest::mousePress(m_app->Window(), Qt::LeftButton, {}, middle);
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(m_app->Window(), middle + QPoint(0, 12 * step));
            QTest::mouseRelease(m_app->Window(), Qt::LeftButton, {}, middle + QPoint(0, 72));
        } else {
            // An angle of -120 is one notch of a common mouse wheel turned towards the user. There
            // is no scroll phase, as with a plain wheel, and sendEvent() delivers the event before
            // it returns.
            QWheelEvent wheel(middle, m_app->Window()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_app->Window(), &wheel);
        }
        QTRY_COMPARE(TabState(page), Open);
        QTRY_VERIFY(!restore->isVisible());
        // The panel has a toggle of its own, which must agree that it is no longer maximized.
        QVERIFY(!Find(page, QStringLiteral("MaximizeButton"))->property("checked").toBool());
    }

    // Only the directions come back by a drag down or the wheel over the strip, and only there does
    // it show its handle; every tab comes back by its toggle.
    void theStripTakesDragsOnlyWhereTheyAct_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("way");
        for (const char *way : {"drag", "wheel"}) {
            QTest::addRow("ingredients, %s", way) << 0 << QString::fromLatin1(way);
            QTest::addRow("nutrition, %s", way) << 1 << QString::fromLatin1(way);
            QTest::addRow("directions, %s", way) << 2 << QString::fromLatin1(way);
        }
    }

    void theStripTakesDragsOnlyWhereTheyAct()
    {
        QFETCH(int, tab);
        QFETCH(QString, way);
        // The third tab, index 2, is the only one whose strip takes part in dragging.
        const bool directions = tab == 2;
        QQuickItem *page = OpenRecipe();
        QVERIFY(page);
        QVERIFY(Maximize(page, tab));
        QQuickItem *top = Find(page, QStringLiteral("directionsTop"));
        QQuickItem *handle = Find(page, QStringLiteral("grabHandle"));
        QVERIFY(top && handle);
        QTRY_VERIFY(top->isVisible());
        QCOMPARE(handle->isVisible(), directions);
        // For the other tabs the gesture area is switched off, which is why the same movement does
        // nothing there.
        QCOMPARE(Find(page, QStringLiteral("directionsTopGestures"))->isEnabled(), directions);

        const QPoint middle = top->mapToScene(QPointF(top->width() / 3, top->height() / 2)).toPoint();
        if (way == QLatin1String("drag")) {
            QTest::mousePress(m_app->Window(), Qt::LeftButton, {}, middle);
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(m_app->Window(), middle + QPoint(0, 12 * step));
            QTest::mouseRelease(m_app->Window(), Qt::LeftButton, {}, middle + QPoint(0, 72));
        } else {
            QWheelEvent wheel(middle, m_app->Window()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_app->Window(), &wheel);
        }
        if (directions) {
            QTRY_COMPARE(TabState(page), Open);
        } else {
            // The events were delivered synchronously, so a reaction of the strip would have begun
            // by now; the click on the toggle then shows that this tab can still come back.
            QCOMPARE(TabState(page), Maximized);
            Click(Find(page, QStringLiteral("RestoreButton")));
            QTRY_COMPARE(TabState(page), Open);
        }
    }

    // Wherever the search screen comes from, typing goes into its box and replaces the text
    // the box held.
    void theSearchBoxHasTheKeyboardOnArrival_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("Ctrl+F") << "Ctrl+F";
        QTest::newRow("Ctrl+F on the search screen") << "Ctrl+F again";
        QTest::newRow("Ctrl+F in the search box") << "Ctrl+F in the box";
        QTest::newRow("voice command") << "voice";
    }

    void theSearchBoxHasTheKeyboardOnArrival()
    {
        QFETCH(QString, way);
        {
            // The box holds an earlier search.
            QQuickItem *page = OpenSearch();
            QVERIFY(page);
            // Set directly, without typing, so the box holds a text but has not been searched from
            // the keyboard.
            Find(page, QStringLiteral("controlsSearchBox"))->setProperty("text", QStringLiteral("chicken"));
            // Two of the rows test the shortcut on the search screen itself, so they stay; the
            // others have to arrive from home.
            if (way != QLatin1String("Ctrl+F again") && way != QLatin1String("Ctrl+F in the box"))
                QVERIFY(BackHome());
        }
        if (way == QLatin1String("menu")) {
            // SearchIndex is the place of the search entry in the shell's menu list.
            Click(ItemAtIndex(Find(m_app->Window()->contentItem(), QStringLiteral("navMenuList")),
                              NavigationRootPage::SearchIndex));
        } else if (way == QLatin1String("Ctrl+F")) {
            QTest::keyClick(m_app->Window(), Qt::Key_F, Qt::ControlModifier);
        } else if (way == QLatin1String("Ctrl+F again")) {
            QVERIFY(OpenSearch());
            // The list takes the keyboard first, since the shortcut would prove nothing if the box
            // already had it.
            Find(Shell()->Content(), QStringLiteral("RecipeList"))->forceActiveFocus();
            QTest::keyClick(m_app->Window(), Qt::Key_F, Qt::ControlModifier);
        } else if (way == QLatin1String("Ctrl+F in the box")) {
            // The search box wraps the real text input, and focus and selection have to be read
            // from that inner field.
            QQuickItem *field =
                Find(Shell()->Content(), QStringLiteral("controlsSearchBox"))->property("field").value<QQuickItem *>();
            field->forceActiveFocus(Qt::MouseFocusReason);
            // A click-like focus selects nothing. So if the typing below replaces the old text, it
            // is the shortcut that selected it.
            QVERIFY(field->property("selectedText").toString().isEmpty());
            QTest::keyClick(m_app->Window(), Qt::Key_F, Qt::ControlModifier);
        } else {
            // Hands the running application a set of command-line arguments, which must lead to
            // the search screen just as the menu does.
            m_app->ActivateForwarded({QStringLiteral("--voice-command"), QStringLiteral("searchRecipesWithIngredient"),
                                      QStringLiteral("--ingredient"), QStringLiteral("egg")});
        }
        QTRY_COMPARE_WITH_TIMEOUT(Shell()->SourcePageType(), searchPage, 10000);
        // The page type changes before the transition ends, and the checks below need the page at
        // rest.
        QTRY_VERIFY(!Shell()->StackView()->property("busy").toBool());
        QQuickItem *box = Find(Shell()->Content(), QStringLiteral("controlsSearchBox"));
        QVERIFY(box);
        QTRY_VERIFY(box->property("field").value<QQuickItem *>()->hasActiveFocus());
        // There has to be a text to replace: without a selection, typing after "chicken" would
        // give "chickensoup" or the like.
        QVERIFY(!box->property("text").toString().isEmpty());
        for (const char key : {'s', 'o', 'u', 'p'})
            QTest::keyClick(m_app->Window(), key);
        QCOMPARE(box->property("text").toString(), QStringLiteral("soup"));
        QCOMPARE(m_app->Window()->title(), QStringLiteral("Search \u2013 Orzola"));
    }

    // Opening a page puts the keyboard in it: the control the page names, or its first control,
    // before the shell's top bar and menu (one Shift+Tab leaves the page). A page left for
    // another one gets back the control it had.
    void thePageHasTheKeyboardOnArrival_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("pageType");
        QTest::addColumn<QString>("parameter");
        // The control expected, where it is not the first one.
        QTest::addColumn<QString>("control");
        // Every screen of the menu, by a click and by keys; the search box has the keyboard on
        // the search screen, elsewhere the first control has it.
        for (const QString &page : NavigationRootPage::MenuPages()) {
            const QString control = page == searchPage ? QStringLiteral("controlsSearchBox") : QString();
            // Keeps the part after the last dot, so "Orzola.Views.HomePage" gives a row name with
            // "HomePage".
            const QString name = page.section(QLatin1Char('.'), -1);
            QTest::addRow("%s, by the menu", qPrintable(name)) << "menu" << page << QString() << control;
            QTest::addRow("%s, by the menu's keys", qPrintable(name)) << "menu keys" << page << QString() << control;
        }
        QTest::newRow("recipe, by a tile") << "tile" << recipePage << QString() << QString();
        // Its share button waits for the recipes; Space on the grid would un-Zof one.
        QTest::newRow("a collection") << "open" << QStringLiteral("Orzola.Views.MyZofsPage") << QStringLiteral("Baking")
                                      << "shareButton";
        QTest::newRow("my account") << "open" << QStringLiteral("Orzola.Views.MyAccountPage") << QString() << QString();
        QTest::newRow("about") << "open" << aboutPage << QString() << QString();
        QTest::newRow("home, back from a recipe") << "back" << homePage << QString() << "recipeGrid";
        QTest::newRow("settings, back from an entry by keys")
            << "back to settings" << QStringLiteral("Orzola.Views.SettingsPage") << QString() << QString();
    }

    // Goes to the page in the given way, waits until the keyboard is somewhere inside it, and then
    // decides which control to expect. A control named by the row comes first, then one the page
    // declares; failing both, it must be the first control, which is shown by leaving the page
    // with one Shift+Tab. On a way back the earlier control is expected instead.
    void thePageHasTheKeyboardOnArrival()
    {
        QFETCH(QString, way);
        QFETCH(QString, pageType);
        QFETCH(QString, parameter);
        QFETCH(QString, control);
        QQuickWindow *window = m_app->Window();
        QQuickItem *grid = Find(Shell()->Content(), QStringLiteral("recipeGrid"));
        QVERIFY(grid);
        // The home feed fills the grid after the page shows, and the rows that open a tile need
        // one.
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() > 0, 20000);
        // The very item that had the keyboard, which can be compared by address because the page
        // is kept.
        QQuickItem *left = nullptr;
        // The entry the keyboard left Settings from, which is made anew on the way back.
        QString leftEntry;
        // A ring is expected only for someone using the keyboard, so ways that use the mouse or
        // call Navigate() directly are left out.
        const bool byKeys = way != QLatin1String("menu") && way != QLatin1String("open");
        if (way == QLatin1String("menu keys")) {
            // Choosing home while home is shown would be no arrival, so this row starts from the
            // search screen.
            if (pageType == homePage)
                QVERIFY(OpenSearch());
            const QList<Views::Controls::NavMenuItem> &entries = NavigationRootPage::Current()->NavList();
            const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                            [&](const auto &item) { return item.DestPage == pageType; });
            QVERIFY(entry != entries.cend());
            QQuickItem *menu = Find(window->contentItem(), QStringLiteral("navMenuList"));
            menu->forceActiveFocus(Qt::TabFocusReason);
            // The list view shows the entries in the order of NavList(), so the distance from its
            // start is the row to choose.
            menu->setProperty("currentIndex", int(entry - entries.cbegin()));
            QTest::keyClick(window, Qt::Key_Return);
        } else if (way == QLatin1String("back to settings")) {
            QVERIFY(Shell()->Navigate(pageType));
            QQuickItem *settings = Settled(pageType);
            QVERIFY(settings);
            QTRY_VERIFY(window->activeFocusItem() && settings->isAncestorOf(window->activeFocusItem()));
            // Three steps from the first control lead to the fourth entry, and the name is checked
            // so that a changed order is noticed here.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(window, Qt::Key_Tab);
            leftEntry = NameOf(window->activeFocusItem());
            QCOMPARE(leftEntry, QStringLiteral("Feedback"));
            QTest::keyClick(window, Qt::Key_Return);
            QQuickItem *feedback = Settled(QStringLiteral("Orzola.Views.FeedbackPage"));
            QVERIFY(feedback);
            QTRY_VERIFY(window->activeFocusItem() && feedback->isAncestorOf(window->activeFocusItem()));
            // A sub-page reached by keys rings its first control too.
            QTRY_VERIFY(ShowsRing(window->activeFocusItem()));
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        } else if (way == QLatin1String("menu")) {
            if (pageType == homePage)
                QVERIFY(OpenSearch());
            const QList<Views::Controls::NavMenuItem> &entries = NavigationRootPage::Current()->NavList();
            const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                            [&](const auto &item) { return item.DestPage == pageType; });
            QVERIFY(entry != entries.cend());
            Click(
                ItemAtIndex(Find(window->contentItem(), QStringLiteral("navMenuList")), int(entry - entries.cbegin())));
        } else if (way == QLatin1String("tile") || way == QLatin1String("back")) {
            // A tile opened by the keyboard: the grid has it.
            grid->forceActiveFocus(Qt::TabFocusReason);
            // Taken before the arrow and Return, while the keyboard is on the grid; coming back
            // has to restore exactly this item.
            if (way == QLatin1String("back"))
                left = window->activeFocusItem();
            // The first arrow chooses the tile the grid holds.
            QTest::keyClick(window, Qt::Key_Right);
            QTest::keyClick(window, Qt::Key_Return);
            QVERIFY(Settled(recipePage));
            if (way == QLatin1String("back"))
                QTest::keyClick(window, Qt::Key_Escape);
        } else {
            QVERIFY(Shell()->Navigate(pageType, parameter.isEmpty() ? QVariant() : QVariant(parameter)));
        }
        QQuickItem *page = Settled(pageType);
        QVERIFY(page);
        // The focus may be placed after the transition, and for a moment there may be no focused
        // item at all.
        QTRY_VERIFY(window->activeFocusItem() && page->isAncestorOf(window->activeFocusItem()));
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY(focused->isVisible());
        if (left)
            QCOMPARE(focused, left);
        if (!leftEntry.isEmpty())
            QCOMPARE(NameOf(focused), leftEntry);
        // A text box shows its caret instead.
        if (byKeys && !focused->inherits("QQuickTextInput"))
            QTRY_VERIFY2(ShowsRing(focused), qPrintable(focused->objectName() + QStringLiteral(" shows no ring")));
        // The control the page names, where it names one.
        const auto *declared = Mvvm::FrameAttached::Of(page);
        // Null when the page names no control, or declares nothing to the frame.
        QQuickItem *initial = declared ? declared->InitialFocus() : nullptr;
        // The row's control is tested with its children as well, since the focus may sit in an
        // inner part, such as the text field of the search box.
        if (!control.isEmpty()) {
            QQuickItem *expected = Find(page, control);
            QVERIFY(expected);
            // A control that waits for the page's content takes the keyboard once it can.
            QTRY_VERIFY2(expected == window->activeFocusItem() || expected->isAncestorOf(window->activeFocusItem()),
                         qPrintable(NameOf(window->activeFocusItem())));
        } else if (initial && leftEntry.isEmpty() && !left) {
            QVERIFY2(initial == focused || initial->isAncestorOf(focused), qPrintable(NameOf(focused)));
        } else if (leftEntry.isEmpty()) {
            // If the focused control is the first one, the previous stop lies outside the page.
            QTest::keyClick(window, Qt::Key_Backtab);
            QVERIFY2(!page->isAncestorOf(window->activeFocusItem()),
                     qPrintable(window->activeFocusItem()->objectName()));
        }
    }

    // Only the user's own move to the search box closes the filters; the page placing the
    // keyboard there on arrival leaves them as they were, and the filter button still agrees.
    void onlyTheUsersFocusClosesTheFilters_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("closes");
        QTest::newRow("arrival by the menu") << "menu" << false;
        QTest::newRow("arrival by back") << "back" << false;
        QTest::newRow("a click in the box") << "click" << true;
        QTest::newRow("Ctrl+F") << "Ctrl+F" << true;
    }

    void onlyTheUsersFocusClosesTheFilters()
    {
        QFETCH(QString, way);
        QFETCH(bool, closes);
        QQuickWindow *window = m_app->Window();
        QQuickItem *page = OpenSearch();
        QVERIFY(page);
        QQuickItem *header = Find(page, QStringLiteral("pageHeader"));
        QQuickItem *box = Find(page, QStringLiteral("controlsSearchBox"));
        QVERIFY(header && box);
        Click(Find(page, QStringLiteral("filterPnl")));
        QTRY_COMPARE(page->state(), QStringLiteral("FilterOpen"));
        WaitUntilStill(Find(page, QStringLiteral("filterArea")));
        // Opening the filters must not have put the keyboard in the box, or the move under test
        // would not be a move.
        QVERIFY(!box->property("field").value<QQuickItem *>()->hasActiveFocus());

        if (way == QLatin1String("menu")) {
            // The menu has to bring the search screen back from elsewhere, so home is shown first.
            QVERIFY(Shell()->Navigate(homePage));
            QVERIFY(Settled(homePage));
            Click(ItemAtIndex(Find(window->contentItem(), QStringLiteral("navMenuList")),
                              NavigationRootPage::SearchIndex));
        } else if (way == QLatin1String("back")) {
            // The recipe covers the search screen, and going back uncovers it with the filters as
            // they were.
            QVERIFY(Shell()->Navigate(recipePage, QStringLiteral("lemon-tart")));
            QVERIFY(Settled(recipePage));
            QVERIFY(Shell()->GoBack());
        } else if (way == QLatin1String("click")) {
            Click(box);
        } else {
            QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        }
        // The same item has to come back: a new page would start with closed filters and say
        // nothing about keeping them.
        QCOMPARE(Settled(searchPage), page);
        QTRY_VERIFY(box->property("field").value<QQuickItem *>()->hasActiveFocus());
        const QString expected = closes ? QStringLiteral("FilterClosed") : QStringLiteral("FilterOpen");
        QTRY_COMPARE(page->state(), expected);
        // Where the filters stay open, the check above passes at once. The pause gives a late
        // close time to happen before the state is read again.
        QTest::qWait(50);
        QCOMPARE(page->state(), expected);
        // The header keeps a value of its own for the button, which could drift from the page's
        // state.
        QCOMPARE(header->property("IsFilterPanelOpen").toBool(), !closes);
        // The next tap on the filter button toggles what is shown.
        Click(Find(page, QStringLiteral("filterPnl")));
        QTRY_COMPARE(page->state(), closes ? QStringLiteral("FilterOpen") : QStringLiteral("FilterClosed"));
        // In these rows the tap has opened the filters again, so one step back closes them for the
        // next test; in the others the tap itself has closed them.
        if (closes) {
            QVERIFY(NavigationRootPage::Current()->GoBack());
            QTRY_COMPARE(page->state(), QStringLiteral("FilterClosed"));
        }
    }

    // F5 and Ctrl+R reload the home feed as a tap on the refresh bar does.
    void reloadKeysReloadTheHomeFeed_data()
    {
        // Key and modifiers are kept as plain ints and cast back where they are used.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier);
    }

    void reloadKeysReloadTheHomeFeed()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QQuickItem *home = Shell()->Content();
        const auto *refresh = home->property("refreshState").value<QObject *>();
        QVERIFY(refresh);
        // The first load has to be over, or its request could be taken for the one the key causes.
        QTRY_VERIFY_WITH_TIMEOUT(!refresh->property("IsLoading").toBool(), 20000);
        // Called just before the key, so that earlier requests to the feed do not count.
        m_standIn.TakeNewRequests();
        QTest::keyClick(m_app->Window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(m_standIn.ReceivedLike(QStringLiteral("GET /mapi/v6/homefeed")), 20000);
        QCOMPARE(m_app->Window()->title(), QStringLiteral("Home \u2013 Orzola"));
    }

    // The window is named after the page shown, and after its recipe or collection.
    void theWindowTitleNamesThePage_data()
    {
        QTest::addColumn<QString>("pageType");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("title");
        QTest::newRow("recipe") << recipePage << QStringLiteral("lemon-tart") << QStringLiteral("Lemon Tart");
        QTest::newRow("my zofs") << QStringLiteral("Orzola.Views.MyZofsCategoryPage") << QString()
                                 << QStringLiteral("My Zofs");
        QTest::newRow("a collection") << QStringLiteral("Orzola.Views.MyZofsPage") << QStringLiteral("Baking")
                                      << QStringLiteral("Baking");
        QTest::newRow("settings") << QStringLiteral("Orzola.Views.SettingsPage") << QString()
                                  << QStringLiteral("Settings");
        QTest::newRow("a settings page") << QStringLiteral("Orzola.Views.MyAccountPage") << QString()
                                         << QStringLiteral("My Account");
        QTest::newRow("about") << aboutPage << QString() << QStringLiteral("About Orzola");
    }

    void theWindowTitleNamesThePage()
    {
        QFETCH(QString, pageType);
        QFETCH(QString, parameter);
        QFETCH(QString, title);
        if (pageType == recipePage) {
            // OpenRecipe() also waits for the recipe's tabs, so its content is there before the
            // title is read.
            QVERIFY(OpenRecipe(parameter));
        } else {
            QVERIFY(Shell()->Navigate(pageType, parameter.isEmpty() ? QVariant() : QVariant(parameter)));
            QVERIFY(Settled(pageType));
        }
        QTRY_COMPARE(m_app->Window()->title(), title + QStringLiteral(" \u2013 Orzola"));
        // Back home, the title follows.
        QVERIFY(BackHome());
        QTRY_COMPARE(m_app->Window()->title(), QStringLiteral("Home \u2013 Orzola"));
    }

    // Tab reaches only controls on screen, each with a name for assistive technology: on
    // the tour only the slide shown, each stop with its ring showing, on the home page what its
    // window shows.
    void tabReachesOnlyWhatIsShown_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("slide");
        // The home row has no slides, and its -1 is not used.
        QTest::newRow("home") << "home" << -1;
        QTest::newRow("tour, a slide between") << "tour" << 2;
        QTest::newRow("tour, first sign-in slide") << "tour" << 0;
        QTest::newRow("tour, last sign-in slide") << "tour" << 4;
    }

    void tabReachesOnlyWhatIsShown()
    {
        QFETCH(QString, page);
        QFETCH(int, slide);
        QQuickWindow *window = m_app->Window();
        Mvvm::Frame *root = m_app->RootFrame();
        QQuickItem *flipView = nullptr;
        if (page == QLatin1String("tour")) {
            QVERIFY(root->Navigate(QStringLiteral("Orzola.Views.TourPage")));
            QTRY_VERIFY(root->SourcePageType() == QLatin1String("Orzola.Views.TourPage") &&
                        !root->StackView()->property("busy").toBool());
            flipView = Find(root->Content(), QStringLiteral("flipView"));
            QVERIFY(flipView);
            // Jumps to the slide directly, as only the result of the move matters here.
            flipView->setProperty("currentIndex", slide);
            // qFuzzyCompare() does not work near zero, and the first slide lies at 0, so 1 is
            // added on both sides. In a view 1280 wide, slide 2 compares 2561 with 2561.
            QTRY_VERIFY(!flipView->property("moving").toBool() &&
                        qFuzzyCompare(flipView->property("contentX").toReal() + 1, slide * flipView->width() + 1));
        } else {
            QQuickItem *grid = Find(Shell()->Content(), QStringLiteral("recipeGrid"));
            QVERIFY(grid);
            QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() > 0, 20000);
        }
        // The window's area in scene coordinates, against which each stop is measured.
        const QRectF shown(QPointF(0, 0), window->size());
        QList<QQuickItem *> stops;
        // Tabs until a stop comes up a second time, which means the round is complete; forty
        // presses are the limit.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            QVERIFY(focused);
            if (stops.contains(focused))
                break;
            stops.append(focused);
            const QRectF where = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            // Builds a path of object names from the item up to the root, so a failure says which
            // control it was even when the control has no name.
            QString what = QString::fromLatin1(focused->metaObject()->className());
            for (QQuickItem *up = focused; up; up = up->parentItem())
                what += QLatin1Char('/') + up->objectName();
            // Part of the control on screen is enough, since a tile at the edge may be cut off.
            QVERIFY2(focused->isVisible() && where.intersects(shown),
                     qPrintable(what + QStringLiteral(" is not shown")));
            // A neighbouring slide can be visible to QML yet lie outside the view, so the place is
            // compared with the view as well.
            if (flipView && flipView->isAncestorOf(focused)) {
                const QRectF view = flipView->mapRectToScene(QRectF(0, 0, flipView->width(), flipView->height()));
                QVERIFY2(view.intersects(where), qPrintable(what + QStringLiteral(" is on a slide not shown")));
            }
            QVERIFY2(!AccessibleName(focused).isEmpty(), qPrintable(what + QStringLiteral(" has no name")));
            if (flipView) {
                const auto *ring = focused->findChild<QQuickItem *>(QStringLiteral("focusRing"));
                QVERIFY2(ring && ring->isVisible(), qPrintable(what + QStringLiteral(" shows no ring")));
            }
        }
        // A single stop would mean that Tab does not move at all, and the checks above would have
        // passed on one item.
        QVERIFY(stops.size() > 1);
        if (flipView) {
            // The tour took the shell's place in the root frame, so the shell is put back for the
            // tests that follow.
            QVERIFY(root->Navigate(QStringLiteral("Orzola.Views.NavigationRootPage")));
            QTRY_VERIFY_WITH_TIMEOUT(Shell() && Shell()->SourcePageType() == homePage, 30000);
        }
    }

    // A tile is named after its recipe, and its Zof button says which recipe it saves.
    void tilesAndZofButtonsNameTheirRecipe()
    {
        QQuickItem *grid = Find(Shell()->Content(), QStringLiteral("recipeGrid"));
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() > 0, 20000);
        QList<QQuickItem *> zofButtons;
        Collect(grid, QStringLiteral("zoffButton"), zofButtons);
        // The grid can hold buttons that are not shown, and those need no name.
        zofButtons.removeIf([](const QQuickItem *button) { return !button->isVisible(); });
        QVERIFY(!zofButtons.isEmpty());
        QStringList names;
        for (QQuickItem *button : std::as_const(zofButtons)) {
            QQuickItem *tile = button;
            // Climbs from the button to the first ancestor with a dragContent property, which
            // marks the tile; the button itself knows nothing of its recipe by name.
            while (tile && tile->metaObject()->indexOfProperty("dragContent") < 0)
                tile = tile->parentItem();
            QVERIFY(tile);
            const QString recipe = tile->property("item").value<QObject *>()->property("Name").toString();
            QAccessibleInterface *tileAccessible = QAccessible::queryAccessibleInterface(tile);
            QAccessibleInterface *buttonAccessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(tileAccessible && buttonAccessible);
            QCOMPARE(tileAccessible->text(QAccessible::Name), recipe);
            const QString name = buttonAccessible->text(QAccessible::Name);
            // The wording depends on whether the recipe is already saved, and both forms carry its
            // name.
            QVERIFY2(name == QStringLiteral("Zof ") + recipe ||
                         name == QStringLiteral("Remove ") + recipe + QStringLiteral(" from my Zofs"),
                     qPrintable(name));
            names.append(name);
        }
        names.removeDuplicates();
        // No two buttons may read the same, or a listener could not tell which recipe is meant.
        QCOMPARE(names.size(), zofButtons.size());
    }

    // Only the shade closes the filter panel: a click on the panel's own empty space keeps it.
    void aClickInsideTheFilterPanelKeepsItOpen()
    {
        QQuickItem *page = OpenSearch();
        QVERIFY(page);
        Click(Find(page, QStringLiteral("filterPnl")));
        QTRY_COMPARE(page->state(), QStringLiteral("FilterOpen"));
        QQuickItem *area = Find(page, QStringLiteral("filterArea"));
        WaitUntilStill(area);
        // A point in the middle, 20 pixels above the lower edge of the panel.
        const QPoint empty = area->mapToScene(QPointF(area->width() / 2, area->height() - 20)).toPoint();
        QTest::mouseClick(m_app->Window(), Qt::LeftButton, {}, empty);
        // The panel must stay open, which cannot be waited for, so a close that starts late gets a
        // moment to show.
        QTest::qWait(100);
        QCOMPARE(page->state(), QStringLiteral("FilterOpen"));
        // 40 pixels to the left of the panel's edge, which is on the shade beside it.
        const QPoint shade = area->mapToScene(QPointF(-40, area->height() / 2)).toPoint();
        QTest::mouseClick(m_app->Window(), Qt::LeftButton, {}, shade);
        QTRY_COMPARE(page->state(), QStringLiteral("FilterClosed"));
    }

    // Home's and the search results' tiles hand out their recipe as HTML when dragged.
    void theGridsHandOutTheirRecipesWhenDragged_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("home") << "home";
        QTest::newRow("search") << "search";
    }

    void theGridsHandOutTheirRecipesWhenDragged()
    {
        QFETCH(QString, page);
        QQuickItem *grid = nullptr;
        if (page == QLatin1String("search")) {
            // The search screen searches for the last search (an earlier case typed another).
            AppSettings::LastSearch = QStringLiteral("chicken");
            QVERIFY(Shell()->Navigate(searchPage, QStringLiteral("chicken")));
            QQuickItem *shown = Settled(searchPage);
            QVERIFY(shown);
            grid = Find(shown, QStringLiteral("RecipeList"));
        } else {
            grid = Find(Shell()->Content(), QStringLiteral("recipeGrid"));
        }
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() > 0, 20000);
        QQuickItem *tile = nullptr;
        // The count can be right before the first delegate exists, so the call is repeated until
        // it returns an item. The result comes back through the tile variable, which is why the
        // macro tests it as well.
        QTRY_VERIFY(QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0)) &&
                    tile);
        auto *recipe = tile->property("item").value<QObject *>();
        QVERIFY(recipe);
        // The property holds a JavaScript function that makes the dragged text from a recipe.
        QJSValue content = tile->property("dragContent").value<QJSValue>();
        QVERIFY2(content.isCallable(), "the tile cannot be dragged");
        // newQObject() gives an object without a parent to the JavaScript engine, which could then
        // delete it as garbage. The recipe belongs to the C++ side, so this is fixed before the
        // call.
        QQmlEngine::setObjectOwnership(recipe, QQmlEngine::CppOwnership);
        const QString html = content.call({qmlEngine(tile)->newQObject(recipe)}).toString();
        // The name is compared in its escaped form because the text is HTML, where "&" has to read
        // "&amp;".
        QVERIFY2(html.contains(recipe->property("Name").toString().toHtmlEscaped()), qPrintable(html));
    }

    // Last: the window closes, and with it the application after its suspension.
    void ctrlQClosesTheWindow()
    {
        CloseWatch watch;
        m_app->Window()->installEventFilter(&watch);
        QTest::keyClick(m_app->Window(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(watch.closes, 1);
        QTRY_VERIFY(!m_app->Window()->isVisible());
        // The watch lives on the stack, so it is taken off before it goes out of scope.
        m_app->Window()->removeEventFilter(&watch);
    }

    // Recipe links opened while signed out each ask to sign in; a later link's prompt replaces
    // the one an earlier link still shows: one NOT NOW closes them all.
    // Last: it signs the user out, and the prompts' screens may still ask after it.
    void linksWhileSignedOutAskOneAtATime()
    {
        const auto auth = Mvvm::IoC::Get<IAuthenticationService>();
        QCoro::waitFor(auth->LogoutAsync());
        // Runs however the function ends, also when a failed check returns early, so the shared
        // application is signed in again. The dialogs are closed first, as they belong to the
        // signed-out state.
        const auto signInAgain = qScopeGuard([auth] {
            while (ViewModels::DialogManager::TryCloseDialog()) {
            }
            QCoro::waitFor(auth->LoginAsync(QStringLiteral("demo@example.org"), QStringLiteral("orzola")));
        });
        // Every sign-in prompt shown so far; a closed one stays counted.
        QList<QPointer<QObject>> prompts;
        const auto promptsShown = [&prompts] {
            // IsOpen() serves as a way to visit the open dialogs: the test function notes each new
            // sign-in prompt and answers false, so that none of them counts as the match that is
            // looked for.
            ViewModels::DialogManager::IsOpen([&prompts](const ViewModels::AlertBaseViewModel &alert) {
                // Only the address is kept, but qobject_cast to a plain pointer and
                // QPointer<QObject> both need it without const.
                auto *prompt = const_cast<ViewModels::AlertBaseViewModel *>(&alert);
                if (qobject_cast<ViewModels::Partials::Alerts::LoginAlertViewModel *>(prompt) &&
                    !prompts.contains(QPointer<QObject>(prompt)))
                    prompts.append(prompt);
                return false;
            });
            return prompts.size();
        };
        const QStringList recipes{QStringLiteral("lemon-tart"), QStringLiteral("greek-salad"),
                                  QStringLiteral("herb-roast-chicken")};
        for (const QString &recipe : recipes) {
            Mvvm::ActivatedEventArgs link;
            link.Kind = Mvvm::ActivationKind::Protocol;
            link.Uri = QStringLiteral("orzola://recipe/") + recipe;
            // Says that the link reached an application that was already running, which is the
            // case tested here.
            link.PreviousExecutionState = Mvvm::ApplicationExecutionState::Running;
            // Taken before the link is opened, so each of the three links has to add exactly one
            // prompt: 0 to 1, 1 to 2, 2 to 3.
            const qsizetype before = promptsShown();
            m_app->Activate(link);
            // This link's recipe asks to sign in.
            QTRY_VERIFY_WITH_TIMEOUT(promptsShown() == before + 1, 20000);
        }
        // Three prompts were counted, yet one dialog is open, so each later one has replaced the
        // one before.
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
    }

private:
    // The frame inside the shell, which shows the pages; the application's own root frame holds
    // the shell itself or the tour. Null while there is no shell.
    static Mvvm::Frame *Shell() { return NavigationRootPage::RootFrame(); }

    // What assistive technology reads: the item's accessible name, or, for a control without
    // one, its text (the offscreen platform runs no accessibility bridge, and Qt Quick
    // Controls name a control after its text only once one is active).
    static QString AccessibleName(QQuickItem *item)
    {
        if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item)) {
            if (const QString name = accessible->text(QAccessible::Name); !name.isEmpty())
                return name;
        }
        return item->inherits("QQuickControl") ? item->property("text").toString() : QString();
    }

    // Returns to the home page from anywhere in the shell. Dialogs go first, since they lie over
    // the pages. Going back through the history is preferred, and home is opened anew only when
    // the history ends elsewhere.
    bool BackHome()
    {
        while (ViewModels::DialogManager::TryCloseDialog()) {
        }
        if (!QTest::qWaitFor([] { return ViewModels::DialogManager::OpenDialogCount() == 0; }))
            return false;
        Mvvm::Frame *shell = Shell();
        // Without the test for CanGoBack() the loop could go on for ever when home is not in the
        // history.
        while (shell->SourcePageType() != homePage && shell->CanGoBack())
            shell->GoBack();
        if (shell->SourcePageType() != homePage)
            shell->Navigate(homePage);
        return QTest::qWaitFor(
            [shell] { return shell->SourcePageType() == homePage && !shell->StackView()->property("busy").toBool(); });
    }

    // Waits up to ten seconds for the page to be shown and its transition to end, and returns it,
    // or null when that does not happen. Callers have to check for null before they use the page.
    QQuickItem *Settled(const QString &pageType)
    {
        Mvvm::Frame *shell = Shell();
        if (!QTest::qWaitFor(
                [shell, pageType] {
                    return shell->SourcePageType() == pageType && !shell->StackView()->property("busy").toBool();
                },
                10000))
            return nullptr;
        return shell->Content();
    }

    // The search screen as a user finds it first: its filters closed (the kept page keeps
    // them open from an earlier case).
    QQuickItem *OpenSearch()
    {
        if (!Shell()->Navigate(searchPage))
            return nullptr;
        QQuickItem *page = Settled(searchPage);
        // One step back may close only an option panel inside the filters, so the steps are
        // repeated until the filters themselves are closed.
        while (page && page->state() == QLatin1String("FilterOpen") && NavigationRootPage::Current()->GoBack()) {
        }
        if (page && !QTest::qWaitFor([page] { return page->state() == QLatin1String("FilterClosed"); }))
            return nullptr;
        return page;
    }

    // Opens a recipe and returns its page once it can be used, or null after a timeout. Three
    // conditions have to hold in turn: the page is settled, its three tabs are there, and the
    // panel has stopped at the foot.
    QQuickItem *OpenRecipe(const QString &recipeId = QStringLiteral("lemon-tart"))
    {
        if (!Shell()->Navigate(recipePage, recipeId))
            return nullptr;
        QQuickItem *page = Settled(recipePage);
        QQuickItem *tabs = page ? Find(page, QStringLiteral("TabControl")) : nullptr;
        if (!tabs || !QTest::qWaitFor([tabs] { return tabs->property("itemsCount").toInt() == 3; }, 20000))
            return nullptr;
        // The panel has slid to its place at the foot of the window.
        QQuickItem *panel = Find(page, QStringLiteral("TabContainer"));
        // The minimized panel shows 64 pixels at the foot, so on a page 700 high its top should
        // lie at 636, give or take less than one pixel.
        if (!QTest::qWaitFor([panel, page] { return qAbs(panel->y() + 64 - page->height()) < 1; }, 5000))
            return nullptr;
        return page;
    }

    // The state of the page's tab controller.
    static int TabState(QQuickItem *page)
    {
        const auto *controller = page->findChild<Views::RecipeDetailTabController *>();
        // Without a controller the result is -1, which equals none of the three states, so a
        // comparison fails instead of crashing.
        return controller ? int(controller->TabState()) : -1;
    }

    // The directions (or another tab) shown, then maximized by a click on the panel's toggle.
    bool Maximize(QQuickItem *page, int tab = 2)
    {
        // The toggle belongs to the open panel, so a tab is opened first; the header tap therefore
        // has to start from a minimized panel or another tab.
        if (!TapHeader(page, tab))
            return false;
        QQuickItem *maximize = Find(page, QStringLiteral("MaximizeButton"));
        if (!maximize || !QTest::qWaitFor([page] { return TabState(page) == Open; }))
            return false;
        // The toggle moves with the panel, and a click has to wait until both are still. The
        // second wait below lets callers measure places at once.
        WaitUntilStill(Find(page, QStringLiteral("TabContainer")));
        Click(maximize);
        if (!QTest::qWaitFor([page] { return TabState(page) == Maximized; }))
            return false;
        WaitUntilStill(Find(page, QStringLiteral("TabContainer")));
        return true;
    }

    static QQuickItem *HeaderRing(QQuickItem *headers, int index)
    {
        QQuickItem *header = ItemAtIndex(headers, index);
        // A header that does not exist gives null, so callers should use an index of an existing
        // tab.
        return header ? Find(header, QStringLiteral("headerFocusRing")) : nullptr;
    }

    static QString NameOf(QQuickItem *item)
    {
        // Accepts null and returns an empty name for it, so it can be used inside a failure
        // message.
        QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    // A ring of the item or of what it holds shows.
    static bool ShowsRing(QQuickItem *item)
    {
        // The short ending fits both "focusRing" and "headerFocusRing", which differ in the case
        // of the first letter.
        if (item->isVisible() && item->objectName().endsWith(QLatin1String("ocusRing")))
            return true;
        const auto children = item->childItems();
        // Hidden children are skipped with all they hold, and the search ends at the first ring
        // that shows.
        return std::any_of(children.cbegin(), children.cend(),
                           [](QQuickItem *child) { return child->isVisible() && ShowsRing(child); });
    }

    // Performs one step back in the way the row names; a name it does not know falls to the
    // shell's own button.
    void Back(const QString &way)
    {
        QQuickWindow *window = m_app->Window();
        if (way == QLatin1String("Escape")) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (way == QLatin1String("Alt+Left")) {
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        } else if (way == QLatin1String("mouse")) {
            // The mouse's back button works wherever the pointer is, so the middle of the window
            // will do.
            const QPoint inside(window->width() / 2, window->height() / 2);
            QTest::mouseClick(window, Qt::BackButton, {}, inside);
        } else {
            Click(Find(window->contentItem(), QStringLiteral("backButton")));
        }
    }

    // A press and release at the middle of the item, where a person would click it, once it
    // has stopped sliding.
    void Click(QQuickItem *item)
    {
        // A failed check here is recorded but returns only from Click(), so the calling test runs
        // on to its own next check.
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible() && item->isEnabled());
        WaitUntilStill(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // The pointer is moved there first, as a real mouse would be, so that hover handling comes
        // before the press.
        QTest::mouseMove(m_app->Window(), centre);
        QTest::mouseClick(m_app->Window(), Qt::LeftButton, {}, centre);
    }

    // Members are destroyed in reverse order, so the temporary home is still there when the server
    // and the application go.
    Testing::TemporaryHome m_home;
    Tests::StandInProcess m_standIn;
    std::unique_ptr<App> m_app;
};

int main(int argc, char *argv[])
{
    // The result of the run becomes the exit code of the program.
    return Orzola::Tests::RunInApplication<DesktopInputTest>(argc, argv);
}

#include "DesktopInputTest.moc"
