/*
 * Builds the dependency container and connects to it the static parts that cannot receive services
 * through a constructor. Configure creates the container, publishes it through IoC, registers the
 * services and view models, then installs callbacks for the parsers, the share sheet and the
 * shell's frame. Services are made on request, by type or by a factory that asks the container for
 * its dependencies. The position lookup comes last, since it already takes a service from the
 * container.
 */
#include "App/App.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/DataTransferManager.h"
#include "Services/Analytics/AnalyticsService.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/HomeFeed/GlanceService.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/HomeFeed/HomeFeedService.h"
#include "Services/ImageDownload/ImageDownloadService.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Metadata/MetadataService.h"
#include "Services/Platform/PlatformService.h"
#include "Services/Recipes/RecipeService.h"
#include "Services/Search/SearchService.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ShareSheetViewModel.h"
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
#include "Views/NavigationRootPage.h"

#include <QPointer>
#include <QUrl>

#include <memory>

// The container of the services and view models, and the naming rules that tie view models
// to their views.
namespace Orzola {

// Sets the general rule first, then the two exceptions for partials and alerts. For example, view
// models under "Orzola.ViewModels.Partials.Alerts" have their views under
// "Orzola.Views.UserControls.Alerts".
void App::AddCustomConventions()
{
    Mvvm::TypeMappingConfiguration configuration;
    configuration.DefaultSubNamespaceForViews = QStringLiteral("Views");
    configuration.DefaultSubNamespaceForViewModels = QStringLiteral("ViewModels.Screens");
    Mvvm::ViewLocator::ConfigureTypeMappings(configuration);
    Mvvm::ViewLocator::AddNamespaceMapping(QStringLiteral("Orzola.ViewModels.Partials"),
                                           QStringLiteral("Orzola.Views.UserControls"), {});
    Mvvm::ViewLocator::AddNamespaceMapping(QStringLiteral("Orzola.ViewModels.Partials.Alerts"),
                                           QStringLiteral("Orzola.Views.UserControls.Alerts"), {});
    // This is the resource prefix under which Qt places QML modules by default; the views are
    // looked up below it.
    Mvvm::ViewLocator::SetViewRoot(QUrl(QStringLiteral("qrc:/qt/qml/")));
}

// The order matters: the container must exist before registerServices dereferences it, and the
// registrations must be complete before the position lookup asks for the platform service.
void App::Configure()
{
    _container = std::make_shared<Mvvm::SimpleContainer>();
    Mvvm::IoC::SetContainer(_container);
    _container->Singleton<Mvvm::EventAggregator>();
    registerServices();
    // The parsers are static, so they cannot take the analytics service in a constructor: they
    // ask the container for it on their first warning, on the UI thread like the container.
    const auto analyticsService = [container = std::weak_ptr<Mvvm::SimpleContainer>(_container)] {
        // The parsers hold this factory in static state, which can outlast the application object.
        // A weak pointer keeps them from prolonging the container's life, and they get null once
        // it is gone.
        const std::shared_ptr<Mvvm::SimpleContainer> alive = container.lock();
        return alive ? alive->GetInstance<IAnalyticsService>() : nullptr;
    };
    RecipeJsonParser::SetAnalyticsServiceFactory(analyticsService);
    HomeFeedJsonParser::SetAnalyticsServiceFactory(analyticsService);
    // The presenter is an ordinary callback and cannot await, so the sheet's coroutine is started
    // here and left to finish by itself.
    Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter([](const Platform::DataPackage &package) {
        Mvvm::Execute::FireAndForget(ViewModels::Partials::Alerts::ShareSheetViewModel::ShowAsync(package));
    });
    // The registrar is static as well. The guarded pointer turns a frame registration that arrives
    // after the application's destruction into a no-op.
    NavigationRootPage::SetFrameRegistrar([self = QPointer<App>(this)](Mvvm::Frame *frame) {
        if (self) {
            self->RegisterFrame(frame);
        }
    });
    AddCustomConventions();
    // A QCoro task starts running when it is called, so this resolves the platform service
    // immediately; the start does not wait for the position.
    Mvvm::Execute::FireAndForget(initializeGeoPositionAsync());
}

// Registers types and factories without creating the services, so the order of the lines is free:
// the collections factory asks for the authentication service, which is registered further down.
// PerRequest gives each caller a new object, Singleton and RegisterSingleton share one.
void App::registerServices()
{
    Mvvm::SimpleContainer &c = *_container;
    using namespace ViewModels::Partials::Alerts;
    using namespace ViewModels::Screens;
    c.PerRequest<ViewModels::Screens::TourViewModel>();
    c.PerRequest<ViewModels::Screens::HomeViewModel>();
    c.PerRequest<RecipeDetailViewModel>();
    // Shared, unlike most screens here: the search view model, and with it whatever state it
    // holds, is the same object at each visit. The category view model below is shared in the same
    // way.
    c.Singleton<ViewModels::Screens::SearchViewModel>();
    c.Singleton<MyZofsCategoryViewModel>();
    c.PerRequest<MyZofsViewModel>();
    c.PerRequest<SettingsViewModel>();
    c.PerRequest<MyAccountViewModel>();
    c.PerRequest<DietaryPreferencesViewModel>();
    c.PerRequest<AboutOrzolaViewModel>();
    c.PerRequest<FeedbackViewModel>();
    c.PerRequest<AddDislikedIngredientViewModel>();
    c.PerRequest<InfoViewModel>();
    c.PerRequest<LoginAlertViewModel>();
    c.PerRequest<LoginWithEmailAlertViewModel>();
    c.PerRequest<ServerErrorAlertViewModel>();
    c.PerRequest<SessionEndedAlertViewModel>();
    c.PerRequest<DisplayErrorAlertViewModel>();
    c.PerRequest<NetworkErrorAlertViewModel>();
    c.PerRequest<ResetFilterAlertViewModel>();
    // The services that publish take the event aggregator as a plain pointer: the container
    // keeps it for the life of the process.
    const auto events = [](Mvvm::SimpleContainer &container) {
        return container.GetInstance<Mvvm::EventAggregator>().get();
    };
    // A factory is needed because the constructor takes the aggregator as a plain pointer, while
    // the other dependencies come as the container hands them out. The helper is captured by
    // value, since the factory runs after this function has returned.
    c.RegisterSingleton<ICollectionsService>([events](Mvvm::SimpleContainer &container) {
        return std::make_shared<CollectionsService>(container.GetInstance<IAuthenticationService>(), events(container),
                                                    container.GetInstance<IPlatformService>());
    });
    c.PerRequest<IHomeFeedService, HomeFeedService>();
    c.PerRequest<IRepository, Repository>();
    // Not shared: each service that asks for the platform service or the repository gets an object
    // of its own, so state kept in one such object is not seen through another.
    c.PerRequest<IPlatformService, PlatformService>();
    // Must stay a singleton: the collections and search services both receive it, and separate
    // objects would each have their own view of the sign-in.
    c.RegisterSingleton<IAuthenticationService>([events](Mvvm::SimpleContainer &container) {
        return std::make_shared<AuthenticationService>(events(container), container.GetInstance<IRepository>(),
                                                       container.GetInstance<IPlatformService>());
    });
    // One instance serves the parsers too, whose factories ask for it by this interface.
    c.Singleton<IAnalyticsService, AnalyticsService>();
    c.RegisterSingleton<ISearchService>([events](Mvvm::SimpleContainer &container) {
        return std::make_shared<SearchService>(container.GetInstance<IAuthenticationService>(), events(container),
                                               container.GetInstance<IPlatformService>(),
                                               container.GetInstance<IRepository>());
    });
    c.PerRequest<IImageDownloadService, ImageDownloadService>();
    c.PerRequest<IGlanceService, GlanceService>();
    c.PerRequest<IMetadataService, MetadataService>();
    c.Singleton<IRecipeService, RecipeService>();
}

// Touches the container only before the first suspension; afterwards it uses nothing but its own
// locals.
QCoro::Task<> App::initializeGeoPositionAsync()
{
    // The platform service is made per request, so this local holds the reference that keeps it
    // alive until the awaited work has ended.
    const auto platformService = _container->GetInstance<IPlatformService>();
    QCoro::Task<> position = platformService->TryInitializeGeoPositionAsync();
    co_await position;
}

} // namespace Orzola
