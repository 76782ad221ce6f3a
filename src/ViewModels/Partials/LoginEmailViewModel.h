#pragma once

#include "Mvvm/PropertyChangedBase.h"
#include "Platform/ResourceLoader.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace Orzola {
class IAnalyticsService;
class IAuthenticationService;
} // namespace Orzola

namespace Orzola::Mvvm {
class EventAggregator;
class NavigationService;
} // namespace Orzola::Mvvm

namespace Orzola::ViewModels::Partials {

/// The e-mail sign-in form.
class LoginEmailViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the e-mail sign-in alert")
    Q_PROPERTY(bool IsBusy READ IsBusy WRITE SetIsBusy NOTIFY IsBusyChanged FINAL)
    Q_PROPERTY(QString Email READ Email WRITE SetEmail NOTIFY EmailChanged FINAL)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword NOTIFY PasswordChanged FINAL)

public:
    /// Keeps the authentication and analytics services and the event aggregator.
    LoginEmailViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                        std::shared_ptr<IAuthenticationService> authService,
                        std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                        std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~LoginEmailViewModel() override;

    bool IsBusy() const;
    void SetIsBusy(bool isBusy);
    QString Email() const;
    void SetEmail(const QString &email);
    QString Password() const;
    void SetPassword(const QString &password);

    /// Starts one sign-in with the fields as typed and returns at once.
    Q_INVOKABLE void Login();

Q_SIGNALS:
    void IsBusyChanged();
    void EmailChanged();
    void PasswordChanged();
    /// The service answered: true when it signed the user in.
    void LoginCompleted(bool success);

private:
    QCoro::Task<> loginAsync();
    void showErrorMessage(const QString &errorMessage);

    Platform::ResourceLoader _resourceLoader;
    std::shared_ptr<IAuthenticationService> _authService;
    std::shared_ptr<IAnalyticsService> _analyticsService;
    std::shared_ptr<Mvvm::EventAggregator> _eventAggregator;
    bool _isBusy = false;
    QString _email;
    QString _password;
};

} // namespace Orzola::ViewModels::Partials
