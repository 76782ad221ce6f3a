#pragma once

#include "Platform/ResourceLoader.h"
#include "ViewModels/AlertBaseViewModel.h"
#include "ViewModels/Partials/LoginOAuthViewModel.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace Orzola::ViewModels::Partials::Alerts {

/// The dialog that asks the user to sign in first, when a feature needs an account. It
/// closes itself when either way of signing in succeeds.
class LoginAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    // Set before the dialog is shown; the view reads them once.
    Q_PROPERTY(QString LoginAlertTitle1 READ LoginAlertTitle1 CONSTANT FINAL)
    Q_PROPERTY(QString LoginAlertTitle2 READ LoginAlertTitle2 CONSTANT FINAL)
    Q_PROPERTY(QString LoginAlertDescription READ LoginAlertDescription CONSTANT FINAL)
    Q_PROPERTY(
        Orzola::ViewModels::Partials::LoginOAuthViewModel *LoginOAuthViewModel READ LoginOAuthViewModel CONSTANT FINAL)

public:
    LoginAlertViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                        std::shared_ptr<IAuthenticationService> authService,
                        std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                        std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~LoginAlertViewModel() override;

    QString LoginAlertTitle1() const;
    void SetLoginAlertTitle1(const QString &title);
    QString LoginAlertTitle2() const;
    void SetLoginAlertTitle2(const QString &title);
    QString LoginAlertDescription() const;
    void SetLoginAlertDescription(const QString &description);
    Partials::LoginOAuthViewModel *LoginOAuthViewModel() const;

    /// Puts the e-mail sign-in alert in this one's place and returns at once; this one
    /// closes too when the e-mail sign-in succeeds, and comes back otherwise.
    Q_INVOKABLE void ShowLoginWithEmail();

protected:
    void OnClose() override;

private:
    void LoginOAuthViewModel_LoginCompleted(bool success);
    QCoro::Task<> showLoginWithEmailAsync();

    Platform::ResourceLoader _resourceLoader;
    QString _loginAlertTitle1;
    QString _loginAlertTitle2;
    QString _loginAlertDescription;
    std::unique_ptr<Partials::LoginOAuthViewModel> _loginOAuthViewModel;
    QMetaObject::Connection _loginCompleted;
};

} // namespace Orzola::ViewModels::Partials::Alerts
