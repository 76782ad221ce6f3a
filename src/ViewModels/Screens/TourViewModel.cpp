/*
 * Decides which slide the tour opens on and brings skipping, a successful social sign-in and a
 * completed e-mail sign-in to the same navigation. The social sign-in reports back through a
 * signal connected in the constructor, while the e-mail alert is awaited in a coroutine that QML
 * starts and does not wait for. Closing the network-error alert navigates nowhere: it only takes
 * the social sign-in out of its busy state.
 */
#include "ViewModels/Screens/TourViewModel.h"

#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Services/Platform/IPlatformService.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"

#include <QPointer>

namespace Orzola::ViewModels::Screens {

namespace {

const QString shellPage = QStringLiteral("Orzola.Views.NavigationRootPage");

} // namespace

TourViewModel::TourViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                             std::shared_ptr<IAuthenticationService> authenticationService,
                             std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                             std::shared_ptr<IAnalyticsService> analyticsService,
                             std::shared_ptr<IPlatformService> platformService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), authenticationService, std::move(eventAggregator),
                          analyticsService, parent)
    , _loginOAuthViewModel(std::make_unique<Partials::LoginOAuthViewModel>(authenticationService, analyticsService))
{
    connect(_loginOAuthViewModel.get(), &Partials::LoginOAuthViewModel::LoginCompleted, this,
            &TourViewModel::LoginOAuthViewModel_LoginCompleted);
    // A new installation opens on slide 0, any other on slide 4.
    SetStartPageIndex(platformService->IsNewApp() ? FirstSlide : SecondLoginSlide);
}

TourViewModel::~TourViewModel() = default;

int TourViewModel::StartPageIndex() const
{
    return _startPageIndex;
}

void TourViewModel::SetStartPageIndex(int startPageIndex)
{
    Set(_startPageIndex, startPageIndex, QStringLiteral("StartPageIndex"));
}

Partials::LoginOAuthViewModel *TourViewModel::LoginOAuthViewModel() const
{
    return _loginOAuthViewModel.get();
}

void TourViewModel::SkipAuthentication()
{
    navigateToShell();
}

void TourViewModel::ShowLoginWithEmail()
{
    Mvvm::Execute::FireAndForget(showLoginWithEmailAsync());
}

void TourViewModel::Handle(const NetworkErrorClosedMessage &)
{
    _loginOAuthViewModel->SetIsBusy(false);
}

void TourViewModel::LoginOAuthViewModel_LoginCompleted(bool success)
{
    // An unsuccessful sign-in leaves the user on the current slide.
    if (success) {
        navigateToShell();
    }
}

void TourViewModel::navigateToShell()
{
    _navigationService->Navigate(shellPage);
}

QCoro::Task<> TourViewModel::showLoginWithEmailAsync()
{
    // The tour may be destroyed while the alert is open; the guarded pointer then reads null, and
    // the coroutine ends without touching the members.
    const QPointer<TourViewModel> self(this);
    QCoro::Task<std::shared_ptr<Partials::Alerts::LoginWithEmailAlertViewModel>> shown =
        DialogManager::ShowDialogAsync<Partials::Alerts::LoginWithEmailAlertViewModel>();
    const std::shared_ptr<Partials::Alerts::LoginWithEmailAlertViewModel> closed = co_await shown;
    // Navigates only if the tour still exists, the alert handed back a view model and the sign-in
    // in it was completed.
    if (self && closed && closed->IsCompleted()) {
        self->navigateToShell();
    }
}

} // namespace Orzola::ViewModels::Screens
