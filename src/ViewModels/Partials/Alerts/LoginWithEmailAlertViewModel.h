#pragma once

#include "Models/Messages/LoginIntentionMessage.h"
#include "Mvvm/IHandle.h"
#include "ViewModels/AlertBaseViewModel.h"
#include "ViewModels/Partials/LoginEmailViewModel.h"
#include "ViewModels/Partials/RegisterEmailViewModel.h"

#include <memory>

namespace Orzola::ViewModels::Partials::Alerts {

/// The dialog with the e-mail sign-in and registration forms; it closes itself when either
/// succeeds. While open it hears the forms' intentions (Enter in their last field).
class LoginWithEmailAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel,
                                     public Mvvm::IHandle<LoginIntentionMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    Q_PROPERTY(Orzola::ViewModels::Partials::LoginEmailViewModel *LoginViewModel READ LoginViewModel CONSTANT FINAL)
    Q_PROPERTY(
        Orzola::ViewModels::Partials::RegisterEmailViewModel *RegisterViewModel READ RegisterViewModel CONSTANT FINAL)

public:
    LoginWithEmailAlertViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                 std::shared_ptr<IAuthenticationService> authService,
                                 std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                 std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~LoginWithEmailAlertViewModel() override;

    /// A sign-in or registration in the dialog succeeded; read once it has closed.
    bool IsCompleted() const;
    void SetIsCompleted(bool isCompleted);
    /// The user cancelled the dialog.
    bool IsCanceled() const;
    void SetIsCanceled(bool isCanceled);

    Partials::LoginEmailViewModel *LoginViewModel() const;
    Partials::RegisterEmailViewModel *RegisterViewModel() const;

    /// "Register" registers, "Login" signs in; any other intention is not ours.
    void Handle(const LoginIntentionMessage &intentionMessage) override;

    Q_INVOKABLE void Cancel();

protected:
    void OnOpen() override;
    void OnClose() override;

private:
    void LoginViewModel_LoginCompleted(bool success);
    void RegisterViewModel_RegisterCompleted(bool success);

    std::shared_ptr<Mvvm::EventAggregator> _eventAggregator;
    bool _isCompleted = false;
    bool _isCanceled = false;
    std::unique_ptr<Partials::LoginEmailViewModel> _loginViewModel;
    std::unique_ptr<Partials::RegisterEmailViewModel> _registerViewModel;
};

} // namespace Orzola::ViewModels::Partials::Alerts
