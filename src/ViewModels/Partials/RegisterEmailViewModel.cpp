/*
 * Registers an account from the typed names, e-mail and password. The field setters share
 * setField, which keeps CanRegister current; that test only asks for non-empty fields, and the
 * stricter checks wait until Register runs Validate. Once they pass, the form turns busy, the
 * service is called and RegisterCompleted reports the result. Failed checks and refused requests
 * both end in an alert. The form can be destroyed during the call, so the coroutine checks that it
 * still exists before using it again.
 */
#include "ViewModels/Partials/RegisterEmailViewModel.h"

#include "Mvvm/Execute.h"
#include "Services/Analytics/AnalyticsEventBuilder.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/AuthenticationErrorCodes.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "ViewModels/Partials/BusyReset.h"
#include "ViewModels/Partials/ValidationAlert.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

namespace Orzola::ViewModels::Partials {

namespace {

// A name holds no digit; a password has six characters or more on one line (anchored as a
// whole, so a final line break does not slip past "$").
const QRegularExpression namePattern(QRegularExpression::anchoredPattern(QStringLiteral("[^0-9]+")));
// "abc12" fails with five characters and "abc 12" passes with six, since the dot takes spaces and
// everything else but a line break.
const QRegularExpression passwordPattern(QRegularExpression::anchoredPattern(QStringLiteral(".{6,}")));

} // namespace

RegisterEmailViewModel::RegisterEmailViewModel(std::shared_ptr<Mvvm::NavigationService>,
                                               std::shared_ptr<IAuthenticationService> authService,
                                               std::shared_ptr<Mvvm::EventAggregator>,
                                               std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
    , _authService(std::move(authService))
    , _analyticsService(std::move(analyticsService))
{
}

RegisterEmailViewModel::~RegisterEmailViewModel() = default;

bool RegisterEmailViewModel::IsBusy() const
{
    return _isBusy;
}

void RegisterEmailViewModel::SetIsBusy(bool isBusy)
{
    Set(_isBusy, isBusy, QStringLiteral("IsBusy"));
}

QString RegisterEmailViewModel::FirstName() const
{
    return _firstName;
}

void RegisterEmailViewModel::SetFirstName(const QString &firstName)
{
    setField(_firstName, firstName, QStringLiteral("FirstName"));
}

QString RegisterEmailViewModel::LastName() const
{
    return _lastName;
}

void RegisterEmailViewModel::SetLastName(const QString &lastName)
{
    setField(_lastName, lastName, QStringLiteral("LastName"));
}

QString RegisterEmailViewModel::Email() const
{
    return _email;
}

void RegisterEmailViewModel::SetEmail(const QString &email)
{
    setField(_email, email, QStringLiteral("Email"));
}

QString RegisterEmailViewModel::Password() const
{
    return _password;
}

void RegisterEmailViewModel::SetPassword(const QString &password)
{
    setField(_password, password, QStringLiteral("Password"));
}

bool RegisterEmailViewModel::CanRegister() const
{
    // Only emptiness counts here: a one-letter password enables the button, and Validate turns it
    // down later.
    return !_email.isEmpty() && !_password.isEmpty() && !_firstName.isEmpty() && !_lastName.isEmpty();
}

void RegisterEmailViewModel::setField(QString &field, const QString &value, const QString &propertyName)
{
    // Must be read before Set changes the field. With the other three fields filled, the first
    // letter typed into the fourth notifies CanRegister, and the second letter does not.
    const bool could = CanRegister();
    if (Set(field, value, propertyName) && could != CanRegister()) {
        NotifyOfPropertyChange(QStringLiteral("CanRegister"));
    }
}

void RegisterEmailViewModel::Register()
{
    Mvvm::Execute::FireAndForget(registerAsync());
}

bool RegisterEmailViewModel::Validate()
{
    QStringList messages;
    // Adds at most one complaint per name: an empty one is reported as required, and only a filled
    // one is held against the pattern, so "Anna2" is reported as invalid.
    const auto checkName = [&](const QString &name, const char *requiredKey, const char *invalidKey) {
        if (name.isEmpty()) {
            messages.append(_resourceLoader.GetString(QString::fromLatin1(requiredKey)));
        } else if (!namePattern.match(name).hasMatch()) {
            messages.append(_resourceLoader.GetString(QString::fromLatin1(invalidKey)));
        }
    };
    checkName(_firstName, "Register_FirstNameRequired", "Register_FirstNameInvalid");
    checkName(_lastName, "Register_LastNameRequired", "Register_LastNameInvalid");
    // An empty password gets this same message, as the pattern needs six characters.
    if (!passwordPattern.match(_password).hasMatch()) {
        messages.append(_resourceLoader.GetString(QStringLiteral("Register_InvalidPassword")));
    }
    if (_email.size() < 5 || !_email.contains(QLatin1Char('@')) || !_email.contains(QLatin1Char('.'))) {
        messages.append(_resourceLoader.GetString(QStringLiteral("Register_EmailInvalid")));
    }
    if (messages.isEmpty()) {
        return true;
    }
    // One alert carries all complaints in the order of the checks: first name, last name,
    // password, e-mail.
    ShowErrorMessage(messages.join(QLatin1Char(' ')));
    return false;
}

QCoro::Task<> RegisterEmailViewModel::registerAsync()
{
    if (!Validate()) {
        co_return;
    }
    // Set only after the checks have passed, so a rejected form never turns busy.
    SetIsBusy(true);
    // The form goes with its alert, which may close while the request is under way.
    const QPointer<RegisterEmailViewModel> self(this);
    const BusyReset<RegisterEmailViewModel> busy(this);
    // Local copies keep both services alive across the await, even when the form and its members
    // are gone by the time the answer comes.
    const std::shared_ptr<IAuthenticationService> authService = _authService;
    const std::shared_ptr<IAnalyticsService> analyticsService = _analyticsService;
    QCoro::Task<AuthenticationResult> answered = authService->RegisterAsync(_firstName, _lastName, _email, _password);
    const AuthenticationResult result = co_await answered;
    if (result.IsSuccessful) {
        // Sent even if the form has closed meanwhile, because the account exists by now; this is
        // why it goes through the local pointer and not the member.
        analyticsService->SendEvent(AnalyticsEventBuilder().SignupEmail().Build());
        if (self) {
            Q_EMIT self->RegisterCompleted(true);
        }
    } else if (self) {
        // The service refuses a taken address with the code of a wrong password.
        const bool taken = !result.NoResponse && result.ErrorCode == AuthenticationErrorCodes::InvalidPassword;
        // Without a response the error code is not consulted, and the server error text is shown,
        // as it is for any other code.
        self->ShowErrorMessage(self->_resourceLoader.GetString(taken ? QStringLiteral("Register_EmailTaken")
                                                                     : QStringLiteral("Register_ServerError")));
        // Reports a request that did not succeed. A form that fails Validate has returned earlier
        // and emits nothing.
        Q_EMIT self->RegisterCompleted(false);
    }
}

void RegisterEmailViewModel::ShowErrorMessage(const QString &errorMessage)
{
    ShowValidationAlert(errorMessage);
}

} // namespace Orzola::ViewModels::Partials
