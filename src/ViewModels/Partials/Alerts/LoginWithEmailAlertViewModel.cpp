/*
 * Two child view models do the signing in and registering, and their completion signals meet in
 * one handler that records the outcome and closes the alert. Intention messages arrive through the
 * event aggregator, to which the alert is subscribed from OnOpen() until OnClose(), and Handle()
 * passes them to the matching child. The opener learns the outcome from the flags, so each flag is
 * set before Close().
 */
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"

#include "Mvvm/EventAggregator.h"

namespace Orzola::ViewModels::Partials::Alerts {

// The shared pointers are copied throughout, since the base and both child view models each need
// their own reference.
LoginWithEmailAlertViewModel::LoginWithEmailAlertViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                                           std::shared_ptr<IAuthenticationService> authService,
                                                           std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                                           std::shared_ptr<IAnalyticsService> analyticsService,
                                                           QObject *parent)
    : AlertBaseViewModel(navigationService, authService, eventAggregator, analyticsService, parent)
    , _eventAggregator(eventAggregator)
    , _loginViewModel(std::make_unique<Partials::LoginEmailViewModel>(navigationService, authService, eventAggregator,
                                                                      analyticsService))
    , _registerViewModel(std::make_unique<Partials::RegisterEmailViewModel>(navigationService, authService,
                                                                            eventAggregator, analyticsService))
{
    connect(_loginViewModel.get(), &Partials::LoginEmailViewModel::LoginCompleted, this,
            &LoginWithEmailAlertViewModel::LoginViewModel_LoginCompleted);
    connect(_registerViewModel.get(), &Partials::RegisterEmailViewModel::RegisterCompleted, this,
            &LoginWithEmailAlertViewModel::RegisterViewModel_RegisterCompleted);
}

LoginWithEmailAlertViewModel::~LoginWithEmailAlertViewModel()
{
    // Covers an alert that is destroyed without having been closed, so the aggregator is not left
    // with a subscriber that no longer exists.
    if (_eventAggregator) {
        _eventAggregator->Unsubscribe(this);
    }
}

bool LoginWithEmailAlertViewModel::IsCompleted() const
{
    return _isCompleted;
}

void LoginWithEmailAlertViewModel::SetIsCompleted(bool isCompleted)
{
    _isCompleted = isCompleted;
}

bool LoginWithEmailAlertViewModel::IsCanceled() const
{
    return _isCanceled;
}

void LoginWithEmailAlertViewModel::SetIsCanceled(bool isCanceled)
{
    _isCanceled = isCanceled;
}

Partials::LoginEmailViewModel *LoginWithEmailAlertViewModel::LoginViewModel() const
{
    return _loginViewModel.get();
}

Partials::RegisterEmailViewModel *LoginWithEmailAlertViewModel::RegisterViewModel() const
{
    return _registerViewModel.get();
}

// The match is exact and case-sensitive: "Register" starts a registration, but "register" does
// nothing.
void LoginWithEmailAlertViewModel::Handle(const LoginIntentionMessage &intentionMessage)
{
    if (intentionMessage.Intention == QLatin1String("Register")) {
        _registerViewModel->Register();
    } else if (intentionMessage.Intention == QLatin1String("Login")) {
        _loginViewModel->Login();
    }
}

void LoginWithEmailAlertViewModel::Cancel()
{
    // Set before closing, so whoever waits for the alert to close already finds the flag.
    _isCanceled = true;
    Close();
}

void LoginWithEmailAlertViewModel::OnOpen()
{
    if (_eventAggregator) {
        _eventAggregator->Subscribe(this);
    }
}

void LoginWithEmailAlertViewModel::OnClose()
{
    if (_eventAggregator) {
        _eventAggregator->Unsubscribe(this);
    }
}

// A failure sets the flag back to false and leaves the alert open for another try; only success
// closes it.
void LoginWithEmailAlertViewModel::LoginViewModel_LoginCompleted(bool success)
{
    _isCompleted = success;
    if (success) {
        Close();
    }
}

void LoginWithEmailAlertViewModel::RegisterViewModel_RegisterCompleted(bool success)
{
    // Registering counts as signing in, so IsCompleted() does not tell the two apart.
    LoginViewModel_LoginCompleted(success);
}

} // namespace Orzola::ViewModels::Partials::Alerts
