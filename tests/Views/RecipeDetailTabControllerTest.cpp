/*
 * Drives one tab panel controller per test through direct calls and checks the state, geometry and
 * signals that come back. init() builds a fresh container, frame, navigation service and panel and
 * leaves the panel minimized at the standard sizes; cleanup() takes them down again. The main path
 * is a table: transitions_data() names a start state and a trigger, reach() brings the panel to
 * the state, apply() turns the trigger's text into calls, and verifyLayout() checks the result.
 * Other tests look at single effects such as analytics visits, going back, the screen-saver
 * inhibit and QML bindings. The last one drives the simpler TabPanelController by a list of steps.
 */
#include "Views/Helpers/RecipeDetailTabController.h"

#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/DisplayRequest.h"
#include "support/RecordingAnalyticsService.h"
#include "support/ScreenSaverStandIn.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

// A statically linked QML module has to be pulled in by name. The QML text in aPageBindsToIt()
// imports Orzola.Views and depends on it.
Q_IMPORT_QML_PLUGIN(Orzola_ViewsPlugin)

using namespace Orzola;
using Orzola::Views::ManipulationInputProcessor;
using Orzola::Views::RecipeDetailTabController;
using Orzola::Views::TabPanelController;
using State = Orzola::RecipeDetailTabState;

namespace {

// H is the window height and h the height of the tab headers; they differ only in case. A
// minimized panel shows just its headers, so its top is at 700 - 56 = 644, or 600 - 56 = 544 after
// a resize. The QML in aPageBindsToIt() repeats 700 and 56 as literals, so change them together.
constexpr qreal H = 700;
constexpr qreal h = 56;
constexpr qreal resizedH = 600;
// Where the about page's open panel has its top.
constexpr qreal openTop = 154;

} // namespace

