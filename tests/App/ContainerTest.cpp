/*
 * Checks how the application's container is filled and how view models and views find each other
 * by name. One configured application is built in initTestCase and shared by the tests, which Qt
 * Test runs in the order they are declared. A table pairs each registration with a function that
 * resolves it, and a data-driven test resolves every entry twice to see whether one object or two
 * come back. The view tests go through the static ViewLocator instead, in both directions. What a
 * test registers or sets stays for those after it, which is why the test that replaces a service
 * stands last.
 */
#include "App/App.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/HomeFeed/IGlanceService.h"
#include "Services/HomeFeed/IHomeFeedService.h"
#include "Services/ImageDownload/IImageDownloadService.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/LocalStorage/IRepository.h"
#include "Services/Metadata/IMetadataService.h"
#include "Services/Platform/IPlatformService.h"
#include "Services/Recipes/IRecipeService.h"
#include "Services/Search/ISearchService.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/Screens/AboutOrzolaViewModel.h"
#include "ViewModels/Screens/AddDislikedIngredientViewModel.h"
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"
#include "ViewModels/Screens/FeedbackViewModel.h"
#include "ViewModels/Screens/HomeViewModel.h"
#include "ViewModels/Screens/InfoViewModel.h"
#include "ViewModels/Screens/MyAccountViewModel.h"
#include "ViewModels/Screens/MyZofsCategoryViewModel.h"
#include "ViewModels/Screens/MyZofsViewModel.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"
#include "ViewModels/Screens/TourViewModel.h"
#include "support/RecordingAnalyticsService.h"
#include "support/TemporaryHome.h"

#include <QFile>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Orzola;

namespace {

// The application object as the framework drives it, with its container in reach.
class ConfiguredApp : public App
{
public:
    // The frame member is already constructed when this body runs, so its address can be handed to
    // the navigation service. The frame then lives as long as this object.
    ConfiguredApp()
    {
        // Called directly, and Activate is called nowhere in these tests, so the registrations are
        // tried without a launch.
        Configure();
        // What the window's root frame brings when the application starts.
        _container->Instance(std::make_shared<Mvvm::NavigationService>(&m_frame, _container));
    }

