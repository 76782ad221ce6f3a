#include "App/App.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/AnalyticsTracker.h"
#include "Platform/DataTransferManager.h"
#include "Platform/DeploymentSettings.h"
#include "Platform/TelemetryClient.h"
#include "Services/Analytics/AnalyticsService.h"
#include "Services/Analytics/FailurePolicyHooks.h"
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
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ShareSheetViewModel.h"
#include "ViewModels/StoredImages.h"
#include "Views/Dialogs/DialogHost.h"
#include "Views/Helpers/StoredImageProvider.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Orzola_ViewModelsPlugin)
Q_IMPORT_QML_PLUGIN(Orzola_ViewsPlugin)

namespace Orzola {

namespace {

const QString rootPage = QStringLiteral("Orzola.Views.NavigationRootPage");

} // namespace

App::App(QObject *parent)
    : Mvvm::ApplicationBase(parent)
{
    initializeTrackers();
    // Every event-style entry point ends in these hooks: a failure nobody awaits is handled
    // (alert, report as the policy decides), one that was only reported stays a report.
    ExceptionHandler::SetHooks(FailurePolicyHooks());
    ExceptionHandler::Install();
}

App::~App()
{
    // The dialogs' layer goes with the window, which the base class owns.
    _dialogHost.reset();
}

void App::initializeTrackers()
{
    using Platform::TelemetryClient;
    PlatformService platformService;
    TelemetryClient::Initialize(TelemetryClient::DeviceMetadata | TelemetryClient::Session
                                | TelemetryClient::PageView | TelemetryClient::UnhandledException);
    Platform::AnalyticsTracker::Default().Configure(
        QStringLiteral("Orzola"), platformService.AppVersion(),
        Platform::DeploymentSettings::Value(Platform::DeploymentKey::TRACKER_ID));
    // The parsers report unexpected answers through an analytics service of their own.
    const auto makeAnalyticsService = [] { return std::make_shared<AnalyticsService>(); };
    RecipeJsonParser::SetAnalyticsServiceFactory(makeAnalyticsService);
    HomeFeedJsonParser::SetAnalyticsServiceFactory(makeAnalyticsService);
}

QCoro::Task<std::shared_ptr<PlatformService>> App::initPlatformService()
{
    auto platformService = std::make_shared<PlatformService>();
    QCoro::Task<> setup = platformService->SetupAppAsync();
    co_await setup;
    platformService->PrepareAppStart();
    co_return platformService;
}

void App::ConfigureEngine(QQmlEngine &engine)
{
    // Qt 6.4 does not look there by itself; the modules' QML types are found through it.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(ViewModels::StoredImages::ProviderId, new Views::StoredImageProvider);
}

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
    Mvvm::ViewLocator::SetViewRoot(QUrl(QStringLiteral("qrc:/qt/qml/")));
}

void App::Close()
{
    if (QQuickWindow *window = Window(); window && window->isVisible()) {
        window->close();
    } else {
        QCoreApplication::quit();
    }
}

void App::Configure()
{
    _container = std::make_shared<Mvvm::SimpleContainer>();
    Mvvm::IoC::SetContainer(_container);
    _container->Singleton<Mvvm::EventAggregator>();
    registerServices();
    Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter([](const Platform::DataPackage &package) {
        Mvvm::Execute::FireAndForget(ViewModels::Partials::Alerts::ShareSheetViewModel::ShowAsync(package));
    });
    AddCustomConventions();
    ConfigureEngine(Engine());
    Mvvm::Execute::FireAndForget(initializeGeoPositionAsync());
}

void App::registerServices()
{
    Mvvm::SimpleContainer &c = *_container;
    using namespace ViewModels::Partials::Alerts;
    c.PerRequest<ServerErrorAlertViewModel>();
    c.PerRequest<DisplayErrorAlertViewModel>();
    c.PerRequest<NetworkErrorAlertViewModel>();
    // The services that publish take the event aggregator as a plain pointer: the container
    // keeps it for the life of the process.
    const auto events = [](Mvvm::SimpleContainer &container) {
        return container.GetInstance<Mvvm::EventAggregator>().get();
    };
    c.RegisterSingleton<ICollectionsService>([events](Mvvm::SimpleContainer &container) {
        return std::make_shared<CollectionsService>(container.GetInstance<IAuthenticationService>(), events(container),
                                                    container.GetInstance<IPlatformService>());
    });
    c.PerRequest<IHomeFeedService, HomeFeedService>();
    c.PerRequest<IRepository, Repository>();
    c.PerRequest<IPlatformService, PlatformService>();
    c.RegisterSingleton<IAuthenticationService>([events](Mvvm::SimpleContainer &container) {
        return std::make_shared<AuthenticationService>(events(container), container.GetInstance<IRepository>(),
                                                       container.GetInstance<IPlatformService>());
    });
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

QCoro::Task<> App::initializeGeoPositionAsync()
{
    const auto platformService = _container->GetInstance<IPlatformService>();
    QCoro::Task<> position = platformService->TryInitializeGeoPositionAsync();
    co_await position;
}

void App::PrepareViewFirst(Mvvm::Frame *rootFrame)
{
    _container->Instance(std::make_shared<Mvvm::NavigationService>(rootFrame, _container));
    if (QQuickWindow *window = Window()) {
        _dialogHost = std::make_unique<Views::Dialogs::DialogHost>(Engine(), window->property("dialogLayer").value<QQuickItem *>());
    }
    if (!rootFrame->Content()) {
        // The first page appears without the frame's transition.
        rootFrame->SetContentTransitions(false);
        auto *once = new QObject(rootFrame);
        connect(rootFrame, &Mvvm::Frame::Navigated, once, [rootFrame, once] {
            rootFrame->SetContentTransitions(true);
            once->deleteLater();
        });
    }
    connect(rootFrame, &Mvvm::Frame::Navigated, this,
            [](const QString &pageType) { Platform::TelemetryClient().TrackPageView(pageType); });
}

void App::OnLaunched(const Mvvm::ActivatedEventArgs &)
{
    Mvvm::Execute::FireAndForget(launchAsync());
}

QCoro::Task<> App::launchAsync()
{
    // The window comes up even when the preparation failed, and the failure is handled once
    // the root view (and with it the container) exists: a process without a window could
    // only be ended by force, and an alert needs a screen to show on.
    std::exception_ptr failure;
    try {
        QCoro::Task<std::shared_ptr<PlatformService>> prepared = initPlatformService();
        co_await prepared;
    } catch (...) {
        failure = std::current_exception();
    }
    DisplayRootView(rootPage);
    if (failure) {
        Mvvm::Execute::HandleFailure(failure);
    }
}

} // namespace Orzola