// The tab panel of the recipe page, without the page: sizes, taps, clicks and gestures in,
// the panel's layout, page visits, back navigation and the screen-saver inhibit out. Runs on a
// private session bus with a stand-in screen saver.
class RecipeDetailTabControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Writes three minimal pages to disk once for the whole run, so that navigation has real
    // targets: "Pages.First" is the page in Pages/First.qml below the view root.
    void initTestCase()
    {
        QVERIFY(pages.isValid());
        QVERIFY(QDir(pages.path()).mkpath(QStringLiteral("Pages")));
        for (const QString &name : {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}) {
            QFile page(pages.filePath(QStringLiteral("Pages/%1.qml").arg(name)));
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("import QtQuick\nItem {}\n");
        }
        // The root ends in a slash because a relative path resolved against a URL replaces the
        // last segment when there is none.
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(pages.path() + QLatin1Char('/')));
        // QObject declares no property called Name, so setProperty() adds a dynamic one.
        // headerTapsVisitTheirTab() shows that a visit is recorded under this text.
        ingredients.setProperty("Name", QStringLiteral("Ingredients"));
        nutrition.setProperty("Name", QStringLiteral("Nutrition"));
        directions.setProperty("Name", QStringLiteral("Directions"));
    }

    // Runs before each test row, so recorded visits, the back stack and the panel's state never
    // carry over from one row to the next. Only the engine, the page files and the three tab items
    // are shared.
    void init()
    {
        container = std::make_shared<Mvvm::SimpleContainer>();
        analytics = std::make_shared<RecordingAnalyticsService>();
        container->Instance<IAnalyticsService>(analytics);
        frame = std::make_unique<Mvvm::Frame>(&engine);
        navigation = std::make_shared<Mvvm::NavigationService>(frame.get(), container);
        container->Instance(navigation);
        // The panel takes no constructor arguments and reaches its services through this
        // container, so the container is filled and set before the panel is built.
        Mvvm::IoC::SetContainer(container);

        panel = std::make_unique<RecipeDetailTabController>();
        panel->SetWindowHeight(H);
        panel->SetHeaderHeight(h);
        // The items come before the selection, which has to be one of them for the panel to tell
        // which tab is shown.
        panel->SetItems(
            {QVariant::fromValue(&ingredients), QVariant::fromValue(&nutrition), QVariant::fromValue(&directions)});
        panel->SetSelectedItem(&ingredients);
        panel->SetRecipeName(QStringLiteral("Soup"));
        // The same order of calls as in the QML of aPageBindsToIt(). From here each test starts
        // minimized, with the ingredients selected and the panel's top at 644.
        panel->navigatedTo();
        panel->loaded();
    }

    // The panel goes first, while the services and the frame it was working with still exist. The
    // navigation service was given a bare pointer to the frame, so the fixture lets go of it
    // before the frame. The analytics recorder is simply replaced by the next init().
    void cleanup()
    {
        panel.reset();
        Mvvm::IoC::SetContainer(nullptr);
        navigation.reset();
        frame.reset();
        container.reset();
    }

    // Each row is one start state, one trigger and the state expected after it. The trigger has to
    // be a text that apply() knows, since any other fails the row.
    void transitions_data()
    {
        QTest::addColumn<State>("from");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("directionsSelected");
        QTest::addColumn<State>("expected");

        // Builds the row's label from its values, for example "Minimized: tab swipe up 10.5
        // (directions)". The suffix keeps two rows apart that differ only in the selected tab.
        const auto row = [](State from, const char *trigger, bool directions, State expected) {
            QTest::addRow("%s: %s%s", QMetaEnum::fromType<State>().valueToKey(int(from)), trigger,
                          directions ? " (directions)" : "")
                << from << QString::fromLatin1(trigger) << directions << expected;
        };
        constexpr State Min = State::Minimized;
        constexpr State Open = State::Open;
        constexpr State Max = State::Maximized;

        // A swipe counts only beyond 10 px: 10.5 opens the panel, exactly 10 leaves it. Upward
        // movement is negative y in apply().
        row(Min, "recipe swipe up 10.5", false, Open);
        row(Min, "recipe swipe up 10", false, Min);
        row(Min, "recipe swipe down 10.5", false, Min);
        // A rightward swipe is for going back and leaves the panel's state alone. Nothing has been
        // navigated to in this test, so there is no page to return to.
        row(Min, "recipe swipe right 10.5", false, Min);
        // Swipes on the tab count only while the directions are selected. Upwards they go straight
        // to maximized, skipping the open state; the same swipe with the ingredients selected does
        // nothing.
        row(Min, "tab swipe up 10.5", true, Max);
        row(Min, "tab swipe up 10", true, Min);
        row(Min, "tab swipe up 10.5", false, Min);
        row(Min, "tab swipe down 10.5", true, Min);
        row(Min, "tap recipe area", false, Min);
        // While minimized, a tap on any header opens the panel, also on the one already selected.
        // The difference between shown and other header matters only once the panel is open.
        row(Min, "tap shown header", false, Open);
        row(Min, "tap other header", false, Open);
        row(Min, "maximize checked", false, Max);
        // The button's value names the target and does not toggle: checked gives maximized and
        // unchecked gives open, from each of the three states. reach() relies on this.
        row(Min, "maximize unchecked", false, Open);
        row(Min, "size changed", false, Min);
        row(Min, "navigated to", false, Min);
        row(Min, "unloaded", false, Min);

        row(Open, "recipe swipe up 10.5", false, Open);
        // The way down from open is by the recipe area: a downward swipe there or a tap on it
        // minimizes. A downward swipe on the tab does not, even with the directions selected.
        row(Open, "recipe swipe down 10.5", false, Min);
        row(Open, "recipe swipe down 10", false, Open);
        row(Open, "recipe swipe right 10.5", false, Open);
        row(Open, "tab swipe up 10.5", true, Max);
        row(Open, "tab swipe up 10.5", false, Open);
        row(Open, "tab swipe down 10.5", true, Open);
        row(Open, "tap recipe area", false, Min);
        // While open, tapping the shown header minimizes, but tapping another one only switches
        // the tab and keeps the panel open.
        row(Open, "tap shown header", false, Min);
        row(Open, "tap other header", false, Open);
        row(Open, "maximize checked", false, Max);
        row(Open, "maximize unchecked", false, Open);
        row(Open, "size changed", false, Open);
        row(Open, "navigated to", false, Min);
        row(Open, "unloaded", false, Min);

        // Maximized, the panel ignores swipes and taps on the recipe area as well as header taps.
        // It leaves this state by the unchecked button, by a downward swipe on the directions, or
        // by a new visit or unload.
        row(Max, "recipe swipe up 10.5", false, Max);
        row(Max, "recipe swipe down 10.5", false, Max);
        row(Max, "tab swipe up 10.5", true, Max);
        row(Max, "tab swipe down 10.5", true, Open);
        row(Max, "tab swipe down 10", true, Max);
        row(Max, "tab swipe down 10.5", false, Max);
        row(Max, "tap recipe area", false, Max);
        row(Max, "tap shown header", false, Max);
        row(Max, "maximize checked", false, Max);
        row(Max, "maximize unchecked", false, Open);
        row(Max, "size changed", false, Max);
        row(Max, "navigated to", false, Min);
        row(Max, "unloaded", false, Min);
    }

    // The start state is reached with the ingredients selected and the directions are chosen
    // afterwards, so selecting a tab must not change the state by itself. A row that resizes is
    // checked against the height of 600 that apply() sets.
    void transitions()
    {
        QFETCH(State, from);
        QFETCH(QString, trigger);
        QFETCH(bool, directionsSelected);
        QFETCH(State, expected);
        reach(from);
        if (directionsSelected) {
            panel->SetSelectedItem(&directions);
        }

        apply(trigger);

        QCOMPARE(panel->TabState(), expected);
        if (trigger != QLatin1String("unloaded")) { // the reset moves nothing
            verifyLayout(expected, trigger == QLatin1String("size changed") ? resizedH : H);
        }
    }

    // Follows the panel from minimized to open, maximized and open again and counts what it tells
    // the detail views. The spies are made after init(), so the signals of loading are not
    // counted.
    void theStatesTellTheDetails()
    {
        QSignalSpy detailHeights(panel.get(), &RecipeDetailTabController::detailHeightsSet);
        QSignalSpy directionsHeight(panel.get(), &RecipeDetailTabController::directionsHeightSet);
        QSignalSpy navBar(panel.get(), &RecipeDetailTabController::directionsNavBarVisibilitySet);
        QSignalSpy categoryClose(panel.get(), &RecipeDetailTabController::categoryCloseRequested);

        panel->maximizeButtonClicked(false);
        QCOMPARE(detailHeights.size(), 1);
        // The details get the open panel's height less the 56 px its headers take.
        QCOMPARE(detailHeights.first().first().toReal(), H * RecipeDetailTabController::WindowSplitRatio - h);
        QCOMPARE(navBar.size(), 0); // nothing was held

        panel->maximizeButtonClicked(true);
        QCOMPARE(categoryClose.size(), 1);
        QCOMPARE(navBar.size(), 1);
        QCOMPARE(navBar.first().first().toBool(), true);
        QCOMPARE(directionsHeight.size(), 1);
        // The maximized panel is 700 + 56 = 756 high and its headers lie above the window's edge,
        // so the directions get the full 700.
        QCOMPARE(directionsHeight.first().first().toReal(), H);
        QVERIFY(panel->KeepsScreenOn());

        panel->maximizeButtonClicked(false);
        // Leaving the maximized state takes back what entering it did, once each: the second
        // signal carries false and the screen is no longer held.
        QCOMPARE(navBar.size(), 2);
        QCOMPARE(navBar.last().first().toBool(), false);
        QVERIFY(!panel->KeepsScreenOn());
        QCOMPARE(detailHeights.size(), 2);
    }

    // The window is lower than the headers: 30 - 56 = -26. The panel's top may take that value,
    // but heights are cut off at 0, in the minimized state as well as the open one.
    void aTinyWindowGivesNoNegativeHeight()
    {
        QSignalSpy detailHeights(panel.get(), &RecipeDetailTabController::detailHeightsSet);
        panel->SetWindowHeight(30);
        panel->sizeChanged();
        QCOMPARE(panel->RecipeAreaHeight(), 0.0);
        QCOMPARE(panel->TabPanelY(), 30 - h); // a position, not a height

        panel->maximizeButtonClicked(false);

        QCOMPARE(detailHeights.last().first().toReal(), 0.0);
        QVERIFY(panel->TabPanelHeight() >= 0);
        QVERIFY(panel->RecipeAreaHeight() >= 0);
    }

    // Pins when a change of the recipe area's height is animated. The flag is read inside the
    // height signal's handler, so it has to be right before the height changes; setting it
    // afterwards would fail the test.
    void theFirstRecipeAreaHeightIsSetAtOnce()
    {
        RecipeDetailTabController fresh;
        fresh.SetWindowHeight(H);
        fresh.SetHeaderHeight(h);
        QList<bool> animatedAtEachHeight;
        connect(&fresh, &RecipeDetailTabController::recipeAreaHeightChanged, this,
                [&] { animatedAtEachHeight.append(fresh.RecipeAreaHeightAnimated()); });

        // With all sizes measured as 0 the height stays 0 and no signal comes, yet this counts as
        // the first setting. The change to 644 in loaded() is therefore the first signal and
        // already animated.
        fresh.navigatedTo(); // before the first measurement: heights are 0
        fresh.loaded();

        // 0 (no change) went at once, then the measured height is animated.
        QCOMPARE(animatedAtEachHeight, (QList<bool>{true}));
        QVERIFY(fresh.RecipeAreaHeightAnimated());
        QCOMPARE(fresh.RecipeAreaHeight(), H - h);

        // Measured before the first minimize: that first height goes at once.
        RecipeDetailTabController measured;
        measured.SetWindowHeight(H);
        measured.SetHeaderHeight(h);
        connect(&measured, &RecipeDetailTabController::recipeAreaHeightChanged, this,
                [&] { animatedAtEachHeight.append(measured.RecipeAreaHeightAnimated()); });
        measured.loaded();
        // The list is shared by both controllers: true comes from the first one, false from this
        // one.
        QCOMPARE(animatedAtEachHeight, (QList<bool>{true, false}));
    }

    // A size change with the same 700 px window must not send the detail heights again. Only the
    // real change to 600 sends them, and once.
    void aSizeChangeThatKeepsTheHeightChangesNothing()
    {
        panel->maximizeButtonClicked(false);
        QSignalSpy detailHeights(panel.get(), &RecipeDetailTabController::detailHeightsSet);

        panel->sizeChanged();
        QCOMPARE(detailHeights.size(), 0);

        panel->SetWindowHeight(resizedH);
        panel->sizeChanged();
        QCOMPARE(detailHeights.size(), 1);
    }

    // With headers of height 0 the panel's top lands on the window's bottom edge at 700. The first
    // change of items after the headers have a height corrects it to 644. A later one does not
    // measure again: headers of 112 px would give 588, but the top stays at 644.
    void itemsChangedMeasuresOnlyWhileTheHeadersHaveNoHeight()
    {
        RecipeDetailTabController fresh;
        fresh.SetWindowHeight(H);
        fresh.loaded(); // the headers are not laid out yet
        QCOMPARE(fresh.TabPanelY(), H);

        fresh.SetHeaderHeight(h);
        fresh.tabItemsChanged();
        QCOMPARE(fresh.TabPanelY(), H - h);

        fresh.SetHeaderHeight(2 * h);
        fresh.tabItemsChanged();
        QCOMPARE(fresh.TabPanelY(), H - h);
    }

    // Another recipe's tabs: the first header tapped on them is the one shown, as on arrival.
    void aNewListOfTabsStartsTheTapsAfresh()
    {
        // Opens the panel with the nutrition header as the last one tapped. If that were
        // remembered across SetItems(), the next tap would pass for a switch to another tab and
        // leave the panel open.
        panel->SetSelectedItem(&nutrition);
        panel->headerTapped(&nutrition);
        QCOMPARE(panel->TabState(), State::Open);
        QObject otherIngredients;
        QObject otherNutrition;
        panel->SetItems({QVariant::fromValue(&otherIngredients), QVariant::fromValue(&otherNutrition)});
        panel->SetSelectedItem(&otherIngredients);

        panel->headerTapped(&otherIngredients);

        QCOMPARE(panel->TabState(), State::Minimized);
    }

    void headerTapsVisitTheirTab_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("visits");
        QTest::newRow("ingredients") << "Ingredients" << QStringList{QStringLiteral("Recipe Ingredients")};
        QTest::newRow("nutrition") << "Nutrition" << QStringList{QStringLiteral("Recipe Nutrition")};
        QTest::newRow("directions") << "Directions" << QStringList{QStringLiteral("Recipe Directions")};
        QTest::newRow("another name") << "Reviews" << QStringList{};
        QTest::newRow("not a detail") << QString() << QStringList{};
    }

    // A visit is "Recipe " followed by the item's name, for the three known names only. The
    // recorder is new for each row, so the list holds just this tap.
    void headerTapsVisitTheirTab()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, visits);
        QObject item;
        // A null name stands for an item without the Name property at all, which the tap has to
        // accept without recording a visit.
        if (!name.isNull()) {
            item.setProperty("Name", name);
        }
        panel->SetSelectedItem(&item);

        panel->headerTapped(&item);

        QCOMPARE(analytics->PageVisits, visits);
    }

    // The strip at the top of the maximized panel takes drags only while the directions show;
    // it is told again when the shown tab changes, also for one that went away meanwhile.
    void whetherTheDirectionsShowIsTold()
    {
        QSignalSpy told(panel.get(), &RecipeDetailTabController::directionsSelectedChanged);
        QVERIFY(!panel->IsDirectionsSelected());
        panel->SetSelectedItem(&directions);
        QVERIFY(panel->IsDirectionsSelected());
        QCOMPARE(told.count(), 1);
        panel->SetSelectedItem(&nutrition);
        QVERIFY(!panel->IsDirectionsSelected());
        QCOMPARE(told.count(), 2);

        // Another recipe's tabs, its directions shown; they go when a third recipe's come.
        auto otherDirections = std::make_unique<QObject>();
        // The replacement item has no Name, yet it counts as the directions: what decides is its
        // place in the list, not its name.
        panel->SetItems({QVariant::fromValue(&ingredients), QVariant::fromValue(&nutrition),
                         QVariant::fromValue(otherDirections.get())});
        panel->SetSelectedItem(otherDirections.get());
        QVERIFY(panel->IsDirectionsSelected());
        // The selected item is destroyed while the panel still has it selected, so the panel must
        // not read it when the new list arrives.
        otherDirections.reset();
        panel->SetItems(
            {QVariant::fromValue(&ingredients), QVariant::fromValue(&nutrition), QVariant::fromValue(&directions)});
        QVERIFY(!panel->IsDirectionsSelected());
        // Two more signals since the last count: one for showing the other recipe's directions,
        // one for their going away.
        QCOMPARE(told.count(), 4);
    }

    // The name is drawn at 22 while open and at 28 while minimized. QTRY_COMPARE polls, so the
    // size may take time to get there; after unloaded() it is compared at once and must still be
    // 28.
    void theFontFollowsTheState()
    {
        panel->SetRecipeName(QString(40, QLatin1Char('n')));
        panel->maximizeButtonClicked(false);
        QTRY_COMPARE(panel->RecipeNameFontSize(), 22.0);

        panel->recipeAreaTapped();
        QTRY_COMPARE(panel->RecipeNameFontSize(), 28.0);

        panel->unloaded();
        QCOMPARE(panel->RecipeNameFontSize(), 28.0);
    }

    // One gesture goes back at most one page, however many of its updates are wide enough. Four
    // updates of 11 px lead from Third to Second only, and OnManipulationStarted() arms the next
    // step.
    void aRightwardSwipeGoesBackOnce()
    {
        navigateThrough(3);
        QSignalSpy navigated(frame.get(), &Mvvm::Frame::ContentChanged);

        panel->OnManipulationStarted();
        for (int i = 0; i < 4; ++i) {
            panel->OnManipulationUpdated({11, 0});
        }
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(frame->SourcePageType(), QStringLiteral("Pages.Second"));

        panel->OnManipulationStarted(); // the next swipe
        panel->OnManipulationUpdated({11, 0});
        QCOMPARE(frame->SourcePageType(), QStringLiteral("Pages.First"));

        panel->OnManipulationStarted();
        panel->OnManipulationUpdated({11, 0}); // nowhere to go back to
        QCOMPARE(frame->SourcePageType(), QStringLiteral("Pages.First"));
    }

    void onlyAWideRightwardSwipeWhileMinimizedGoesBack_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<bool>("back");
        QTest::newRow("minimized, 10.5") << State::Minimized << QPointF(10.5, 0) << true;
        QTest::newRow("minimized, 10") << State::Minimized << QPointF(10, 0) << false;
        QTest::newRow("minimized, leftwards") << State::Minimized << QPointF(-20, 0) << false;
        // A sideways swipe on an open panel does not go back. With a downward part in the same
        // update it does, because the state is minimized by the time the sideways part is looked
        // at.
        QTest::newRow("open") << State::Open << QPointF(20, 0) << false;
        // The downward part minimizes first, then the rightward part goes back.
        QTest::newRow("open, down and right") << State::Open << QPointF(20, 20) << true;
    }

    void onlyAWideRightwardSwipeWhileMinimizedGoesBack()
    {
        QFETCH(State, state);
        QFETCH(QPointF, delta);
        QFETCH(bool, back);
        navigateThrough(2);
        reach(state);

        panel->OnManipulationStarted();
        panel->OnManipulationUpdated(delta);

        QCOMPARE(frame->SourcePageType(), back ? QStringLiteral("Pages.First") : QStringLiteral("Pages.Second"));
    }

    // After navigatingFrom() the panel takes no gestures, not even ones that begin later.
    // navigatedTo() makes it listen again, and the next update upwards opens it.
    void updatesAfterLeavingThePageAreIgnored()
    {
        navigateThrough(2);
        panel->navigatingFrom();

        panel->OnManipulationStarted();
        panel->OnManipulationUpdated({0, -20});
        panel->OnManipulationUpdated({20, 0});
        panel->OnManipulationUpdatedForTab({0, -20});

        QCOMPARE(panel->TabState(), State::Minimized);
        QCOMPARE(frame->SourcePageType(), QStringLiteral("Pages.Second"));

        panel->navigatedTo();
        panel->OnManipulationUpdated({0, -20});
        QCOMPARE(panel->TabState(), State::Open);
    }

    // The same once-only rule with real mouse events, sent through the input processor given to
    // the panel instead of direct calls. Going back on each wide update would pass Second and end
    // on First.
    void aFlingOverTheRecipeAreaGoesBackOnce()
    {
        navigateThrough(3);
        QQuickWindow window;
        window.resize(400, 400);
        auto *area = new ManipulationInputProcessor(window.contentItem());
        area->setSize({400, 400});
        panel->SetRecipeArea(area);
        window.show();
        // Mouse events need a window that is really on screen, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy completed(area, &ManipulationInputProcessor::ManipulationCompleted);
        QSignalSpy updated(area, &ManipulationInputProcessor::ManipulationUpdated);

        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(20, 200));
        for (int x = 50; x <= 200; x += 30) {
            QTest::mouseMove(&window, QPoint(x, 200), 10); // 3 px/ms rightwards
        }
        // The release follows the last move after 1 ms, so the pointer still has its speed and the
        // gesture runs on by inertia. Its completion therefore comes later, which wait() needs, as
        // it takes only signals sent after it is called.
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(200, 200), 1);
        QVERIFY(completed.wait());

        QVERIFY(updated.size() > 3); // many updates wider than 10 px, inertial ones too
        QCOMPARE(frame->SourcePageType(), QStringLiteral("Pages.Second"));
    }

    void theScreenStaysOnWhileMaximized_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("open by the button") << "open";
        QTest::newRow("open by a swipe") << "swipe";
        QTest::newRow("minimize on the next visit") << "navigated to";
        QTest::newRow("unload") << "unloaded";
        QTest::newRow("navigating away") << "navigating from";
        QTest::newRow("suspension") << "suspension";
    }

    // Each row leaves the maximized state or the page in another way, and each has to end the one
    // inhibit that maximizing began.
    void theScreenStaysOnWhileMaximized()
    {
        QFETCH(QString, leave);
        ScreenSaverStandIn screenSaver;
        QVERIFY(screenSaver.Start());
        QSignalSpy inhibited(&screenSaver, &ScreenSaverStandIn::Inhibited);
        QSignalSpy unInhibited(&screenSaver, &ScreenSaverStandIn::UnInhibited);

        panel->maximizeButtonClicked(true);
        QVERIFY(inhibited.wait());
        QCOMPARE(screenSaver.LastApplication, QStringLiteral("Orzola"));
        // Maximized again: a second click, a resize.
        panel->maximizeButtonClicked(true);
        panel->SetWindowHeight(resizedH);
        panel->sizeChanged();
        QCOMPARE(panel->TabState(), State::Maximized);

        if (leave == QLatin1String("open")) {
            panel->maximizeButtonClicked(false);
        } else if (leave == QLatin1String("swipe")) {
            // The directions have to be selected first, or the swipe on the tab would be ignored
            // and the panel would stay maximized.
            panel->SetSelectedItem(&directions);
            panel->OnManipulationUpdatedForTab({0, 20});
            QCOMPARE(panel->TabState(), State::Open);
        } else if (leave == QLatin1String("navigated to")) {
            panel->navigatedTo();
        } else if (leave == QLatin1String("unloaded")) {
            panel->unloaded();
        } else if (leave == QLatin1String("navigating from")) {
            panel->navigatingFrom();
        } else {
            // The suspension row: the hold is released from outside, without a call to the panel.
            Platform::DisplayRequest::ReleaseAll();
        }

        QVERIFY(unInhibited.wait());
        // The second click and the resize above must not have asked for a further inhibit; a
        // single release has to leave nothing held.
        QCOMPARE(inhibited.size(), 1);
        QVERIFY(screenSaver.Held.isEmpty());
    }

    // Uses the controller as a page would, created and wired up from QML. It shows that the
    // properties can be set there, that the bindings follow their change signals and that the
    // value 0 in QML is the minimized state.
    void aPageBindsToIt()
    {
        // QML reports a broken binding or an unknown property as a warning and carries on, so any
        // warning at all is made to fail the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Orzola.Views

Item {
    id: page
    width: 400; height: 700
    property alias panel: panel
    property real panelY: panel.tabPanelY
    property bool minimized: panel.tabState === 0
    ManipulationInputProcessor { id: area; anchors.fill: parent }
    RecipeDetailTabController {
        id: panel
        windowHeight: page.height
        headerHeight: 56
        recipeName: "Soup"
        recipeArea: area
        Component.onCompleted: { navigatedTo(); loaded() }
    }
}
)",
                          QUrl(QStringLiteral("qrc:/PanelPage.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> page(component.create());
        QVERIFY(page);

        QCOMPARE(page->property("panelY").toReal(), H - h);
        QVERIFY(page->property("minimized").toBool());
        auto *bound = page->property("panel").value<RecipeDetailTabController *>();
        bound->maximizeButtonClicked(true);
        // The page's own property has to follow without being read from the panel again: 644
        // before the click, -56 after it.
        QCOMPARE(page->property("panelY").toReal(), -h);
        QVERIFY(!page->property("minimized").toBool());
    }

    void withoutAScreenSaverMaximizingStillWorks()
    {
        panel->maximizeButtonClicked(true);
        QCOMPARE(panel->TabState(), State::Maximized);
        panel->maximizeButtonClicked(false);
        QCOMPARE(panel->TabState(), State::Open);
    }

    // The plain panel of the about page: open below a fixed top, minimized to its headers, by
    // header taps, a background tap or back, and placed again on a new height.
    void thePlainPanelFollowsItsHeaders_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<State>("expected");
        QTest::addColumn<qreal>("windowHeight");

        const auto row = [](const char *name, const QStringList &steps, State expected, qreal windowHeight) {
            QTest::newRow(name) << steps << expected << windowHeight;
        };
        const QString load = QStringLiteral("load");
        const QString tap0 = QStringLiteral("tap 0");
        const QString tap1 = QStringLiteral("tap 1");
        const QString resize = QStringLiteral("resize");
        // Each row starts with "load", which places the panel minimized; only the last one resizes
        // first.
        row("placed minimized", {load}, State::Minimized, H);
        row("a header opens", {load, tap0}, State::Open, H);
        // The panel remembers which header was tapped last. The first tap opens, the second on the
        // same header minimizes, and a third, as in a later row, opens again.
        row("the shown header minimizes", {load, tap0, tap0}, State::Minimized, H);
        row("another header switches", {load, tap0, tap1}, State::Open, H);
        row("the switched-to header minimizes", {load, tap0, tap1, tap1}, State::Minimized, H);
        // The second header is tapped first here, so that tap must be remembered too and not be
        // mistaken for a switch from the first header.
        row("a first tap on the second header counts", {load, tap1, tap1}, State::Minimized, H);
        row("the first after the second switches", {load, tap1, tap0}, State::Open, H);
        row("a header again after minimizing opens", {load, tap0, tap0, tap0}, State::Open, H);
        row("minimize", {load, tap0, QStringLiteral("minimize")}, State::Minimized, H);
        row("a new height keeps it open", {load, tap0, resize}, State::Open, resizedH);
        row("a new height keeps it minimized", {load, resize}, State::Minimized, resizedH);
        // A size change before loading places nothing, but the height is kept: loading then puts
        // the top at 600 - 56 = 544.
        row("a height before loading waits", {resize, load}, State::Minimized, resizedH);
    }

    void thePlainPanelFollowsItsHeaders()
    {
        QFETCH(QStringList, steps);
        QFETCH(State, expected);
        QFETCH(qreal, windowHeight);
        TabPanelController plain;
        plain.SetWindowHeight(H);
        plain.SetHeaderHeight(h);
        plain.SetOpenTop(openTop);
        plain.SetTabCount(2);
        QSignalSpy moves(&plain, &TabPanelController::tabPanelYChanged);

        for (const QString &step : steps) {
            if (step == QLatin1String("load")) {
                plain.loaded();
            } else if (step == QLatin1String("tap 0")) {
                plain.headerTappedAt(0);
            } else if (step == QLatin1String("tap 1")) {
                plain.headerTappedAt(1);
            } else if (step == QLatin1String("minimize")) {
                plain.minimize();
            } else if (step == QLatin1String("resize")) {
                plain.SetWindowHeight(resizedH);
                plain.sizeChanged();
                // Before loading nothing is placed.
                QCOMPARE(moves.isEmpty(), !plain.PageLoaded());
            }
        }

        QVERIFY(plain.PageLoaded());
        QCOMPARE(plain.TabState(), expected);
        // Open, the top stays at 154 whatever the window's height; only the minimized position
        // follows it. The panel's height is 700 - 154 = 546, or 446 after the resize, in both
        // states.
        QCOMPARE(plain.TabPanelY(), expected == State::Open ? openTop : windowHeight - h);
        // Minimized, the panel keeps its open height below the edge.
        QCOMPARE(plain.TabPanelHeight(), windowHeight - openTop);
    }

