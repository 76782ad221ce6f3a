#include "App/App.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/IoC.h"
#include "Mvvm/ViewLocator.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/HomeFeed/IGlanceService.h"
#include "Services/HomeFeed/IHomeFeedService.h"
#include "Services/ImageDownload/IImageDownloadService.h"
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
#include "ViewModels/Screens/MyZofsCategoryViewModel.h"
#include "ViewModels/Screens/MyZofsViewModel.h"
#include "ViewModels/Screens/MyAccountViewModel.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"
#include "ViewModels/Screens/TourViewModel.h"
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
    ConfiguredApp()
    {
        Configure();
        // What the window's root frame brings when the application starts.
        _container->Instance(std::make_shared<Mvvm::NavigationService>(&m_frame, _container));
    }

    Mvvm::SimpleContainer &Container() { return *_container; }

private:
    Mvvm::Frame m_frame;
};

using Resolver = std::function<std::shared_ptr<void>(Mvvm::SimpleContainer &)>;

template<typename TService>
Resolver resolverOf()
{
    return [](Mvvm::SimpleContainer &container) { return std::static_pointer_cast<void>(container.GetInstance<TService>()); };
}

struct Row
{
    const char *name;
    Resolver resolve;
    bool singleton;
};

// The registrations and their lifetimes; rows are added as the view models come.
const QList<Row> &lifetimes()
{
    using namespace ViewModels::Partials::Alerts;
    using namespace ViewModels::Screens;
    static const QList<Row> rows{
        {"SettingsViewModel", resolverOf<SettingsViewModel>(), false},
        {"AboutOrzolaViewModel", resolverOf<AboutOrzolaViewModel>(), false},
        {"FeedbackViewModel", resolverOf<FeedbackViewModel>(), false},
        {"InfoViewModel", resolverOf<InfoViewModel>(), false},
        {"TourViewModel", resolverOf<ViewModels::Screens::TourViewModel>(), false},
        {"HomeViewModel", resolverOf<ViewModels::Screens::HomeViewModel>(), false},
        {"MyZofsCategoryViewModel", resolverOf<MyZofsCategoryViewModel>(), true},
        {"MyZofsViewModel", resolverOf<MyZofsViewModel>(), false},
        {"MyAccountViewModel", resolverOf<MyAccountViewModel>(), false},
        {"DietaryPreferencesViewModel", resolverOf<DietaryPreferencesViewModel>(), false},
        {"AddDislikedIngredientViewModel", resolverOf<AddDislikedIngredientViewModel>(), false},
        {"SearchViewModel", resolverOf<ViewModels::Screens::SearchViewModel>(), true},
        {"RecipeDetailViewModel", resolverOf<RecipeDetailViewModel>(), false},
        {"LoginAlertViewModel", resolverOf<LoginAlertViewModel>(), false},
        {"LoginWithEmailAlertViewModel", resolverOf<LoginWithEmailAlertViewModel>(), false},
        {"ServerErrorAlertViewModel", resolverOf<ServerErrorAlertViewModel>(), false},
        {"DisplayErrorAlertViewModel", resolverOf<DisplayErrorAlertViewModel>(), false},
        {"NetworkErrorAlertViewModel", resolverOf<NetworkErrorAlertViewModel>(), false},
        {"ResetFilterAlertViewModel", resolverOf<ResetFilterAlertViewModel>(), false},
        {"ICollectionsService", resolverOf<ICollectionsService>(), true},
        {"IHomeFeedService", resolverOf<IHomeFeedService>(), false},
        {"IRepository", resolverOf<IRepository>(), false},
        {"IPlatformService", resolverOf<IPlatformService>(), false},
        {"IAuthenticationService", resolverOf<IAuthenticationService>(), true},
        {"IAnalyticsService", resolverOf<IAnalyticsService>(), true},
        {"ISearchService", resolverOf<ISearchService>(), true},
        {"IImageDownloadService", resolverOf<IImageDownloadService>(), false},
        {"IGlanceService", resolverOf<IGlanceService>(), false},
        {"IMetadataService", resolverOf<IMetadataService>(), false},
        {"IRecipeService", resolverOf<IRecipeService>(), true},
        {"EventAggregator", resolverOf<Mvvm::EventAggregator>(), true},
    };
    return rows;
}

} // namespace

class ContainerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        m_app = std::make_unique<ConfiguredApp>();
    }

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
        const auto first = registration.resolve(m_app->Container());
        const auto second = registration.resolve(m_app->Container());
        QVERIFY(first && second);
        QCOMPARE(first == second, registration.singleton);
    }

    void theStaticLookupAnswersFromTheApplicationsContainer()
    {
        QCOMPARE(Mvvm::IoC::Get<IAuthenticationService>(), m_app->Container().GetInstance<IAuthenticationService>());
    }

    void viewModelsFindTheirViewsByName_data()
    {
        QTest::addColumn<QString>("viewModel");
        QTest::addColumn<QString>("view");

        QTest::newRow("screen") << "Orzola::ViewModels::Screens::HomeViewModel" << "Orzola.Views.HomePage";
        QTest::newRow("alert") << "Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel"
                               << "Orzola.Views.UserControls.Alerts.LoginAlert";
        QTest::newRow("partial") << "Orzola::ViewModels::Partials::RecipeDirectionsViewModel"
                                 << "Orzola.Views.UserControls.RecipeDirections";
        QTest::newRow("no view") << "Orzola::ViewModels::Screens::NowhereViewModel" << QString();
        QTest::newRow("no view-model suffix") << "Orzola::ViewModels::Screens::Home" << QString();
    }

    void viewModelsFindTheirViewsByName()
    {
        QFETCH(QString, viewModel);
        QFETCH(QString, view);
        App::AddCustomConventions();
        // Pages that are still to come stand in from the framework's test views.
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));

        QCOMPARE(Mvvm::ViewLocator::LocateForModelType(viewModel), view);
    }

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
        QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(url.toString()));
        // The shell has no view model of its own.
        const QString viewModel = Mvvm::ViewLocator::LocateTypeForViewType(QStringLiteral("Orzola.Views.NavigationRootPage"));
        QVERIFY(!m_app->Container().GetInstanceByName(viewModel));
    }

    void cleanupTestCase()
    {
        m_app.reset();
    }

private:
    Testing::TemporaryHome m_home;
    std::unique_ptr<ConfiguredApp> m_app;
};

QTEST_MAIN(ContainerTest)
#include "ContainerTest.moc"
