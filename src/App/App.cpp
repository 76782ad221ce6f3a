#include "App/App.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/AnalyticsTracker.h"
#include "Platform/DeploymentSettings.h"
#include "Platform/TelemetryClient.h"
#include "Services/Analytics/AnalyticsService.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Platform/PlatformService.h"

#include <QQuickWindow>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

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
    ExceptionHandler::Install();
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
    Mvvm::ViewLocator::SetViewRoot(QUrl(QStringLiteral("qrc:/qt/qml/")));
}

void App::PrepareViewFirst(Mvvm::Frame *rootFrame)
{
    connect(rootFrame, &Mvvm::Frame::Navigated, this,
            [](const QString &pageType) { Platform::TelemetryClient().TrackPageView(pageType); });
}

void App::OnLaunched(const Mvvm::ActivatedEventArgs &)
{
    Mvvm::Execute::FireAndForget(launchAsync());
}

QCoro::Task<> App::launchAsync()
{
    // The window comes up even when the preparation failed: the failure is handled, and a
    // process without a window could only be ended by force.
    try {
        QCoro::Task<std::shared_ptr<PlatformService>> prepared = initPlatformService();
        co_await prepared;
    } catch (...) {
        Mvvm::Execute::HandleFailure(std::current_exception());
    }
    DisplayRootView(rootPage);
}

} // namespace Orzola