private:
    // Brings a panel fresh from init() to the given state by the button, whose value sets the
    // state directly. A failed check inside a helper returns only from the helper; the test is
    // still marked as failed.
    void reach(State state)
    {
        switch (state) {
        case State::Minimized:
            break;
        case State::Open:
            panel->maximizeButtonClicked(false);
            break;
        case State::Maximized:
            panel->maximizeButtonClicked(true);
            break;
        }
        QCOMPARE(panel->TabState(), state);
    }

    // Turns a trigger's text into the calls a page would make. Sizes are set before sizeChanged()
    // and the selection before headerTapped(), because those calls work with the values already
    // set.
    void apply(const QString &trigger)
    {
        static const QHash<QString, QPointF> recipeSwipes{
            {QStringLiteral("recipe swipe up 10.5"), {0, -10.5}},   {QStringLiteral("recipe swipe up 10"), {0, -10}},
            {QStringLiteral("recipe swipe down 10.5"), {0, 10.5}},  {QStringLiteral("recipe swipe down 10"), {0, 10}},
            {QStringLiteral("recipe swipe right 10.5"), {10.5, 0}},
        };
        static const QHash<QString, QPointF> tabSwipes{
            {QStringLiteral("tab swipe up 10.5"), {0, -10.5}},
            {QStringLiteral("tab swipe up 10"), {0, -10}},
            {QStringLiteral("tab swipe down 10.5"), {0, 10.5}},
            {QStringLiteral("tab swipe down 10"), {0, 10}},
        };
        if (recipeSwipes.contains(trigger)) {
            // A swipe over the recipe area starts as a new gesture, which is what allows it to go
            // back. Swipes on the tab below have no such start.
            panel->OnManipulationStarted();
            panel->OnManipulationUpdated(recipeSwipes.value(trigger));
        } else if (tabSwipes.contains(trigger)) {
            panel->OnManipulationUpdatedForTab(tabSwipes.value(trigger));
        } else if (trigger == QLatin1String("tap recipe area")) {
            panel->recipeAreaTapped();
        } else if (trigger == QLatin1String("tap shown header")) {
            panel->SetSelectedItem(&ingredients);
            panel->headerTapped(&ingredients);
        } else if (trigger == QLatin1String("tap other header")) {
            panel->SetSelectedItem(&nutrition);
            panel->headerTapped(&nutrition);
        } else if (trigger == QLatin1String("maximize checked")) {
            panel->maximizeButtonClicked(true);
        } else if (trigger == QLatin1String("maximize unchecked")) {
            panel->maximizeButtonClicked(false);
        } else if (trigger == QLatin1String("size changed")) {
            panel->SetWindowHeight(resizedH);
            panel->sizeChanged();
        } else if (trigger == QLatin1String("navigated to")) {
            panel->navigatedTo();
        } else if (trigger == QLatin1String("unloaded")) {
            panel->unloaded();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown trigger ") + trigger));
        }
    }

    // Checks what the panel shows for a state at a given window height. The recipe area always
    // ends where an open or minimized panel begins. QCOMPARE allows for rounding in floating-point
    // values, so the products with the split ratio need not match to the last bit.
    void verifyLayout(State state, qreal windowHeight)
    {
        const qreal open = windowHeight * RecipeDetailTabController::WindowSplitRatio;
        switch (state) {
        case State::Minimized:
            QCOMPARE(panel->TabPanelY(), windowHeight - h);
            QCOMPARE(panel->RecipeAreaHeight(), windowHeight - h);
            break;
        case State::Open:
            QCOMPARE(panel->TabPanelY(), windowHeight - open);
            QCOMPARE(panel->TabPanelHeight(), open);
            QCOMPARE(panel->RecipeAreaHeight(), windowHeight - open);
            break;
        case State::Maximized:
            // The headers are pushed out above the window, and the extra 56 px of height bring the
            // panel's lower end back to the window's bottom edge.
            QCOMPARE(panel->TabPanelY(), -h);
            QCOMPARE(panel->TabPanelHeight(), windowHeight + h);
            break;
        }
        QCOMPARE(panel->Interactive(), state != State::Maximized);
        QCOMPARE(panel->ShowSelectionIndicator(), state == State::Open);
        QCOMPARE(panel->MaximizeButtonChecked(), state == State::Maximized);
        QCOMPARE(panel->KeepsScreenOn(), state == State::Maximized);
        // The shade is pinned only for the other two states: shown while open, hidden while
        // minimized.
        if (state != State::Maximized) {
            QCOMPARE(panel->ShadeShown(), state == State::Open);
        }
    }

    // Visits the first count pages in order, at most three, so that the last one is shown and the
    // ones before it are there to go back to.
    void navigateThrough(int count)
    {
        const QStringList names{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};
        for (int i = 0; i < count; ++i) {
            QVERIFY(navigation->Navigate(QStringLiteral("Pages.") + names.at(i)));
        }
    }

    // The pages are loaded from this directory during the tests, and it is deleted with the
    // object, so it has to last for the whole run. The engine is declared before the frame that
    // uses it and so is destroyed after it.
    QTemporaryDir pages;
    QQmlEngine engine;
    QObject ingredients;
    QObject nutrition;
    QObject directions;
    std::shared_ptr<Mvvm::SimpleContainer> container;
    std::shared_ptr<RecordingAnalyticsService> analytics;
    std::unique_ptr<Mvvm::Frame> frame;
    std::shared_ptr<Mvvm::NavigationService> navigation;
    std::unique_ptr<RecipeDetailTabController> panel;
};

// The test class with its Q_OBJECT is declared in a .cpp file, so the code that moc generates for
// it has to be included at the end, after the class.
QTEST_MAIN(RecipeDetailTabControllerTest)
#include "RecipeDetailTabControllerTest.moc"
