#include "App/App.h"

#include "App/ActivationArguments.h"
#include "App/AppIcon.h"
#include "App/AppLogging.h"
#include "App/CommandLine.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SuspendingDeferral.h"
#include "Mvvm/SuspendingOperation.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/AnalyticsTracker.h"
#include "Platform/BackgroundTasks.h"
#include "Platform/DataTransferManager.h"
#include "Platform/DeploymentSettings.h"
#include "Platform/DisplayRequest.h"
#include "Platform/ProcessHeap.h"
#include "Platform/TelemetryClient.h"
#include "Platform/TimeZoneDatabase.h"
#include "Platform/VoiceCommandDefinitionManager.h"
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
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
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
#include "ViewModels/StoredImages.h"
#include "Views/Dialogs/DialogHost.h"
#include "Views/Helpers/IconFont.h"
#include "Views/Helpers/StoredImageProvider.h"
#include "Views/NavigationRootPage.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

#include <chrono>
#include <memory>
#include <utility>

Q_IMPORT_QML_PLUGIN(Orzola_ViewModelsPlugin)
Q_IMPORT_QML_PLUGIN(Orzola_ViewsPlugin)

namespace Orzola {

namespace {

const QString rootPage = QStringLiteral("Orzola.Views.NavigationRootPage");
const QString tourPage = QStringLiteral("Orzola.Views.TourPage");
const QString homeViewModel = QStringLiteral("Orzola::ViewModels::Screens::HomeViewModel");
const QString voiceCommandsFile = QStringLiteral(":/VoiceCommands.xml");
const QUrl splashSource(QStringLiteral("qrc:/qt/qml/Orzola/Views/SplashView.qml"));
// What a start shows for a signed-in user, or after the tour's sign-in.
const QUrl shellViews[] = {QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/NavigationRootPage.qml")),
                           QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/HomePage.qml"))};
constexpr std::chrono::milliseconds firstFrameWait{1000};
constexpr std::chrono::milliseconds launchTasksDelay{1000};

} // namespace

App::App(QObject *parent)
    : Mvvm::ApplicationBase(parent)
{
    Platform::ProcessHeap::KeepLargeBlocksMapped();
    initializeTrackers();
    // Every event-style entry point ends in these hooks: a failure nobody awaits is handled
    // (alert, report as the policy decides), one that was only reported stays a report.
    ExceptionHandler::SetHooks(FailurePolicyHooks());
    ExceptionHandler::Install();
    // Before the window, whose splash shows the icon through it.
    ConfigureEngine(Engine());
}

App::~App()
{
    // The dialogs' layer goes with the window, which the base class owns.
    _dialogHost.reset();
}

void App::initializeTrackers()
{
    using Platform::TelemetryClient;
    TelemetryClient::Initialize(TelemetryClient::DeviceMetadata | TelemetryClient::Session | TelemetryClient::PageView |
                                TelemetryClient::UnhandledException);
    Platform::AnalyticsTracker::Default().Configure(
        QStringLiteral("Orzola"), PlatformService::PackageVersion(),
        Platform::DeploymentSettings::Value(Platform::DeploymentKey::TRACKER_ID));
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
    engine.addImageProvider(AppIcon::ProviderId, new AppIcon);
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
    // The parsers are static, so they cannot take the analytics service in a constructor: they
    // ask the container for it on their first warning, on the UI thread like the container.
    const auto analyticsService = [container = std::weak_ptr<Mvvm::SimpleContainer>(_container)] {
        const std::shared_ptr<Mvvm::SimpleContainer> alive = container.lock();
        return alive ? alive->GetInstance<IAnalyticsService>() : nullptr;
    };
    RecipeJsonParser::SetAnalyticsServiceFactory(analyticsService);
    HomeFeedJsonParser::SetAnalyticsServiceFactory(analyticsService);
    Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter([](const Platform::DataPackage &package) {
        Mvvm::Execute::FireAndForget(ViewModels::Partials::Alerts::ShareSheetViewModel::ShowAsync(package));
    });
    NavigationRootPage::SetFrameRegistrar([self = QPointer<App>(this)](Mvvm::Frame *frame) {
        if (self) {
            self->RegisterFrame(frame);
        }
    });
    AddCustomConventions();
    Mvvm::Execute::FireAndForget(initializeGeoPositionAsync());
}

void App::registerServices()
{
    Mvvm::SimpleContainer &c = *_container;
    using namespace ViewModels::Partials::Alerts;
    using namespace ViewModels::Screens;
    c.PerRequest<ViewModels::Screens::TourViewModel>();
    c.PerRequest<ViewModels::Screens::HomeViewModel>();
    c.PerRequest<RecipeDetailViewModel>();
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
    c.PerRequest<DisplayErrorAlertViewModel>();
    c.PerRequest<NetworkErrorAlertViewModel>();
    c.PerRequest<ResetFilterAlertViewModel>();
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
    m_rootNavigationService = std::make_shared<Mvvm::NavigationService>(rootFrame, _container);
    _container->Instance(m_rootNavigationService);
    if (QQuickWindow *window = Window()) {
        _dialogHost = std::make_unique<Views::Dialogs::DialogHost>(
            Engine(), window->property("dialogLayer").value<QQuickItem *>());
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

void App::OnLaunched(const Mvvm::ActivatedEventArgs &args)
{
    if (args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Running) {
        // A second launch changes no page.
        Mvvm::Execute::FireAndForget(installLaunchTasksAsync());
        return;
    }
    startAfterFirstFrame([this] {
        preloadShell();
        Mvvm::Execute::FireAndForget(launchAsync());
    });
}

void App::preloadShell()
{
    if (!m_preloaded.empty())
        return;
    // Before the shell's first text: registering a font empties the font caches.
    Views::Helpers::IconFont::UseTrueTypeFile();
    for (const QUrl &url : shellViews)
        m_preloaded.push_back(std::make_unique<QQmlComponent>(&Engine(), url, QQmlComponent::Asynchronous));
    // The check's first request reads the time-zone table; a worker reads it meanwhile.
    QThreadPool::globalInstance()->start([] { Platform::TimeZoneDatabase::CanonicalId(QString()); });
}

void App::warmFonts()
{
    // A face costs the first text that uses it a few milliseconds; any size loads it.
    QFont icons(Views::Helpers::IconFont::Family());
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    for (const QFont &font : {icons, bold}) {
        QFontMetricsF(font).height();
        m_warmFonts.append(font);
    }
}

QCoro::Task<> App::launchAsync()
{
    // The window comes up even when the preparation failed, and the failure is handled once
    // the root view (and with it the container) exists: a process without a window could
    // only be ended by force, and an alert needs a screen to show on.
    std::exception_ptr failure;
    bool signedIn = false;
    // The application object may be gone when the check completes (the process is ending).
    const QPointer<App> self(this);
    try {
        QCoro::Task<bool> checked = startUpSignInCheckAsync();
        signedIn = co_await checked;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // A target that a forwarded activation left meanwhile needs the shell.
    showRootView(signedIn || failure || hasPendingTarget() ? rootPage : tourPage);
    if (failure) {
        Mvvm::Execute::HandleFailure(failure);
    }
    // The root view's first screen is drawn before them: they write files and start processes.
    QTimer::singleShot(launchTasksDelay, this, [] { Mvvm::Execute::FireAndForget(installLaunchTasksAsync()); });
}

QCoro::Task<> App::installLaunchTasksAsync()
{
    // On every launch: the definitions or the tile task may have gone since the last one.
    QCoro::Task<> voiceCommands = tryRegisterVoiceCommands();
    co_await voiceCommands;
    Mvvm::Execute::FireAndForget([]() -> QCoro::Task<> {
        QCoro::Task<bool> scheduled = tryScheduleBgdTasks();
        co_await scheduled;
    }());
}

QCoro::Task<bool> App::startUpSignInCheckAsync()
{
    // The application object may be gone after any wait (the process is ending).
    const QPointer<App> self(this);
    QCoro::Task<std::shared_ptr<PlatformService>> prepared = initPlatformService();
    const std::shared_ptr<PlatformService> platformService = co_await prepared;
    AuthenticationService authenticationService(nullptr, std::make_shared<Repository>(), platformService);
    QCoro::Task<bool> local = authenticationService.CheckLoggedInLocallyAsync();
    const bool signedIn = co_await local;
    if (signedIn) {
        // Kept as stored when the service cannot be reached.
        QCoro::Task<std::optional<User>> refreshed = authenticationService.UpdateUserFromServerAsync();
        // The refresh waits for the database and the service, and the engine's loader thread
        // still prepares the shell: this thread is free for the faces the shell's texts need.
        if (self)
            self->warmFonts();
        co_await refreshed;
    }
    co_return signedIn;
}

void App::OnActivated(const Mvvm::ActivatedEventArgs &args)
{
    const bool warm = args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Running ||
                      args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Suspended;
    if (warm || args.Kind == Mvvm::ActivationKind::Launch) {
        Mvvm::Execute::FireAndForget(activateAsync(args));
        return;
    }
    startAfterFirstFrame([this, args] {
        preloadShell();
        Mvvm::Execute::FireAndForget(activateAsync(args));
    });
}

void App::startAfterFirstFrame(std::function<void()> start)
{
    // The window first: the start-up work begins once its splash is on screen. A window that
    // is never drawn (started hidden, say) must not hold the start up for good.
    if (!ShowWindow(splashSource)) {
        start();
        return;
    }
    // Whichever comes first, the frame or the end of the wait, starts.
    auto *waiting = new QObject(this);
    const auto begin = [waiting, start = std::move(start), started = std::make_shared<bool>(false)] {
        if (*started)
            return;
        *started = true;
        waiting->deleteLater();
        start();
    };
    // frameSwapped comes from the render thread: queued, the start runs on this one.
    connect(Window(), &QQuickWindow::frameSwapped, waiting, begin, Qt::QueuedConnection);
    QTimer::singleShot(firstFrameWait, waiting, begin);
}

QCoro::Task<> App::activateAsync(Mvvm::ActivatedEventArgs args)
{
    if (args.Kind == Mvvm::ActivationKind::Launch)
        co_return;
    const Target target = targetOf(args);
    const bool warm = args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Running ||
                      args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Suspended;
    if (warm) {
        if (!target.Opens) {
            co_return;
        }
        if (m_shellFrame) {
            navigateNow(target);
            co_return;
        }
        // Without the shell (the tour is showing, or the start-up has not finished) a screen in
        // the root frame would have no way back: the shell opens the target once it is there.
        holdTarget(target);
        Mvvm::Frame *frame = RootFrame();
        if (frame && frame->Content() && frame->SourcePageType() != rootPage) {
            showRootView(rootPage);
        }
        co_return;
    }

    const QPointer<App> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> checked = startUpSignInCheckAsync();
        co_await checked;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (target.Opens) {
        holdTarget(target);
    }
    showRootView(rootPage);
    if (failure) {
        Mvvm::Execute::HandleFailure(failure);
    }
}

App::Target App::targetOf(const Mvvm::ActivatedEventArgs &args)
{
    Target target;
    switch (args.Kind) {
    case Mvvm::ActivationKind::VoiceCommand:
        target.Search =
            args.CommandName == ActivationArguments::SearchCommand
                ? ActivationArguments::VoiceIngredient(getSemanticValue(ActivationArguments::IngredientProperty, args))
                : QString();
        // A command without its ingredient cannot search: it counts as any other command.
        target.Opens = !target.Search.isEmpty();
        break;
    case Mvvm::ActivationKind::Protocol:
        target.RecipePath = ActivationArguments::RecipePathFromLink(args.Uri);
        target.RecipeRefused = target.RecipePath.isEmpty() && ActivationArguments::NamesRecipe(args.Uri);
        break;
    case Mvvm::ActivationKind::ToastNotification:
        target.RecipePath = ActivationArguments::RecipePathFromToast(args.Arguments);
        target.RecipeRefused = target.RecipePath.isEmpty() && ActivationArguments::NamesRecipe(args.Arguments);
        break;
    case Mvvm::ActivationKind::Launch:
        target.Opens = false;
        break;
    }
    return target;
}

QString App::getSemanticValue(const QString &keyName, const Mvvm::ActivatedEventArgs &args)
{
    return args.SemanticProperties.value(keyName).value(0);
}

void App::holdTarget(const Target &target)
{
    // The newest target replaces any older one, which would otherwise open at a later load of
    // the shell.
    _activationSearch = target.Search.isEmpty() ? QString() : target.Search;
    _activationPath = target.RecipePath.isEmpty() ? QString() : target.RecipePath;
    _activationRecipeRefused = target.RecipeRefused;
}

bool App::hasPendingTarget() const
{
    return !_activationSearch.isEmpty() || !_activationPath.isEmpty() || _activationRecipeRefused;
}

void App::navigateNow(const Target &target)
{
    if (!target.Search.isEmpty()) {
        AppSettings::SearchNeedsRefresh = true;
        AppSettings::LastSearch = target.Search;
        navigateToSearch(target.Search);
    } else if (!target.RecipePath.isEmpty() || target.RecipeRefused) {
        navigateToRecipe(target.RecipePath);
    } else {
        navigateTo(homeViewModel);
    }
}

void App::showRootView(const QString &pageType)
{
    DisplayRootView(pageType);
    m_warmFonts.clear();
    Mvvm::Frame *frame = RootFrame();
    if (pageType != rootPage && frame && frame->SourcePageType() != pageType) {
        // Never an empty window: the shell stands in for a page that cannot be shown.
        qCWarning(lcActivation) << "The root view" << pageType << "cannot be shown; the shell stands in";
        DisplayRootView(rootPage);
    }
}

bool App::navigateTo(const QString &viewModelType, const QVariant &parameter)
{
    const QString pageType = Mvvm::ViewLocator::LocateForModelType(viewModelType);
    if (pageType.isEmpty()) {
        qCWarning(lcActivation) << "No view found for" << viewModelType;
        return false;
    }
    return _container->GetInstance<Mvvm::NavigationService>()->Navigate(pageType, parameter);
}

bool App::navigateToSearch(const QString &term)
{
    return _container->GetInstance<Mvvm::NavigationService>()
        ->NavigateToViewModel<ViewModels::Screens::SearchViewModel>(term);
}

bool App::navigateToRecipe(const QString &recipeId)
{
    return _container->GetInstance<Mvvm::NavigationService>()
        ->NavigateToViewModel<ViewModels::Screens::RecipeDetailViewModel>(recipeId);
}

void App::RegisterFrame(Mvvm::Frame *frame)
{
    if (!frame || !_container) {
        return;
    }
    if (_container->HasHandler<Mvvm::NavigationService>()) {
        _container->UnregisterHandler<Mvvm::NavigationService>();
    }
    _container->Instance(std::make_shared<Mvvm::NavigationService>(frame, _container));
    m_shellFrame = frame;

    if (!_activationSearch.isEmpty()) {
        AppSettings::LastSearch = _activationSearch;
        const QString term = std::exchange(_activationSearch, QString());
        navigateToSearch(term);
        selectMenuEntry(NavigationRootPage::SearchIndex);
    } else if (_activationPath.isEmpty() && !_activationRecipeRefused) {
        navigateTo(homeViewModel);
        selectMenuEntry(NavigationRootPage::HomeIndex);
    } else {
        // A refused identifier opens the recipe screen with none to show.
        _activationRecipeRefused = false;
        const QString path = std::exchange(_activationPath, QString());
        navigateToRecipe(path);
    }
}

void App::selectMenuEntry(int index)
{
    if (NavigationRootPage *shell = NavigationRootPage::Current()) {
        shell->SetSelectedItem(index);
    }
}

void App::ActivateForwarded(const QStringList &arguments)
{
    const CommandLine commandLine =
        CommandLine::Parse(QStringList{QCoreApplication::applicationFilePath()} + arguments);
    if (commandLine.GetMode() != CommandLine::Mode::Activate) {
        qCWarning(lcActivation).noquote()
            << "A later start was ignored:"
            << (commandLine.Error().isEmpty() ? QStringLiteral("not an activation") : commandLine.Error());
        return;
    }
    Mvvm::ActivatedEventArgs args = commandLine.Activation();
    args.PreviousExecutionState = Mvvm::ApplicationExecutionState::Running;
    Activate(args);
    if (QQuickWindow *window = Window(); window && window->isVisible()) {
        if (window->windowStates() & Qt::WindowMinimized) {
            window->showNormal();
        }
        window->raise();
        window->requestActivate();
    }
}

QCoro::Task<> App::tryRegisterVoiceCommands()
{
    const QString failure = Platform::VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(
        voiceCommandsFile, {{ActivationArguments::SearchCommand, {ActivationArguments::IngredientProperty}}});
    if (!failure.isEmpty()) {
        qCWarning(lcActivation).noquote() << "The voice commands are not installed:" << failure;
    }
    co_return;
}

QCoro::Task<bool> App::tryScheduleBgdTasks()
{
    bool inPlace = false;
    try {
        const Platform::BackgroundTasks tasks;
        QCoro::Task<Platform::BackgroundAccessStatus> requested = tasks.RequestAccessAsync();
        const Platform::BackgroundAccessStatus access = co_await requested;
        if (access != Platform::BackgroundAccessStatus::AllowedWithAlwaysOnRealTimeConnectivity &&
            access != Platform::BackgroundAccessStatus::AllowedMayUseActiveRealTimeConnectivity) {
            co_return false;
        }
        QCoro::Task<QStringList> registered = tasks.AllTasksAsync();
        const QStringList names = co_await registered;
        inPlace = names.contains(QString(Constants::TILE_TASK_NAME));
        if (!inPlace) {
            QCoro::Task<bool> registration = tasks.RegisterAsync(
                Constants::TILE_TASK_NAME, Constants::TILE_TASK_ENTRY_POINT, {Constants::TILE_TASK_INTERVAL, false});
            inPlace = co_await registration;
        }
    } catch (const std::exception &e) {
        qCWarning(lcActivation).noquote() << "The tile task is not registered:" << e.what();
    }
    co_return inPlace;
}

void App::OnSuspending(Mvvm::SuspendingOperation &operation)
{
    // A suspended application keeps no screen on.
    Platform::DisplayRequest::ReleaseAll();
    if (_container) {
        Mvvm::Execute::FireAndForget(suspendAsync(operation.GetDeferral()));
    }
}

QCoro::Task<> App::suspendAsync(Mvvm::SuspendingDeferral deferral)
{
    // Each step on its own: a failing filter save must not cost the reminder, and the
    // suspension ends in any case. The container outlives the application object's end.
    const std::shared_ptr<Mvvm::SimpleContainer> container = _container;
    try {
        const std::shared_ptr<ISearchService> searchService = container->GetInstance<ISearchService>();
        QCoro::Task<> search = searchService->Suspend();
        co_await search;
    } catch (...) {
        Mvvm::Execute::HandleFailure(std::current_exception());
    }
    try {
        const std::shared_ptr<IRecipeService> recipeService = container->GetInstance<IRecipeService>();
        QCoro::Task<> recipe = recipeService->Suspend();
        co_await recipe;
    } catch (...) {
        Mvvm::Execute::HandleFailure(std::current_exception());
    }
    deferral.Complete();
}

} // namespace Orzola
