/*
 * Runs the Facebook and Google sign-ins, which differ in the provider name passed to the service
 * and in the analytics event sent. A button method calls login, which turns the busy state on and
 * gives the service a callback; the callback starts loginCompleteAsync, which reads the user,
 * sends the event, emits LoginCompleted and ends the busy state. The busy state thus begins in one
 * method and ends in another.
 */
#include "ViewModels/Partials/LoginOAuthViewModel.h"

#include "Mvvm/Execute.h"
#include "Services/Analytics/AnalyticsEventBuilder.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/BusyReset.h"

#include <QPointer>

namespace Orzola::ViewModels::Partials {

LoginOAuthViewModel::LoginOAuthViewModel(std::shared_ptr<IAuthenticationService> authService,
                                         std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
    , _authService(std::move(authService))
    , _analyticsService(std::move(analyticsService))
{
}

LoginOAuthViewModel::~LoginOAuthViewModel() = default;

bool LoginOAuthViewModel::IsBusy() const
{
    return _isBusy;
}

void LoginOAuthViewModel::SetIsBusy(bool isBusy)
{
    Set(_isBusy, isBusy, QStringLiteral("IsBusy"));
}

void LoginOAuthViewModel::LoginFacebook()
{
    login(Provider::Facebook);
}

void LoginOAuthViewModel::LoginGoogle()
{
    login(Provider::Google);
}

void LoginOAuthViewModel::facebookLoginCompleteCallback(const AuthenticationResult &result)
{
    Mvvm::Execute::FireAndForget(loginCompleteAsync(result, Provider::Facebook));
}

void LoginOAuthViewModel::googleLoginCompleteCallback(const AuthenticationResult &result)
{
    Mvvm::Execute::FireAndForget(loginCompleteAsync(result, Provider::Google));
}

void LoginOAuthViewModel::login(Provider provider)
{
    // Set before the service is called, so that an outcome handed back at once is not followed by
    // a late switch to busy. BusyReset would not fit here: it would end the busy state when this
    // method returns, before the outcome.
    SetIsBusy(true);
    // The outcome comes later; the screen that owned these buttons may be gone by then.
    const QPointer<LoginOAuthViewModel> self(this);
    if (provider == Provider::Facebook) {
        // The guarded pointer is captured by value and turns null when the view model is
        // destroyed; the outcome is then dropped.
        _authService->LoginOAuth(QStringLiteral("Facebook"), [self](const AuthenticationResult &result) {
            if (self) {
                self->facebookLoginCompleteCallback(result);
            }
        });
    } else {
        _authService->LoginOAuth(QStringLiteral("Google"), [self](const AuthenticationResult &result) {
            if (self) {
                self->googleLoginCompleteCallback(result);
            }
        });
    }
}

// Takes the result by value, because a reference could outlive the callback's argument once the
// coroutine is suspended.
QCoro::Task<> LoginOAuthViewModel::loginCompleteAsync(AuthenticationResult result, Provider provider)
{
    if (!result.IsSuccessful) {
        Q_EMIT LoginCompleted(false);
        SetIsBusy(false);
        co_return;
    }
    const QPointer<LoginOAuthViewModel> self(this);
    // Also when reading the user or sending the event fails.
    const BusyReset<LoginOAuthViewModel> busy(this);
    // Held locally because the view model may be destroyed during the await, and the event is sent
    // even then.
    const std::shared_ptr<IAuthenticationService> authService = _authService;
    const std::shared_ptr<IAnalyticsService> analyticsService = _analyticsService;
    QCoro::Task<std::optional<User>> reading = authService->GetCurrentUserAsync();
    const std::optional<User> user = co_await reading;
    // Without a user the sign-in counts as a login, not as a signup.
    const bool isNewUser = user && user->IsNewUser;
    AnalyticsEventBuilder builder;
    if (provider == Provider::Facebook) {
        isNewUser ? builder.SignupFacebook() : builder.LoginFacebook();
    } else {
        isNewUser ? builder.SignupGoogle() : builder.LoginGoogle();
    }
    analyticsService->SendEvent(builder.Build());
    AppSettings::LastSearch = QStringLiteral("");
    // Not reached when reading the user throws: the busy state still ends, but LoginCompleted is
    // not emitted.
    if (self) {
        Q_EMIT self->LoginCompleted(true);
    }
}

} // namespace Orzola::ViewModels::Partials
