#pragma once

#include "Models/Entities/User.h"
#include "Models/Messages/DisplayErrorMessage.h"
#include "Models/Messages/NetworkErrorMessage.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Models/Messages/SessionEndedMessage.h"
#include "Mvvm/IHandle.h"
#include "Mvvm/Screen.h"
#include "Platform/ResourceLoader.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

namespace Orzola {
class IAnalyticsService;
class IAuthenticationService;
} // namespace Orzola

namespace Orzola::Mvvm {
class EventAggregator;
class NavigationService;
} // namespace Orzola::Mvvm

namespace Orzola::ViewModels {

/// Base of every screen view model. While active it is subscribed to the event aggregator,
/// so the screen on display is the one that turns failure messages into alerts.
class ScreenBaseViewModel : public Orzola::Mvvm::Screen,
                            public Mvvm::IHandle<ServerErrorMessage>,
                            public Mvvm::IHandle<NetworkErrorMessage>,
                            public Mvvm::IHandle<DisplayErrorMessage>,
                            public Mvvm::IHandle<SessionEndedMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")

public:
    ScreenBaseViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                        std::shared_ptr<IAuthenticationService> authService,
                        std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                        std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~ScreenBaseViewModel() override;

    /// Each shows its alert and returns at once; the alert stays until the user closes it. A
    /// message whose alert (with the same text) is open already adds no second one.
    void Handle(const ServerErrorMessage &message) override;
    void Handle(const NetworkErrorMessage &message) override;
    void Handle(const DisplayErrorMessage &message) override;
    /// Shows the notice of an ended sign-in, once for each time a sign-in ended.
    void Handle(const SessionEndedMessage &message) override;

    /// Loads what the screen shows again, for the session signed in now: F5 on its page, and
    /// a sign-in from the notice while it is shown. Nothing of an arrival: no page visit, and
    /// nothing the page shows is put back. A screen without such data does nothing.
    Q_INVOKABLE virtual void Reload();

protected:
    /// Tells one sign-in from another (empty: nobody signed in), without keeping the token.
    static QByteArray SignInOf(const std::optional<User> &user);

    void OnActivate() override;
    void OnDeactivate(bool close) override;

    Platform::ResourceLoader _resourceLoader;
    std::shared_ptr<Mvvm::NavigationService> _navigationService;
    std::shared_ptr<IAuthenticationService> _authService;
    std::shared_ptr<IAnalyticsService> _analyticsService;
    std::shared_ptr<Mvvm::EventAggregator> _eventAggregator;

private:
    /// Through the page shown for this screen, as F5 goes; directly where it has none.
    void reloadAsShown();

    // Static so that a screen destroyed while its alert is open is never touched again.
    static QCoro::Task<> showServerErrorAsync();
    static QCoro::Task<> showNetworkErrorAsync();
    static QCoro::Task<> showDisplayErrorAsync(QString exceptionMessage);
    /// After a sign-in from the notice, the screen (when still shown) reloads, as on F5.
    static QCoro::Task<> showSessionEndedAsync(QPointer<ScreenBaseViewModel> screen,
                                               std::shared_ptr<IAuthenticationService> auth);
};

} // namespace Orzola::ViewModels
