#pragma once

#include "Mvvm/PropertyChangedBase.h"
#include "Platform/ResourceLoader.h"
#include "Services/Authentication/AuthenticationResult.h"

#include <QCoroTask>

#include <memory>

namespace Orzola {
class IAnalyticsService;
class IAuthenticationService;
} // namespace Orzola

namespace Orzola::ViewModels::Partials {

/// The Facebook and Google sign-in buttons. Busy from the start of a sign-in until its
/// outcome has been handled, whatever the outcome.
class LoginOAuthViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the sign-in screens and alerts")
    Q_PROPERTY(bool IsBusy READ IsBusy WRITE SetIsBusy NOTIFY IsBusyChanged FINAL)

public:
    LoginOAuthViewModel(std::shared_ptr<IAuthenticationService> authService,
                        std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~LoginOAuthViewModel() override;

    bool IsBusy() const;
    void SetIsBusy(bool isBusy);

    /// Each starts one sign-in and returns at once; a second call starts a second one.
    Q_INVOKABLE void LoginFacebook();
    Q_INVOKABLE void LoginGoogle();

    /// The outcomes of the sign-ins, as the authentication service hands them back.
    void facebookLoginCompleteCallback(const AuthenticationResult &result);
    void googleLoginCompleteCallback(const AuthenticationResult &result);

Q_SIGNALS:
    void IsBusyChanged();
    void LoginCompleted(bool success);

private:
    enum class Provider { Facebook, Google };

    void login(Provider provider);
    QCoro::Task<> loginCompleteAsync(AuthenticationResult result, Provider provider);

    Platform::ResourceLoader _resourceLoader;
    std::shared_ptr<IAuthenticationService> _authService;
    std::shared_ptr<IAnalyticsService> _analyticsService;
    bool _isBusy = false;
};

} // namespace Orzola::ViewModels::Partials
