/*
 * Gives alerts their navigation service and turns the Opened and Closed signals into the
 * overridable OnOpen and OnClose. DialogManager emits both signals and sets the active flag; Close
 * only sends a request and changes no state itself.
 */
#include "ViewModels/AlertBaseViewModel.h"

#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"

namespace Orzola::ViewModels {

AlertBaseViewModel::AlertBaseViewModel(QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
{
    // Alerts made outside the container (a validation message) still find the frame's service.
    if (const auto container = Mvvm::IoC::TryContainer();
        container && container->HasHandler<Mvvm::NavigationService>()) {
        _navigationService = container->GetInstance<Mvvm::NavigationService>();
    }
    // The virtual call happens when the signal arrives, after construction, so a derived alert's
    // override runs.
    connect(this, &AlertBaseViewModel::Opened, this, [this] { OnOpen(); });
    connect(this, &AlertBaseViewModel::Closed, this, [this] { OnClose(); });
}

AlertBaseViewModel::AlertBaseViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                       std::shared_ptr<IAuthenticationService>, std::shared_ptr<Mvvm::EventAggregator>,
                                       std::shared_ptr<IAnalyticsService>, QObject *parent)
    : AlertBaseViewModel(parent)
{
    // Runs after the delegated constructor, so the given pointer, even a null one, replaces what
    // the container supplied.
    _navigationService = std::move(navigationService);
}

AlertBaseViewModel::~AlertBaseViewModel() = default;

bool AlertBaseViewModel::IsActive() const
{
    return _isActive;
}

void AlertBaseViewModel::SetIsActive(bool isActive)
{
    Set(_isActive, isActive, QStringLiteral("IsActive"));
}

void AlertBaseViewModel::Close()
{
    Q_EMIT CloseRequested();
}

void AlertBaseViewModel::OnOpen() {}

void AlertBaseViewModel::OnClose() {}

} // namespace Orzola::ViewModels
