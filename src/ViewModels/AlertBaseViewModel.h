#pragma once

#include "Mvvm/PropertyChangedBase.h"

#include <memory>

namespace Orzola {
class IAnalyticsService;
class IAuthenticationService;
} // namespace Orzola

namespace Orzola::Mvvm {
class EventAggregator;
class NavigationService;
} // namespace Orzola::Mvvm

namespace Orzola::ViewModels {

/// Base of every alert shown in an overlay dialog. The dialog manager drives its life:
/// it becomes active while it is the top dialog, and raises Opened and Closed.
class AlertBaseViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    Q_PROPERTY(bool IsActive READ IsActive WRITE SetIsActive NOTIFY IsActiveChanged FINAL)

public:
    /// Takes the navigation service from the container when it has one.
    explicit AlertBaseViewModel(QObject *parent = nullptr);
    /// Keeps the given navigation service; the other services are for derived alerts.
    AlertBaseViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                       std::shared_ptr<IAuthenticationService> authService,
                       std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                       std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~AlertBaseViewModel() override;

    bool IsActive() const;
    void SetIsActive(bool isActive);

    /// Asks the dialog that shows this alert to close (CloseRequested); the awaiting caller
    /// resumes when it has slid out.
    Q_INVOKABLE void Close();

Q_SIGNALS:
    void IsActiveChanged();
    /// Raised by the dialog manager when the alert is shown.
    void Opened();
    /// Raised by the dialog manager when the alert is closed; once per showing.
    void Closed();
    /// Raised by Close; the dialog manager closes the dialog showing the alert, if any.
    void CloseRequested();

protected:
    virtual void OnOpen();
    virtual void OnClose();

    std::shared_ptr<Mvvm::NavigationService> _navigationService;

private:
    bool _isActive = false;
};

} // namespace Orzola::ViewModels