    // Returns the application's own container and not a copy: a registration made through it is
    // seen by the tests that run later.
    Mvvm::SimpleContainer &Container() { return *_container; }

private:
    Mvvm::Frame m_frame;
};

using Resolver = std::function<std::shared_ptr<void>(Mvvm::SimpleContainer &)>;

// Hides the service type behind a shared pointer to void, so that unrelated types fit in one
// table. The cast shares ownership with the original pointer, so the object stays alive while the
// result is held. Nothing is resolved until the returned function is called, so building the table
// creates no service.
template <typename TService>
Resolver resolverOf()
{
    return [](Mvvm::SimpleContainer &container) {
        return std::static_pointer_cast<void>(container.GetInstance<TService>());
    };
}

// One expectation: singleton is true when two resolutions must give the same object, false when
// they must give two different ones.
struct Row
{
    const char *name;
    Resolver resolve;
    bool singleton;
};

// The application's 30 registrations in the order App makes them, numbered, and their lifetimes.
const QList<Row> &lifetimes()
{
    using namespace ViewModels::Partials::Alerts;
    using namespace ViewModels::Screens;
    // Built on the first call and kept until the process ends, so references into it stay valid
    // across tests. The number is only part of the row's name and nothing checks it: when a
    // registration is added or moved, the names have to be renumbered by hand.
    static const QList<Row> rows{
        {"01 TourViewModel", resolverOf<ViewModels::Screens::TourViewModel>(), false},
        {"02 HomeViewModel", resolverOf<ViewModels::Screens::HomeViewModel>(), false},
        {"03 RecipeDetailViewModel", resolverOf<RecipeDetailViewModel>(), false},
        {"04 SearchViewModel", resolverOf<ViewModels::Screens::SearchViewModel>(), true},
        {"05 MyZofsCategoryViewModel", resolverOf<MyZofsCategoryViewModel>(), true},
        {"06 MyZofsViewModel", resolverOf<MyZofsViewModel>(), false},
        {"07 SettingsViewModel", resolverOf<SettingsViewModel>(), false},
        {"08 MyAccountViewModel", resolverOf<MyAccountViewModel>(), false},
        {"09 DietaryPreferencesViewModel", resolverOf<DietaryPreferencesViewModel>(), false},
        {"10 AboutOrzolaViewModel", resolverOf<AboutOrzolaViewModel>(), false},
        {"11 FeedbackViewModel", resolverOf<FeedbackViewModel>(), false},
        {"12 AddDislikedIngredientViewModel", resolverOf<AddDislikedIngredientViewModel>(), false},
        {"13 InfoViewModel", resolverOf<InfoViewModel>(), false},
        {"14 LoginAlertViewModel", resolverOf<LoginAlertViewModel>(), false},
        {"15 LoginWithEmailAlertViewModel", resolverOf<LoginWithEmailAlertViewModel>(), false},
        {"16 ServerErrorAlertViewModel", resolverOf<ServerErrorAlertViewModel>(), false},
        {"17 DisplayErrorAlertViewModel", resolverOf<DisplayErrorAlertViewModel>(), false},
        {"18 NetworkErrorAlertViewModel", resolverOf<NetworkErrorAlertViewModel>(), false},
        {"19 ResetFilterAlertViewModel", resolverOf<ResetFilterAlertViewModel>(), false},
        {"20 ICollectionsService", resolverOf<ICollectionsService>(), true},
        {"21 IHomeFeedService", resolverOf<IHomeFeedService>(), false},
        {"22 IRepository", resolverOf<IRepository>(), false},
        {"23 IPlatformService", resolverOf<IPlatformService>(), false},
        {"24 IAuthenticationService", resolverOf<IAuthenticationService>(), true},
        {"25 IAnalyticsService", resolverOf<IAnalyticsService>(), true},
        {"26 ISearchService", resolverOf<ISearchService>(), true},
        {"27 IImageDownloadService", resolverOf<IImageDownloadService>(), false},
        {"28 IGlanceService", resolverOf<IGlanceService>(), false},
        {"29 IMetadataService", resolverOf<IMetadataService>(), false},
        {"30 IRecipeService", resolverOf<IRecipeService>(), true},
        // Registered by the framework itself, before the application's own.
        {"EventAggregator", resolverOf<Mvvm::EventAggregator>(), true},
    };
    return rows;
}

} // namespace

