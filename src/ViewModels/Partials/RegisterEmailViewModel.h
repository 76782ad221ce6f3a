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

/// The e-mail registration form and the checks of what was typed into it.
class RegisterEmailViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the e-mail sign-in alert")
    Q_PROPERTY(bool IsBusy READ IsBusy WRITE SetIsBusy NOTIFY IsBusyChanged FINAL)
    Q_PROPERTY(QString FirstName READ FirstName WRITE SetFirstName NOTIFY FirstNameChanged FINAL)
    Q_PROPERTY(QString LastName READ LastName WRITE SetLastName NOTIFY LastNameChanged FINAL)
    Q_PROPERTY(QString Email READ Email WRITE SetEmail NOTIFY EmailChanged FINAL)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword NOTIFY PasswordChanged FINAL)
    /// Whether the join button is enabled: every field holds something.
    Q_PROPERTY(bool CanRegister READ CanRegister NOTIFY CanRegisterChanged FINAL)

public:
    /// Keeps only the authentication and analytics services.
    RegisterEmailViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                           std::shared_ptr<IAuthenticationService> authService,
                           std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                           std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~RegisterEmailViewModel() override;

    bool IsBusy() const;
    void SetIsBusy(bool isBusy);
    QString FirstName() const;
    void SetFirstName(const QString &firstName);
    QString LastName() const;
    void SetLastName(const QString &lastName);
    QString Email() const;
    void SetEmail(const QString &email);
    QString Password() const;
    void SetPassword(const QString &password);
    bool CanRegister() const;

    /// Checks the fields, then starts one registration; returns at once.
    Q_INVOKABLE void Register();
    /// True when every field is acceptable; otherwise shows one alert with every complaint.
    bool Validate();

Q_SIGNALS:
    void IsBusyChanged();
    void FirstNameChanged();
    void LastNameChanged();
    void EmailChanged();
    void PasswordChanged();
    void CanRegisterChanged();
    /// The service answered: true when it made the account.
    void RegisterCompleted(bool success);

private:
    QCoro::Task<> registerAsync();
    void setField(QString &field, const QString &value, const QString &propertyName);
    void ShowErrorMessage(const QString &errorMessage);

    Platform::ResourceLoader _resourceLoader;
    std::shared_ptr<IAuthenticationService> _authService;
    std::shared_ptr<IAnalyticsService> _analyticsService;
    bool _isBusy = false;
    QString _firstName;
    QString _lastName;
    QString _email;
    QString _password;
};

} // namespace Orzola::ViewModels::Partials
