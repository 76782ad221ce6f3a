/*
 * Drives a NavigationService and its Frame through test pages and checks what ends up on screen,
 * in the back stack and in the logs of the view models. A test navigates by view model type or
 * page name, then reads the frame's content and its view model; the recording screens tell which
 * life-cycle steps ran, and in which order. The conventions and the import path are set once for
 * the run, while the container, frame and service are built anew for each test, so no history or
 * kept page passes from one test to the next.
 */
#include "Mvvm/NavigationService.h"
#include "Mvvm/Frame.h"
#include "Mvvm/SimpleContainer.h"

#include "TestConventions.h"
#include "TestScreens.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola::Mvvm;
using namespace Orzola::ViewModels::Screens;
using Orzola::ViewModels::Entities::SampleEntityViewModel;

namespace {

const QString homePage = QStringLiteral("Orzola.Views.HomePage");
const QString tourPage = QStringLiteral("Orzola.Views.TourPage");
const QString detailPage = QStringLiteral("Orzola.Views.RecipeDetailPage");

} // namespace

// The frame here has no stack view: pages are made and kept exactly as on screen.
class NavigationServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The conventions go through static calls on ViewLocator, not into an object of this test,
        // so setting them once is enough.
        UseApplicationConventions();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void init()
    {
        container = std::make_shared<SimpleContainer>();
        container->PerRequest<HomeViewModel>();
        container->PerRequest<TourViewModel>();
        container->PerRequest<RecipeDetailViewModel>();
        // The frame takes the engine and the service takes the frame, both as raw pointers, so
        // they must be built in this order.
        frame = std::make_unique<Frame>(&engine);
        navigation = std::make_unique<NavigationService>(frame.get(), container);
    }

    void cleanup()
    {
        // The service was given a raw pointer to the frame, so it goes first and cannot outlive
        // what that pointer refers to.
        navigation.reset();
        frame.reset();
    }

    void screenLifeCycleFollowsNavigation()
    {
        QVERIFY(navigation->NavigateToViewModel<TourViewModel>(QStringLiteral("first")));
        const auto tour = current<TourViewModel>();
        QVERIFY(tour);
        // The log entry is "activate " plus the parameter at that moment, so "activate first" also
        // proves that the parameter was set before activation.
        QCOMPARE(tour->log, (QStringList{QStringLiteral("initialize"), QStringLiteral("activate first")}));

        QVERIFY(navigation->NavigateToViewModel<RecipeDetailViewModel>(QStringLiteral("42")));
        QCOMPARE(tour->log.last(), QStringLiteral("deactivate"));
        const auto detail = current<RecipeDetailViewModel>();

        QVERIFY(navigation->GoBack());
        // Moving forward logs "deactivate" on the screen left behind, while going back logs
        // "close": the detail page is not in the history any more. Holding detail keeps its log
        // readable after its page is gone.
        QCOMPARE(detail->log.last(), QStringLiteral("close"));
        // The tour page is not cached: a new page, with a new view model, and the old parameter.
        const auto tourAgain = current<TourViewModel>();
        // tour still owns the first view model, so its address cannot have been reused and unequal
        // pointers prove a second object.
        QVERIFY(tourAgain != tour);
        QCOMPARE(tourAgain->log, (QStringList{QStringLiteral("initialize"), QStringLiteral("activate first")}));
    }

    void viewModelReachesThePageBeforeActivation()
    {
        QVERIFY(navigation->NavigateToViewModel<HomeViewModel>());
        // The page's own viewModel property and the frame must name the same object, or bindings
        // would show one view model while the life cycle ran on another.
        QCOMPARE(frame->Content()->property("viewModel").value<QObject *>(), frame->ContentViewModel().get());
        QCOMPARE(frame->SourcePageType(), homePage);
    }

    void cachedPageKeepsItsViewModelOnBackNavigation()
    {
        QVERIFY(navigation->NavigateToViewModel<HomeViewModel>(QStringLiteral("feed")));
        QQuickItem *page = frame->Content();
        const auto home = current<HomeViewModel>();

        QVERIFY(navigation->NavigateToViewModel<RecipeDetailViewModel>(QStringLiteral("42")));
        QVERIFY(navigation->GoBack());

        // The very same item comes back, so this page was kept while the detail page was on
        // screen.
        QCOMPARE(frame->Content(), page);
        QCOMPARE(current<HomeViewModel>(), home);
        // There is one "initialize" but two activations, and the second sees "feed" again because
        // going back restores the parameter of the entry.
        QCOMPARE(home->log, (QStringList{QStringLiteral("initialize"), QStringLiteral("activate feed"),
                                         QStringLiteral("deactivate"), QStringLiteral("activate feed")}));
        const QVariantList modes = page->property("modes").toList();
        // The list holds one mode for each arrival at this page: New for the first visit and Back
        // for the return. A rebuilt page would hold Back alone.
        QCOMPARE(modes, (QVariantList{int(Frame::NavigationMode::New), int(Frame::NavigationMode::Back)}));
    }

    void leftPageAndItsViewModelGoAway()
    {
        QVERIFY(navigation->NavigateToViewModel<TourViewModel>());
        // A QPointer and a weak_ptr watch the page and its view model without owning them, so the
        // test itself keeps neither alive.
        QPointer<QQuickItem> page = frame->Content();
        std::weak_ptr<QObject> tour = frame->ContentViewModel();
        QVERIFY(navigation->NavigateToViewModel<HomeViewModel>());
        // Deletion of the page may wait for the event loop, so this polls. The view model is
        // checked only once the page is gone.
        QTRY_VERIFY(!page);
        QVERIFY(tour.expired());
    }

    void backStackIsWalkedAndCleared()
    {
        QSignalSpy backStackChanged(frame.get(), &Frame::BackStackChanged);
        navigation->NavigateToViewModel<HomeViewModel>();
        navigation->NavigateToViewModel<RecipeDetailViewModel>(QStringLiteral("1"));
        navigation->NavigateToViewModel<RecipeDetailViewModel>(QStringLiteral("2"));
        navigation->NavigateToViewModel<TourViewModel>();

        QStringList newestToOldest;
        const QList<PageStackEntry> &backStack = navigation->BackStack();
        // Entries lie oldest first, so a walk from the end gives the order in which GoBack() would
        // visit them. The tour page is on screen and so has no entry.
        for (auto entry = backStack.crbegin(); entry != backStack.crend(); ++entry) {
            newestToOldest.append(entry->SourcePageType + QLatin1Char(' ') + entry->Parameter.toString());
        }
        // The home page was opened without a parameter, whose text is empty, so its line ends in
        // the separating space.
        QCOMPARE(newestToOldest, (QStringList{detailPage + QStringLiteral(" 2"), detailPage + QStringLiteral(" 1"),
                                              homePage + QLatin1Char(' ')}));
        QVERIFY(navigation->CanGoBack());

        // The navigations above have been recorded too; dropping them leaves only what
        // ClearBackStack() emits.
        backStackChanged.clear();
        navigation->ClearBackStack();
        QCOMPARE(backStackChanged.size(), 1);
        QVERIFY(!navigation->CanGoBack());
        // With no history GoBack() reports false and the tour page stays where it is.
        QVERIFY(!navigation->GoBack());
        QCOMPARE(frame->SourcePageType(), tourPage);
    }

    void navigationSignalsTellTheMode()
    {
        QSignalSpy navigating(frame.get(), &Frame::Navigating);
        QSignalSpy navigated(frame.get(), &Frame::Navigated);
        navigation->NavigateToViewModel<HomeViewModel>();
        navigation->NavigateToViewModel<RecipeDetailViewModel>(QStringLiteral("7"));
        navigation->GoBack();

        QCOMPARE(navigating.size(), 3);
        // Index 2 is the third navigation, the GoBack(). Navigating carries the page and then the
        // mode.
        QCOMPARE(navigating.at(2).at(0).toString(), homePage);
        QCOMPARE(navigating.at(2).at(1).value<Frame::NavigationMode>(), Frame::NavigationMode::Back);
        QCOMPARE(navigated.at(1).at(0).toString(), detailPage);
        QCOMPARE(navigated.at(1).at(1).toString(), QStringLiteral("7"));
        // In Navigated the parameter stands between page and mode, so the mode is argument 2 here
        // and argument 1 in Navigating.
        QCOMPARE(navigated.at(1).at(2).value<Frame::NavigationMode>(), Frame::NavigationMode::New);
    }

    void pageOutsideTheViewsHasNoViewModel()
    {
        // This page lies outside the Views namespace, so no view model belongs to it, yet it is
        // shown all the same.
        QVERIFY(navigation->Navigate(QStringLiteral("Orzola.NavigationRootPage")));
        QVERIFY(frame->Content());
        QVERIFY(!frame->ContentViewModel());
    }

    void missingViewChangesNothing()
    {
        navigation->NavigateToViewModel<HomeViewModel>();
        // The spy starts after the home page is shown, so it counts only what the two failing
        // attempts emit.
        QSignalSpy navigating(frame.get(), &Frame::Navigating);
        // An expected warning must be announced before the call that prints it, and the test fails
        // if it does not come. This attempt ends at the view lookup, the next one at loading the
        // page.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No view found")));
        QVERIFY(!navigation->NavigateToViewModel<MissingViewModel>());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot load the page")));
        QVERIFY(!navigation->Navigate(QStringLiteral("Orzola.Views.NoSuchPage")));
        QCOMPARE(navigating.size(), 0);
        QCOMPARE(frame->SourcePageType(), homePage);
        QVERIFY(!navigation->CanGoBack());
    }

    void pageThatCannotBeCreatedChangesNothing()
    {
        navigation->NavigateToViewModel<TourViewModel>();
        const auto tour = current<TourViewModel>();
        // The home page requires a view model, which the container no longer makes.
        container->UnregisterHandler<HomeViewModel>();
        QSignalSpy navigating(frame.get(), &Frame::Navigating);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot create the page")));
        QVERIFY(!navigation->NavigateToViewModel<HomeViewModel>());
        // Navigating must wait until the new page exists. Emitted earlier, it would announce a
        // change that does not happen.
        QCOMPARE(navigating.size(), 0);
        QCOMPARE(current<TourViewModel>(), tour);
        // The old screen is still active, so a failed creation must not have deactivated it first.
        QVERIFY(tour->IsActive());
        QVERIFY(!navigation->CanGoBack());
    }

    void viewModelParameterLivesWithItsBackStackEntry()
    {
        auto recipe = std::make_shared<SampleEntityViewModel>();
        const std::weak_ptr<SampleEntityViewModel> watched = recipe;
        navigation->NavigateToViewModel<RecipeDetailViewModel>(recipe);
        QCOMPARE(current<RecipeDetailViewModel>()->ParameterAs<SampleEntityViewModel>(), recipe);
        // From here on the test holds only a weak reference, so the recipe lives just as long as
        // the navigation side owns it.
        recipe.reset();

        navigation->NavigateToViewModel<HomeViewModel>();
        // Lets pending events run, so that a release put off to the event loop would show in the
        // next check.
        QTest::qWait(0);
        // The detail page has been left, and its back stack entry must still own the parameter for
        // the return.
        QVERIFY(!watched.expired());
        navigation->GoBack();
        QCOMPARE(current<RecipeDetailViewModel>()->ParameterAs<SampleEntityViewModel>(), watched.lock());
    }

private:
    // Gives null when the frame has no view model or one of another type. The result shares
    // ownership, so a view model held by a test outlives its page.
    template <typename T>
    std::shared_ptr<T> current() const
    {
        return std::dynamic_pointer_cast<T>(frame->ContentViewModel());
    }

    // Members are destroyed in reverse order, so the engine, declared first, outlives the frame
    // that points to it.
    QQmlEngine engine;
    std::shared_ptr<SimpleContainer> container;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<NavigationService> navigation;
};

// The pages are Qt Quick items, which need a GUI application, so the guiless main would not do.
QTEST_MAIN(NavigationServiceTest)
#include "NavigationServiceTest.moc"
