/*
 * Keeps the account page in step with the authentication service and stores two application
 * settings. The constructor, Reload and the completion signals of the OAuth partial and the e-mail
 * dialog all lead to checkLoginStatus, which copies the current user into the display properties.
 * Signing out reads the user first, so that the analytics event can name the provider, and ends
 * the session afterwards. The coroutines copy the services they need before they wait and touch
 * members afterwards only while a QPointer still finds the screen.
 */
#include "ViewModels/Screens/MyAccountViewModel.h"

#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Services/Analytics/AnalyticsEventBuilder.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/WebAddress.h"

#include <QPointer>

#include <optional>

namespace Orzola::ViewModels::Screens {

using EmailAlert = Partials::Alerts::LoginWithEmailAlertViewModel;

MyAccountViewModel::MyAccountViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                       std::shared_ptr<IAuthenticationService> authService,
                                       std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                       std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), std::move(authService), std::move(eventAggregator),
                          std::move(analyticsService), parent)
{
    // Goes through the plain setter, not ChangeRecipesWithImages, so opening the page does not ask
    // the search to run again.
    SetRecipesWithImages(AppSettings::RecipesWithImages());
    // Whatever is not Imperial counts as metric, so exactly one of the two flags is true.
    const bool imperial = AppSettings::MeasureUnit() == MeasureUnits::Imperial;
    _isMeasurementImperial = imperial;
    _isMeasurementMetric = !imperial;
    // Built from the base class members, because the constructor's parameters have already been
    // moved from.
    _loginOAuthViewModel = std::make_unique<Partials::LoginOAuthViewModel>(_authService, _analyticsService);
    connect(_loginOAuthViewModel.get(), &Partials::LoginOAuthViewModel::LoginCompleted, this,
            &MyAccountViewModel::Login_LoginCompleted);
    // Prepared here so that the getter has a dialog to return before the first showing.
    _loginWithEmailAlertViewModel = createLoginAlertEmailViewModel();
    // Nobody awaits the first check: its failure is reported and the page stays signed out.
    Mvvm::Execute::FireAndForgetReportOnly(checkLoginStatus());
}

MyAccountViewModel::~MyAccountViewModel() = default;

std::shared_ptr<EmailAlert> MyAccountViewModel::createLoginAlertEmailViewModel()
{
    auto alert = std::make_shared<EmailAlert>(_navigationService, _authService, _eventAggregator, _analyticsService);
    // Signing in and registering end in the same slot, so a new account fills the page just as an
    // existing one does.
    connect(alert->LoginViewModel(), &Partials::LoginEmailViewModel::LoginCompleted, this,
            &MyAccountViewModel::Login_LoginCompleted);
    connect(alert->RegisterViewModel(), &Partials::RegisterEmailViewModel::RegisterCompleted, this,
            &MyAccountViewModel::Login_LoginCompleted);
    return alert;
}

QCoro::Task<> MyAccountViewModel::checkLoginStatus()
{
    const QPointer<MyAccountViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    if (!alive || !user)
        co_return;
    SetIsUserLoggedIn(true);
    SetUserName(user->FirstName + u' ' + user->LastName);
    // All three are cleared before one is set: going from Google to e-mail leaves only IsEmail
    // true, and an unrecognised provider leaves none.
    SetIsEmail(false);
    SetIsFacebook(false);
    SetIsGoogle(false);
    if (user->AuthenticationProviderName == Constants::GOOGLE)
        SetIsGoogle(true);
    else if (user->AuthenticationProviderName == Constants::FB)
        SetIsFacebook(true);
    else if (user->AuthenticationProviderName == Constants::ORZOLA)
        SetIsEmail(true);
    // Only a web address is loaded as a picture.
    SetProfileImage(IsWebAddress(user->PictureUrl) ? user->PictureUrl : QString(Constants::PROFILE_IMAGE_DEFAULT));
}

void MyAccountViewModel::Reload()
{
    Mvvm::Execute::FireAndForget(checkLoginStatus());
}

void MyAccountViewModel::Login_LoginCompleted(bool)
{
    // A failed attempt only repeats the check.
    Mvvm::Execute::FireAndForget(checkLoginStatus());
}

void MyAccountViewModel::ShowLoginWithEmail()
{
    Mvvm::Execute::FireAndForget(showLoginWithEmailAsync());
}

QCoro::Task<> MyAccountViewModel::showLoginWithEmailAsync()
{
    const QPointer<MyAccountViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    // The signals are connected per dialog object, so each new dialog has to come from the factory
    // method to be heard.
    _loginWithEmailAlertViewModel = createLoginAlertEmailViewModel();
    QCoro::Task<std::shared_ptr<EmailAlert>> shown = DialogManager::ShowDialogAsync(_loginWithEmailAlertViewModel);
    co_await shown;
    // The dialog's own result is not used; asking the service gives the right flag for a dismissed
    // dialog as well as for a completed one.
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (alive)
        SetIsUserLoggedIn(loggedIn);
}

void MyAccountViewModel::Logout()
{
    Mvvm::Execute::FireAndForget(LogoutAsync());
}

QCoro::Task<> MyAccountViewModel::LogoutAsync()
{
    const QPointer<MyAccountViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    const std::shared_ptr<IAnalyticsService> analytics = _analyticsService;
    // Read while the session still exists, since the provider is needed for the event. With no
    // user, no event is sent but the sign-out below still runs.
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    if (user) {
        AnalyticsEventBuilder builder;
        const QString &provider = user->AuthenticationProviderName;
        if (provider == Constants::FB)
            analytics->SendEvent(builder.LogoutFacebook().Build());
        else if (provider == Constants::GOOGLE)
            analytics->SendEvent(builder.LogoutGoogle().Build());
        else if (provider == Constants::ORZOLA)
            analytics->SendEvent(builder.LogoutEmail().Build());
    }
    QCoro::Task<> signedOut = auth->LogoutAsync();
    // If signing out throws, the flag below is not reached and the page goes on showing the user
    // as signed in.
    co_await signedOut;
    // The name, picture and kind of account stay for the page's closing look.
    if (alive)
        SetIsUserLoggedIn(false);
}

void MyAccountViewModel::ChangeMeasurement(MeasureUnits unitType)
{
    // Choosing the unit already in force writes nothing to the settings.
    if (AppSettings::MeasureUnit() != unitType)
        AppSettings::SetMeasureUnit(unitType);
}

void MyAccountViewModel::ChangeRecipesWithImages(bool isOn)
{
    // A switch that reports the value already held stops here, so it does not cause a needless
    // search.
    if (isOn == RecipesWithImages())
        return;
    // The search reruns on its next showing, with the new choice.
    AppSettings::SearchNeedsRefresh = true;
    SetRecipesWithImages(isOn);
    AppSettings::SetRecipesWithImages(isOn);
}

void MyAccountViewModel::NavigateBack()
{
    // Does nothing without a navigation service or when there is no earlier page.
    if (_navigationService && _navigationService->CanGoBack())
        _navigationService->GoBack();
}

void MyAccountViewModel::Handle(const NetworkErrorClosedMessage &)
{
    _loginOAuthViewModel->SetIsBusy(false);
}

} // namespace Orzola::ViewModels::Screens
