/*
 * Supplies the about screen with two tabs, each a caption and the address of a legal page on the
 * configured web site. The constructor builds them once through TabsFor, where pageOf joins site
 * and path and mayLoad decides whether the result may be used. A refused address leaves its tab in
 * place with an empty link. The version dialog and the way back are separate actions that do not
 * touch the tabs.
 */
#include "ViewModels/Screens/AboutOrzolaViewModel.h"

#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Platform/DeploymentSettings.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Screens/InfoViewModel.h"

#include <QHostAddress>
#include <QUrl>

namespace Orzola::ViewModels::Screens {

namespace {

// The legal pages come from the service's site over TLS; the local stand-in of the service
// serves plain http on the loopback interface, which never leaves the machine.
bool mayLoad(const QUrl &url)
{
    // A configured site that is empty leaves just the path, such as "/terms?layout=minimal", which
    // has no host and is refused here.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()));
}

QString pageOf(QString webSite, const QString &page)
{
    webSite = webSite.trimmed();
    if (webSite.endsWith(QLatin1Char('/'))) {
        webSite.chop(1);
    }
    // Each page path starts with a slash, so the one at the end of the site was cut off above to
    // avoid a double one. StrictMode makes a malformed address invalid where the default mode
    // would try to repair it.
    const QString link = webSite + page;
    return mayLoad(QUrl(link, QUrl::StrictMode)) ? link : QString();
}

QCoro::Task<> showInfoAsync()
{
    QCoro::Task<std::shared_ptr<InfoViewModel>> shown = DialogManager::ShowDialogAsync<InfoViewModel>();
    co_await shown;
}

} // namespace

AboutOrzolaViewModel::AboutOrzolaViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                           std::shared_ptr<IAuthenticationService> authService,
                                           std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                           std::shared_ptr<IAnalyticsService> analyticsService,
                                           std::shared_ptr<IPlatformService>, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), std::move(authService), std::move(eventAggregator),
                          std::move(analyticsService), parent)
{
    SetAboutTabs(TabsFor(Platform::DeploymentSettings::Value(Platform::DeploymentKey::WEB_SITE_URL)));
}

AboutOrzolaViewModel::~AboutOrzolaViewModel() = default;

QList<AboutTab> AboutOrzolaViewModel::TabsFor(const QString &webSite)
{
    return {
        AboutTab(QStringLiteral("Terms of Service"), pageOf(webSite, QStringLiteral("/terms?layout=minimal"))),
        AboutTab(QStringLiteral("Privacy Policy"), pageOf(webSite, QStringLiteral("/privacy?layout=minimal"))),
    };
}

QList<AboutTab> AboutOrzolaViewModel::AboutTabs() const
{
    return _aboutTabs;
}

void AboutOrzolaViewModel::SetAboutTabs(const QList<AboutTab> &tabs)
{
    Set(_aboutTabs, tabs, QStringLiteral("AboutTabs"));
}

QVariantList AboutOrzolaViewModel::AboutTabsForViews() const
{
    // Each tab is wrapped in a QVariant, which QML can read as a value because AboutTab is a
    // gadget; C++ callers use AboutTabs() instead.
    QVariantList tabs;
    for (const AboutTab &tab : _aboutTabs) {
        tabs.append(QVariant::fromValue(tab));
    }
    return tabs;
}

void AboutOrzolaViewModel::Info()
{
    Mvvm::Execute::FireAndForget(showInfoAsync());
}

void AboutOrzolaViewModel::NavigateBack()
{
    if (_navigationService && _navigationService->CanGoBack()) {
        _navigationService->GoBack();
    }
}

} // namespace Orzola::ViewModels::Screens
