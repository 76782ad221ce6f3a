/*
 * Turns failure messages and ended sign-ins into alerts for the screen that is active. Activation
 * subscribes the screen to the event aggregator and deactivation takes it off again, so the Handle
 * overloads run for a screen on display. Each overload starts a static coroutine that shows the
 * dialog and is not awaited, so the publisher of a message is not held up. The session-ended path
 * goes further: it uses up a notice kept in AppSettings, may open the login dialog, and then
 * reloads the screen if it is still there and active.
 */
#include "ViewModels/ScreenBaseViewModel.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/FrameAttached.h"
#include "Mvvm/NavigationService.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"

namespace Orzola::ViewModels {

using Partials::Alerts::DisplayErrorAlertViewModel;
using Partials::Alerts::LoginAlertViewModel;
using Partials::Alerts::NetworkErrorAlertViewModel;
using Partials::Alerts::ServerErrorAlertViewModel;
using Partials::Alerts::SessionEndedAlertViewModel;

namespace {

// A second failure of the same kind while its alert is open says nothing new.
template <typename TAlert>
bool isShowing()
{
    // The pointer form of dynamic_cast gives null for an alert of another type, and that null
    // converts to false, so the predicate is true just for a TAlert or a type derived from it.
    return DialogManager::IsOpen([](const AlertBaseViewModel &alert) { return dynamic_cast<const TAlert *>(&alert); });
}

// Display errors are told apart by text as well as type: with "A" open, a second "A" is dropped
// while "B" still gets its own alert.
bool isShowingText(const QString &text)
{
    return DialogManager::IsOpen([&text](const AlertBaseViewModel &alert) {
        const auto *display = dynamic_cast<const DisplayErrorAlertViewModel *>(&alert);
        return display && display->ExceptionMessage() == text;
    });
}

} // namespace

// The code of this class tests the navigation service, the aggregator and the authentication
// service for null before using them, so a screen built without one of them skips that part.
ScreenBaseViewModel::ScreenBaseViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                         std::shared_ptr<IAuthenticationService> authService,
                                         std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                         std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent)
    : Mvvm::Screen(parent)
    , _navigationService(std::move(navigationService))
    , _authService(std::move(authService))
    , _analyticsService(std::move(analyticsService))
    , _eventAggregator(std::move(eventAggregator))
{
}

ScreenBaseViewModel::~ScreenBaseViewModel() = default;

void ScreenBaseViewModel::OnActivate()
{
    Mvvm::Screen::OnActivate();
    if (_eventAggregator) {
        // Comes before TellUntold, because until this line the screen is no listener and would
        // miss what is told.
        _eventAggregator->Subscribe(this);
        // A failure found before any screen listened (the database at start) is told now.
        ExceptionHandler::TellUntold();
    }
    // A sign-in that ended where no screen could tell (at start, in a background task).
    if (AppSettings::SignInEndedNotice()) {
        // The notice is a stored setting, not a message, so it is looked for on each activation;
        // showSessionEndedAsync clears it, and later activations find nothing to show.
        Mvvm::Execute::FireAndForget(showSessionEndedAsync(this, _authService));
    }
}

void ScreenBaseViewModel::OnDeactivate(bool close)
{
    // Done whatever `close` says: a screen that is merely left must stop answering messages too,
    // or it would raise alerts beside the screen that replaced it.
    if (_eventAggregator) {
        _eventAggregator->Unsubscribe(this);
    }
    Mvvm::Screen::OnDeactivate(close);
}

void ScreenBaseViewModel::Reload() {}

void ScreenBaseViewModel::reloadAsShown()
{
    // The page hears it as F5, and takes along what it shows of the screen.
    const Mvvm::Frame *frame = _navigationService ? _navigationService->CurrentFrame() : nullptr;
    // The page is used only when the current frame shows this very screen; otherwise another
    // screen's page would be asked to reload.
    Mvvm::FrameAttached *page =
        frame && frame->ContentViewModel().get() == this ? Mvvm::FrameAttached::Of(frame->Content()) : nullptr;
    // Either the page or the screen itself reloads, not both: the return keeps Reload() from being
    // called here as well once the page has taken the request.
    if (page && page->HandlesReload()) {
        page->RequestReload();
        return;
    }
    Reload();
}

