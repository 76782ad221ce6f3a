#include "App/App.h"

#include "App/AppIcon.h"
#include "App/AppLogging.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Models/Messages/DisplayErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/FrameAttached.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/StartUpStage.h"
#include "Mvvm/SuspendingDeferral.h"
#include "Mvvm/SuspendingOperation.h"
#include "Platform/AnalyticsTracker.h"
#include "Platform/DeploymentSettings.h"
#include "Platform/DisplayRequest.h"
#include "Platform/KeyringWait.h"
#include "Platform/NetworkStatus.h"
#include "Platform/ProcessHeap.h"
#include "Platform/TelemetryClient.h"
#include "Platform/TimeZoneDatabase.h"
#include "Services/Analytics/FailurePolicyHooks.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Platform/PlatformService.h"
#include "Services/Recipes/RecipeService.h"
#include "Services/Search/SearchService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/StoredImages.h"
#include "Views/Controls/KeyboardRule.h"
#include "Views/Dialogs/DialogHost.h"
#include "Views/Helpers/IconFont.h"
#include "Views/Helpers/ImageNetworkAccess.h"
#include "Views/Helpers/PictureImageProvider.h"
#include "Views/Helpers/StoredImageProvider.h"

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

const QString tourPage = QStringLiteral("Orzola.Views.TourPage");
const QUrl splashSource(QStringLiteral("qrc:/qt/qml/Orzola/Views/SplashView.qml"));
// What a start shows for a signed-in user, or after the tour's sign-in.
const QUrl shellViews[] = {QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/NavigationRootPage.qml")),
                           QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/HomePage.qml"))};
constexpr std::chrono::milliseconds firstFrameWait{1000};
constexpr std::chrono::milliseconds launchTasksDelay{1000};
// A first screen whose content is not ready this long after it came (nothing stored, the feed
// still loading) counts as drawn: what waits for it must not wait for the service.
std::chrono::milliseconds firstContentWait{1500};

// Whether the root view's first screen is complete: the tour, or the shell's screen once it
// shows its content.
bool FirstScreenComplete(Mvvm::Frame *rootFrame)
{
    QQuickItem *root = rootFrame ? rootFrame->Content() : nullptr;
    if (!root)
        return false;
    const auto *shellFrame = root->findChild<Mvvm::Frame *>();
    if (!shellFrame)
        return true;
    QQuickItem *screen = shellFrame->Content();
    if (!screen)
        return false;
    const Mvvm::FrameAttached *page = Mvvm::FrameAttached::Of(screen);
    return !page || page->ContentReady();
}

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
    engine.addImageProvider(Views::PictureImageProvider::ProviderId, new Views::PictureImageProvider);
    engine.setNetworkAccessManagerFactory(&Views::ImageNetworkAccess::Instance());
    // Every window the engine's views are shown in keeps the controls' one keyboard rule.
    Views::Controls::KeyboardRule::InstallOnEveryWindow();
}

void App::SetFirstContentWait(std::chrono::milliseconds wait)
{
    firstContentWait = wait;
}

void App::Close()
{
    if (QQuickWindow *window = Window(); window && window->isVisible()) {
        window->close();
    } else {
        QCoreApplication::quit();
    }
}