// The tests share one application and one temporary home. Data slots ending in _data feed the test
// of the same name, which then runs once for each row.
class ContainerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The home is checked before the application is built. If the check fails, the slot returns
    // there and Qt Test runs none of the tests, so m_app is not used while empty.
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        m_app = std::make_unique<ConfiguredApp>();
    }

    // The column carries the index into the table, since an int needs no meta-type declaration as
    // Row would. Index 3, for example, runs under the name "04 SearchViewModel".
    void registrationsHaveTheirLifetimes_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < lifetimes().size(); ++i) {
            QTest::newRow(lifetimes().at(i).name) << i;
        }
    }

    void registrationsHaveTheirLifetimes()
    {
        QFETCH(int, row);
        const Row &registration = lifetimes().at(row);
        // Both results are held at the same time. If the first were released before the second was
        // made, a new object could get the same address and pass for a singleton.
        const auto first = registration.resolve(m_app->Container());
        const auto second = registration.resolve(m_app->Container());
        // Two null pointers compare equal, so without this check a singleton that cannot be
        // resolved would pass.
        QVERIFY(first && second);
        // For TourViewModel the pointers must differ, so false is compared with false. For
        // SearchViewModel they must match, true with true.
        QCOMPARE(first == second, registration.singleton);
    }

    // Comparing pointers works here because the service is a singleton in the table above. A type
    // made anew on each request would differ even when both lookups used the same container.
    void theStaticLookupAnswersFromTheApplicationsContainer()
    {
        QCOMPARE(Mvvm::IoC::Get<IAuthenticationService>(), m_app->Container().GetInstance<IAuthenticationService>());
    }

    void viewModelsFindTheirViewsByName_data()
    {
        QTest::addColumn<QString>("viewModel");
        QTest::addColumn<QString>("view");

        // Type names are written with "::" and view names with dots. A screen swaps ViewModel for
        // Page, while partials drop the suffix and move under UserControls, keeping a subfolder
        // such as Alerts.
        QTest::newRow("screen") << "Orzola::ViewModels::Screens::HomeViewModel"
                                << "Orzola.Views.HomePage";
        QTest::newRow("alert") << "Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel"
                               << "Orzola.Views.UserControls.Alerts.LoginAlert";
        QTest::newRow("partial") << "Orzola::ViewModels::Partials::RecipeDirectionsViewModel"
                                 << "Orzola.Views.UserControls.RecipeDirections";
        // The name has the right form but nothing to show for it, so the lookup has to come back
        // empty and not with a guessed view name.
        QTest::newRow("no view") << "Orzola::ViewModels::Screens::NowhereViewModel" << QString();
        QTest::newRow("no view-model suffix") << "Orzola::ViewModels::Screens::Home" << QString();
    }

    void viewModelsFindTheirViewsByName()
    {
        QFETCH(QString, viewModel);
        QFETCH(QString, view);
        // Runs again for every row and in the two tests below, so adding the conventions must
        // stand being repeated in one process.
        App::AddCustomConventions();
        // Pages that are still to come stand in from the framework's test views.
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));

        // QString compares null and empty as equal, so either answer satisfies the rows that
        // expect no view.
        QCOMPARE(Mvvm::ViewLocator::LocateForModelType(viewModel), view);
    }

    // The lookup in the other direction, from the view's name to the type name of its view model.
    void aPageShownFirstFindsItsViewModel()
    {
        App::AddCustomConventions();
        QCOMPARE(Mvvm::ViewLocator::LocateTypeForViewType(QStringLiteral("Orzola.Views.TourPage")),
                 QStringLiteral("Orzola::ViewModels::Screens::TourViewModel"));
    }

    void theRootPageIsARealView()
    {
        App::AddCustomConventions();
        const QUrl url = Mvvm::ViewLocator::ViewUrl(QStringLiteral("Orzola.Views.NavigationRootPage"));
        // A leading colon makes QFile look in the compiled-in resources: a URL qrc:/a/b.qml has
        // the path /a/b.qml and is looked up as :/a/b.qml. The check therefore fails for a view
        // root that is a folder on disk.
        QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
        // The shell has no view model of its own.
        const QString viewModel =
            Mvvm::ViewLocator::LocateTypeForViewType(QStringLiteral("Orzola.Views.NavigationRootPage"));
        // The name derived for the view is asked of the container, which must answer with nothing.
        QVERIFY(!m_app->Container().GetInstanceByName(viewModel));
    }

    // Last: it adds a registration. The parsers ask for the service on their first warning.
    void parsersReportThroughTheContainersAnalyticsService()
    {
        const auto analytics = std::make_shared<RecordingAnalyticsService>();
        // The interface is given as the template argument so that the recorder is registered under
        // the type that is asked for, not under its own.
        m_app->Container().Instance<IAnalyticsService>(analytics);

        RecipeJsonParser::LogUnexpectedJsonFormat({QStringLiteral("name")}, QStringLiteral("{}"));
        HomeFeedJsonParser::LogUnexpectedJsonFormat({QStringLiteral("feed")}, QStringLiteral("{}"));

        // One call to each parser, so two warnings. A parser that reported to another service
        // would leave the count short.
        QCOMPARE(analytics->Warnings.size(), 2);
    }

    // Takes the application down while the temporary home still exists. Resetting an empty pointer
    // does nothing, so this also holds when initTestCase stopped early.
    void cleanupTestCase() { m_app.reset(); }

private:
    // Declared before the application, so it is constructed first and destroyed last.
    Testing::TemporaryHome m_home;
    std::unique_ptr<ConfiguredApp> m_app;
};

QTEST_MAIN(ContainerTest)
#include "ContainerTest.moc"