void ScreenBaseViewModel::Handle(const ServerErrorMessage &)
{
    if (!isShowing<ServerErrorAlertViewModel>()) {
        Mvvm::Execute::FireAndForget(showServerErrorAsync());
    }
}

void ScreenBaseViewModel::Handle(const NetworkErrorMessage &)
{
    if (!isShowing<NetworkErrorAlertViewModel>()) {
        Mvvm::Execute::FireAndForget(showNetworkErrorAsync());
    }
}

void ScreenBaseViewModel::Handle(const DisplayErrorMessage &message)
{
    if (!isShowingText(message.ExceptionMessage)) {
        Mvvm::Execute::FireAndForget(showDisplayErrorAsync(message.ExceptionMessage));
    }
}

void ScreenBaseViewModel::Handle(const SessionEndedMessage &)
{
    // No check here, since the coroutine makes its own before it shows anything and is also
    // started from OnActivate.
    Mvvm::Execute::FireAndForget(showSessionEndedAsync(this, _authService));
}

QCoro::Task<> ScreenBaseViewModel::showServerErrorAsync()
{
    QCoro::Task<std::shared_ptr<ServerErrorAlertViewModel>> shown =
        DialogManager::ShowDialogAsync<ServerErrorAlertViewModel>();
    co_await shown;
}

QCoro::Task<> ScreenBaseViewModel::showNetworkErrorAsync()
{
    QCoro::Task<std::shared_ptr<NetworkErrorAlertViewModel>> shown =
        DialogManager::ShowDialogAsync<NetworkErrorAlertViewModel>();
    co_await shown;
}

// The text is taken by value, so the coroutine owns its copy for as long as the alert is open,
// after the message itself is gone.
QCoro::Task<> ScreenBaseViewModel::showDisplayErrorAsync(QString exceptionMessage)
{
    const std::shared_ptr<DisplayErrorAlertViewModel> alert =
        DialogManager::GetDataContext<DisplayErrorAlertViewModel>();
    // Set before the dialog opens, because isShowingText compares this text to recognise a
    // repeated failure.
    alert->SetExceptionMessage(exceptionMessage);
    QCoro::Task<std::shared_ptr<DisplayErrorAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
    co_await shown;
}

QByteArray ScreenBaseViewModel::SignInOf(const std::optional<User> &user)
{
    return user ? User::SignInOf(user->Token) : QByteArray();
}

QCoro::Task<> ScreenBaseViewModel::showSessionEndedAsync(QPointer<ScreenBaseViewModel> screen,
                                                         std::shared_ptr<IAuthenticationService> auth)
{
    // Once: the notice is taken as it is shown, and a second ending while it is open adds nothing.
    if (isShowing<SessionEndedAlertViewModel>() || !AppSettings::SignInEndedNotice()) {
        co_return;
    }
    // Read before both settings are cleared, as it picks the alert's text further down.
    const bool lostWithDatabase = AppSettings::SignInLostWithDatabase();
    // Cleared before the first co_await. Nothing suspends between the check above and this line,
    // so a second call on the same thread finds the notice gone and returns.
    AppSettings::SetSignInEndedNotice(false);
    AppSettings::SetSignInLostWithDatabase(false);
    const std::shared_ptr<SessionEndedAlertViewModel> alert =
        DialogManager::GetDataContext<SessionEndedAlertViewModel>();
    if (lostWithDatabase)
        alert->SetMessage(SessionEndedAlertViewModel::LostWithDatabaseMessage);
    QCoro::Task<std::shared_ptr<SessionEndedAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
    const std::shared_ptr<SessionEndedAlertViewModel> closed = co_await shown;
    if (closed && closed->SignInRequested()) {
        QCoro::Task<std::shared_ptr<LoginAlertViewModel>> signIn =
            DialogManager::ShowDialogAsync<LoginAlertViewModel>();
        co_await signIn;
        if (!auth)
            co_return;
        // Closing the login dialog does not prove a sign-in, as the user may have cancelled it, so
        // the service is asked.
        QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
        const bool signedIn = co_await checked;
        // The screen still shows what it loaded for the ended session.
        if (signedIn && screen && screen->IsActive())
            screen->reloadAsShown();
    }
}

} // namespace Orzola::ViewModels