void App::PrepareViewFirst(Mvvm::Frame *rootFrame)
{
    _rootNavigationService = std::make_shared<Mvvm::NavigationService>(rootFrame, _container);
    _container->Instance(_rootNavigationService);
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
    // The report waits for the start's first screen, which it would otherwise hold up.
    connect(rootFrame, &Mvvm::Frame::Navigated, this, [](const QString &pageType) {
        Mvvm::StartUpStage::AfterFirstScreen([pageType] { Platform::TelemetryClient().TrackPageView(pageType); });
    });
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
    if (!_preloaded.empty())
        return;
    // Before the shell's first text: registering a font empties the font caches.
    Views::Helpers::IconFont::UseTrueTypeFile();
    for (const QUrl &url : shellViews)
        _preloaded.push_back(std::make_unique<QQmlComponent>(&Engine(), url, QQmlComponent::Asynchronous));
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
        _warmFonts.append(font);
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

QCoro::Task<bool> App::startUpSignInCheckAsync()
{
    // The application object may be gone after any wait (the process is ending).
    const QPointer<App> self(this);
    QCoro::Task<std::shared_ptr<PlatformService>> prepared = initPlatformService();
    const std::shared_ptr<PlatformService> platformService = co_await prepared;
    AuthenticationService authenticationService(nullptr, std::make_shared<Repository>(), platformService);
    QCoro::Task<bool> local = authenticationService.CheckLoggedInLocallyAsync();
    const bool signedIn = co_await local;
    if (signedIn && self) {
        self->warmFonts();
        // The stored profile is shown at once; the service's answer comes behind the first
        // tiles, and a refusal then ends the session as it would at any other time.
        Mvvm::StartUpStage::AfterFirstScreen([self] {
            if (self)
                Mvvm::Execute::FireAndForget(self->checkSignInBehindAsync());
        });
    }
    // A user whose sign-in ended here (a token that cannot be opened), or whose sign-in the
    // keyring keeps closed for now, is no newcomer: the shell comes up and tells them.
    co_return signedIn || authenticationService.IsStoredSignInClosed() || AppSettings::SignInEndedNotice();
}

void App::startAfterFirstFrame(std::function<void()> start)
{
    // The window first: the start-up work begins once its splash is on screen. A window that
    // is never drawn (started hidden, say) must not hold the start up for good.
    if (!ShowWindow(splashSource)) {
        start();
        return;
    }
    Mvvm::StartUpStage::Instance().Begin();
    watchKeyringWait();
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

void App::watchKeyringWait()
{
    // A person sits at this window: the keyring's prompt gets time enough to be answered.
    Platform::KeyringWait &wait = Platform::KeyringWait::Instance();
    wait.SetAttended(true);
    // The wait is marked on the database thread; the splash changes on this one.
    connect(
        &wait, &Platform::KeyringWait::IsWaitingChanged, this,
        [this, &wait](bool waiting) {
            QObject *splash = Window() ? Window()->findChild<QObject *>(QStringLiteral("splashView")) : nullptr;
            if (!splash)
                return;
            splash->setProperty("keyringWaiting", waiting);
            connect(splash, SIGNAL(goOnWithoutKeyring()), &wait, SLOT(GoOnWithout()), Qt::UniqueConnection);
        },
        Qt::QueuedConnection);
    // Said where the person is, as soon as a sign-in is stored that way or found closed.
    const auto tell = [this](const QString &message) {
        Mvvm::StartUpStage::AfterFirstScreen([self = QPointer<App>(this), message] {
            if (self && self->_container)
                self->_container->GetInstance<Mvvm::EventAggregator>()->PublishOnUIThread(DisplayErrorMessage{message});
        });
    };
    connect(&wait, &Platform::KeyringWait::KeptForSessionOnly, this, tell, Qt::QueuedConnection);
    connect(&wait, &Platform::KeyringWait::SignInLeftClosed, this, tell, Qt::QueuedConnection);
}

QCoro::Task<> App::checkSignInBehindAsync()
{
    // The container's own service: a refusal reaches the screens that are showing.
    const std::shared_ptr<IAuthenticationService> authenticationService =
        _container ? _container->GetInstance<IAuthenticationService>() : nullptr;
    if (!authenticationService)
        co_return;
    // Kept as stored when the service cannot be reached.
    QCoro::Task<std::optional<User>> refreshed = authenticationService->UpdateUserFromServerAsync();
    co_await refreshed;
}

void App::markFirstScreenWhenDrawn()
{
    Mvvm::StartUpStage &stage = Mvvm::StartUpStage::Instance();
    QQuickWindow *window = Window();
    if (stage.FirstScreenShown())
        return;
    auto *waiting = new QObject(this);
    const auto done = [waiting, marked = std::make_shared<bool>(false)] {
        if (std::exchange(*marked, true))
            return;
        waiting->deleteLater();
        Mvvm::StartUpStage::Instance().MarkFirstScreenShown();
        // Loaded now, not by the first request or failure on the way to the first tiles.
        QTimer::singleShot(0, [] { Platform::NetworkStatus::Instance().IsInternetAvailable(); });
    };
    if (!window) {
        done();
        return;
    }
    // frameSwapped comes from the render thread: queued, the check runs on this one.
    connect(
        window, &QQuickWindow::frameSwapped, waiting,
        [this, done] {
            if (FirstScreenComplete(RootFrame()))
                done();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(firstContentWait, waiting, done);
    // A frame for the check even when nothing else changes.
    window->update();
}

void App::showRootView(const QString &pageType)
{
    DisplayRootView(pageType);
    _warmFonts.clear();
    Mvvm::Frame *frame = RootFrame();
    if (pageType != rootPage && frame && frame->SourcePageType() != pageType) {
        // Never an empty window: the shell stands in for a page that cannot be shown.
        qCWarning(lcActivation) << "The root view" << pageType << "cannot be shown; the shell stands in";
        DisplayRootView(rootPage);
    }
    markFirstScreenWhenDrawn();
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
