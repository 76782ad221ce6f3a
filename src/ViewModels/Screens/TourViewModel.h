#pragma once

#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "Mvvm/IHandle.h"
#include "ViewModels/Partials/LoginOAuthViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"

#include <memory>

namespace Orzola {
class IPlatformService;
} // namespace Orzola

namespace Orzola::ViewModels::Screens {

/// The first-run tour with its ways of signing in. Leaving the tour, by skipping it or by
/// signing in, always leads to the navigation shell.
class TourViewModel : public Orzola::ViewModels::ScreenBaseViewModel, public Mvvm::IHandle<NetworkErrorClosedMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(int StartPageIndex READ StartPageIndex WRITE SetStartPageIndex NOTIFY StartPageIndexChanged FINAL)
    Q_PROPERTY(
        Orzola::ViewModels::Partials::LoginOAuthViewModel *LoginOAuthViewModel READ LoginOAuthViewModel CONSTANT FINAL)

public:
    /// The slide of the first sign-in and that of the second, which returning users start on.
    static constexpr int FirstSlide = 0;
    static constexpr int SecondLoginSlide = 4;

    /// Starts on the first slide while the installation counts as new; the platform service
    /// is not kept.
    TourViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                  std::shared_ptr<IAuthenticationService> authenticationService,
                  std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                  std::shared_ptr<IAnalyticsService> analyticsService,
                  std::shared_ptr<IPlatformService> platformService, QObject *parent = nullptr);
    ~TourViewModel() override;

    int StartPageIndex() const;
    void SetStartPageIndex(int startPageIndex);
    Partials::LoginOAuthViewModel *LoginOAuthViewModel() const;

    Q_INVOKABLE void SkipAuthentication();
    /// Shows the e-mail sign-in alert and returns at once; a completed sign-in leaves the tour.
    Q_INVOKABLE void ShowLoginWithEmail();

    using ScreenBaseViewModel::Handle;
    /// The network-error alert was closed: a social sign-in that led to it is over.
    void Handle(const NetworkErrorClosedMessage &msg) override;

Q_SIGNALS:
    void StartPageIndexChanged();

private:
    void LoginOAuthViewModel_LoginCompleted(bool success);
    void navigateToShell();
    QCoro::Task<> showLoginWithEmailAsync();

    int _startPageIndex = FirstSlide;
    std::unique_ptr<Partials::LoginOAuthViewModel> _loginOAuthViewModel;
};

} // namespace Orzola::ViewModels::Screens
