/*
 * Sign-in reaches this alert by two routes. The OAuth view model reports through a signal
 * connected in the constructor, while the e-mail route is a coroutine that waits for a second
 * alert and then reads its result. Success on either route ends in Close(), and OnClose() drops
 * the signal connection. The titles and description start from string resources, and a caller may
 * replace them before the view reads them.
 */
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"

#include "Mvvm/Execute.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"

#include <QPointer>

namespace Orzola::ViewModels::Partials::Alerts {

// authService and analyticsService are copied into the base, not moved, because the OAuth view
// model's initializer still needs them afterwards.
LoginAlertViewModel::LoginAlertViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                         std::shared_ptr<IAuthenticationService> authService,
                                         std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                         std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent)
    : AlertBaseViewModel(std::move(navigationService), authService, std::move(eventAggregator), analyticsService,
                         parent)
    , _loginOAuthViewModel(std::make_unique<Partials::LoginOAuthViewModel>(authService, analyticsService))
{
    // The connection is kept so that OnClose() can cut exactly this one.
    _loginCompleted = connect(_loginOAuthViewModel.get(), &Partials::LoginOAuthViewModel::LoginCompleted, this,
                              &LoginAlertViewModel::LoginOAuthViewModel_LoginCompleted);
    _loginAlertTitle1 = _resourceLoader.GetString(QStringLiteral("LoginAlert_Title1"));
    _loginAlertTitle2 = _resourceLoader.GetString(QStringLiteral("LoginAlert_Title2"));
    _loginAlertDescription = _resourceLoader.GetString(QStringLiteral("LoginAlert_Description"));
}

LoginAlertViewModel::~LoginAlertViewModel() = default;

QString LoginAlertViewModel::LoginAlertTitle1() const
{
    return _loginAlertTitle1;
}

void LoginAlertViewModel::SetLoginAlertTitle1(const QString &title)
{
    _loginAlertTitle1 = title;
}

QString LoginAlertViewModel::LoginAlertTitle2() const
{
    return _loginAlertTitle2;
}

void LoginAlertViewModel::SetLoginAlertTitle2(const QString &title)
{
    _loginAlertTitle2 = title;
}

QString LoginAlertViewModel::LoginAlertDescription() const
{
    return _loginAlertDescription;
}

// No change signal is sent, so a text set after the view has read it does not show.
void LoginAlertViewModel::SetLoginAlertDescription(const QString &description)
{
    _loginAlertDescription = description;
}

Partials::LoginOAuthViewModel *LoginAlertViewModel::LoginOAuthViewModel() const
{
    return _loginOAuthViewModel.get();
}

void LoginAlertViewModel::ShowLoginWithEmail()
{
    Mvvm::Execute::FireAndForget(showLoginWithEmailAsync());
}

QCoro::Task<> LoginAlertViewModel::showLoginWithEmailAsync()
{
    // The alert may be destroyed while the coroutine is suspended; the QPointer then turns null
    // and the check below skips Close().
    const QPointer<LoginAlertViewModel> self(this);
    QCoro::Task<std::shared_ptr<LoginWithEmailAlertViewModel>> continued =
        DialogManager::ContinueWith<LoginWithEmailAlertViewModel>(this);
    const std::shared_ptr<LoginWithEmailAlertViewModel> emailAlert = co_await continued;
    // A null result or an e-mail alert that ended without success leaves this alert open, so the
    // user can still choose another way.
    if (self && emailAlert && emailAlert->IsCompleted()) {
        self->Close();
    }
}

void LoginAlertViewModel::OnClose()
{
    // After this, a late OAuth result no longer reaches the handler and cannot close the alert a
    // second time.
    disconnect(_loginCompleted);
}

void LoginAlertViewModel::LoginOAuthViewModel_LoginCompleted(bool success)
{
    if (success) {
        Close();
    }
}

} // namespace Orzola::ViewModels::Partials::Alerts
