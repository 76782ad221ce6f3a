/*
 * Sends feedback by e-mail, opens the review page and shares the application. Support and review
 * addresses come from the deployment settings, and an entry without a usable one does nothing.
 * Sharing takes two steps: ShareApp opens the share window, and OnDataRequested fills in the
 * invitation when a request arrives. That handler is attached on activation and detached on
 * deactivation, and two messages can switch it off and on in between.
 */
#include "ViewModels/Screens/FeedbackViewModel.h"

#include "Mvvm/NavigationService.h"
#include "Platform/DataRequest.h"
#include "Platform/DataRequestDeferral.h"
#include "Platform/DataTransferManager.h"
#include "Platform/DeploymentSettings.h"
#include "Services/Platform/IPlatformService.h"
#include "ViewModels/AppInvitation.h"
#include "ViewModels/Partials/Alerts/EmailFallbackAlertViewModel.h"

#include <QDesktopServices>

namespace Orzola::ViewModels::Screens {

namespace {

// Trimmed, so a setting of nothing but spaces counts as no address in CanSendFeedback.
QString supportAddress()
{
    return Platform::DeploymentSettings::Value(Platform::DeploymentKey::SUPPORT_EMAIL).trimmed();
}

// Completes the share request's deferral however the filling ends.
class DeferralGuard
{
public:
    explicit DeferralGuard(std::shared_ptr<Platform::DataRequestDeferral> deferral)
        : m_deferral(std::move(deferral))
    {
    }
    // Runs on each way out of OnDataRequested, an exception included. The deferral must not be
    // null.
    ~DeferralGuard() { m_deferral->Complete(); }
    // A copy would complete the same deferral a second time.
    DeferralGuard(const DeferralGuard &) = delete;
    DeferralGuard &operator=(const DeferralGuard &) = delete;

private:
    std::shared_ptr<Platform::DataRequestDeferral> m_deferral;
};

} // namespace

FeedbackViewModel::FeedbackViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                     std::shared_ptr<IAuthenticationService> authService,
                                     std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                     std::shared_ptr<IAnalyticsService> analyticsService,
                                     std::shared_ptr<IPlatformService> platfomService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), std::move(authService), std::move(eventAggregator),
                          std::move(analyticsService), parent)
    , _platformService(std::move(platfomService))
{
}

FeedbackViewModel::~FeedbackViewModel() = default;

void FeedbackViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    _sharing.Attach();
}

// Mirrors OnActivate: the handler is detached before the base class deactivates.
void FeedbackViewModel::OnDeactivate(bool close)
{
    _sharing.Detach();
    ScreenBaseViewModel::OnDeactivate(close);
}

// The screen stays active but leaves share requests unanswered until DataRequestedReaddMessage
// arrives or it is activated again.
void FeedbackViewModel::Handle(const DataRequestedClearMessage &)
{
    _sharing.Detach();
}

void FeedbackViewModel::Handle(const DataRequestedReaddMessage &)
{
    _sharing.Attach();
}

void FeedbackViewModel::OnDataRequested(Platform::DataRequest *request)
{
    if (!request) {
        return;
    }
    const DeferralGuard deferral(request->GetDeferral());
    const Platform::DataPackage invitation = AppInvitation::Package();
    // A reference, so the assignments below reach the request's own package; fields not named here
    // keep their values.
    Platform::DataPackage &data = request->Data();
    data.Title = invitation.Title;
    data.Html = invitation.Html;
    data.Text = invitation.Text;
    data.WebLink = invitation.WebLink;
}

bool FeedbackViewModel::CanSendFeedback() const
{
    return !supportAddress().isEmpty();
}

bool FeedbackViewModel::CanRateApp() const
{
    return !ReviewUrl().isEmpty();
}

// Without a platform service the version, device and system lines stay in the body with nothing
// after their labels. A device named "X" of version "2" is written as "X 2".
Platform::EmailMessage FeedbackViewModel::FeedbackEmail() const
{
    QString version;
    QString device;
    QString system;
    if (_platformService) {
        version = _platformService->AppVersion();
        device = _platformService->DeviceName() + QLatin1Char(' ') + _platformService->DeviceVersion();
        system = _platformService->OperatingSystemVersion();
    }
    const QString body = QStringLiteral("Hi Orzola,\r\n\r\nHere's what I think:\r\n\r\n\r\n\r\n"
                                        "---------(type above this line)---------\r\n\r\n"
                                        "Orzola Linux App Version: ") +
                         version + QStringLiteral("\r\nDevice: ") + device + QStringLiteral("\r\nOS Version: ") +
                         system;
    return {supportAddress(), Subject, body};
}

QUrl FeedbackViewModel::ReviewUrl()
{
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(Platform::DeploymentSettings::Value(Platform::DeploymentKey::STORE_REVIEW_URL).trimmed(),
                   QUrl::StrictMode);
    // A bare "host/path" parses as a path with no host and is refused, as is a mailto address.
    // QUrl lower-cases the scheme, so "HTTPS" passes.
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    return web ? url : QUrl();
}

void FeedbackViewModel::SendFeedback()
{
    // Checked here too, since the method can be invoked whatever the page does with the
    // CanSendFeedback property.
    if (!CanSendFeedback()) {
        return;
    }
    // What the mail program makes of it is not looked at; without one, copying is offered.
    Partials::Alerts::EmailFallbackAlertViewModel::Compose(FeedbackEmail());
}

void FeedbackViewModel::RateApp()
{
    if (const QUrl url = ReviewUrl(); !url.isEmpty()) {
        QDesktopServices::openUrl(url);
    }
}

// Passes no content itself: the invitation is supplied by OnDataRequested, which needs the handler
// to be attached.
void FeedbackViewModel::ShareApp()
{
    Platform::DataTransferManager::ShowShareUI();
}

void FeedbackViewModel::NavigateBack()
{
    if (_navigationService && _navigationService->CanGoBack()) {
        _navigationService->GoBack();
    }
}

} // namespace Orzola::ViewModels::Screens
