/*
 * Signs a user in with an e-mail address and a password and reports how it went. Login starts
 * loginAsync without waiting for it; that coroutine checks the fields, turns the busy state on,
 * awaits the authentication service and then takes one of three ways: success, no response, or an
 * answer that refuses. The first and the last emit LoginCompleted, while no response only
 * publishes a network error. This object may be destroyed during the wait, so the code after it
 * works on local copies and a guarded pointer.
 */
#include "ViewModels/Partials/LoginEmailViewModel.h"

#include "Models/Messages/NetworkErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Services/Analytics/AnalyticsEventBuilder.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/AuthenticationErrorCodes.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/BusyReset.h"
#include "ViewModels/Partials/ValidationAlert.h"

#include <QPointer>

namespace Orzola::ViewModels::Partials {

LoginEmailViewModel::LoginEmailViewModel(std::shared_ptr<Mvvm::NavigationService>,
                                         std::shared_ptr<IAuthenticationService> authService,
                                         std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                         std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
    , _authService(std::move(authService))
    , _analyticsService(std::move(analyticsService))
    , _eventAggregator(std::move(eventAggregator))
{
}

LoginEmailViewModel::~LoginEmailViewModel() = default;

bool LoginEmailViewModel::IsBusy() const
{
    return _isBusy;
}

void LoginEmailViewModel::SetIsBusy(bool isBusy)
{
    Set(_isBusy, isBusy, QStringLiteral("IsBusy"));
}

QString LoginEmailViewModel::Email() const
{
    return _email;
}

void LoginEmailViewModel::SetEmail(const QString &email)
{
    Set(_email, email, QStringLiteral("Email"));
}

QString LoginEmailViewModel::Password() const
{
    return _password;
}

void LoginEmailViewModel::SetPassword(const QString &password)
{
    Set(_password, password, QStringLiteral("Password"));
}

void LoginEmailViewModel::Login()
{
    Mvvm::Execute::FireAndForget(loginAsync());
}

QCoro::Task<> LoginEmailViewModel::loginAsync()
{
    // A missing field is named; nothing is sent, and nothing suggests a wrong password.
    if (_email.trimmed().isEmpty() || _password.isEmpty()) {
        // Only the e-mail is trimmed for this test, so a password of spaces counts as typed. An
        // e-mail of spaces with a password gives Login_EmailRequired.
        const QString missing = _email.trimmed().isEmpty()
                                    ? (_password.isEmpty() ? QStringLiteral("Login_EmailAndPasswordRequired")
                                                           : QStringLiteral("Login_EmailRequired"))
                                    : QStringLiteral("Login_PasswordRequired");
        showErrorMessage(_resourceLoader.GetString(missing));
        // Leaves before the busy state is set, and without LoginCompleted, since no sign-in was
        // tried.
        co_return;
    }
    SetIsBusy(true);
    // The form goes with its alert, which may close while the request is under way.
    const QPointer<LoginEmailViewModel> self(this);
    // Lives in the coroutine's frame, so its destructor also runs when the await throws. It runs
    // after the signals below, so handlers of LoginCompleted still see IsBusy as true.
    const BusyReset<LoginEmailViewModel> busy(this);
    // Copied before the wait: once this object is gone its members cannot be read, and the copies
    // keep the services alive until the coroutine ends.
    const std::shared_ptr<IAuthenticationService> authService = _authService;
    const std::shared_ptr<IAnalyticsService> analyticsService = _analyticsService;
    const std::shared_ptr<Mvvm::EventAggregator> events = _eventAggregator;
    // The fields are read here, while this object surely exists; what is typed later does not
    // change this request.
    QCoro::Task<AuthenticationResult> answered = authService->LoginAsync(_email, _password);
    const AuthenticationResult result = co_await answered;
    if (result.IsSuccessful) {
        // The user is signed in even if the form has closed, so the event and the setting do not
        // depend on self; only the signal does.
        analyticsService->SendEvent(AnalyticsEventBuilder().LoginEmail().Build());
        // Empty, not null: the search screen reads a null term as "no search handed over".
        AppSettings::LastSearch = QStringLiteral("");
        if (self) {
            Q_EMIT self->LoginCompleted(true);
        }
    } else if (result.NoResponse) {
        // The form's own alert is not used here, so this message goes out even when the form is
        // gone.
        if (events)
            events->PublishOnUIThread(NetworkErrorMessage{});
    } else if (self) {
        // Both codes lead to the same message, which does not tell the user which one came back. A
        // code that matches none of the three tests below falls through to Login_ServerError.
        const bool refused = result.ErrorCode == AuthenticationErrorCodes::InvalidPassword ||
                             result.ErrorCode == AuthenticationErrorCodes::MissingName;
        const bool notAccepted = result.ErrorCode == AuthenticationErrorCodes::ProfileRefused;
        const QString message = refused       ? QStringLiteral("Login_Incorrect")
                                : notAccepted ? QStringLiteral("Login_Refused")
                                              : QStringLiteral("Login_ServerError");
        if (notAccepted) {
            // The e-mail and the password were right: the title must not ask to check them.
            ShowValidationAlert(self->_resourceLoader.GetString(message),
                                self->_resourceLoader.GetString(QStringLiteral("Login_Refused_Title")));
        } else {
            self->showErrorMessage(self->_resourceLoader.GetString(message));
        }
        Q_EMIT self->LoginCompleted(false);
    }
}

void LoginEmailViewModel::showErrorMessage(const QString &errorMessage)
{
    ShowValidationAlert(errorMessage);
}

} // namespace Orzola::ViewModels::Partials
