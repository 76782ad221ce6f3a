#include "ViewModels/ScreenBaseViewModel.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"

namespace Orzola::ViewModels {

using Partials::Alerts::DisplayErrorAlertViewModel;
using Partials::Alerts::NetworkErrorAlertViewModel;
using Partials::Alerts::ServerErrorAlertViewModel;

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
        _eventAggregator->Subscribe(this);
    }
}

void ScreenBaseViewModel::OnDeactivate(bool close)
{
    if (_eventAggregator) {
        _eventAggregator->Unsubscribe(this);
    }
    Mvvm::Screen::OnDeactivate(close);
}

void ScreenBaseViewModel::Handle(const ServerErrorMessage &)
{
    Mvvm::Execute::FireAndForget(showServerErrorAsync());
}

void ScreenBaseViewModel::Handle(const NetworkErrorMessage &)
{
    Mvvm::Execute::FireAndForget(showNetworkErrorAsync());
}

void ScreenBaseViewModel::Handle(const DisplayErrorMessage &message)
{
    Mvvm::Execute::FireAndForget(showDisplayErrorAsync(message.ExceptionMessage));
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

QCoro::Task<> ScreenBaseViewModel::showDisplayErrorAsync(QString exceptionMessage)
{
    const std::shared_ptr<DisplayErrorAlertViewModel> alert =
        DialogManager::GetDataContext<DisplayErrorAlertViewModel>();
    alert->SetExceptionMessage(exceptionMessage);
    QCoro::Task<std::shared_ptr<DisplayErrorAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
    co_await shown;
}

} // namespace Orzola::ViewModels
