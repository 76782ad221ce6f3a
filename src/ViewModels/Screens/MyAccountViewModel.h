#pragma once

#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "Mvvm/IHandle.h"
#include "Settings/Enumerations.h"
#include "ViewModels/Partials/LoginOAuthViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"

#include <QString>

#include <memory>

namespace Orzola::ViewModels::Partials::Alerts {
class LoginWithEmailAlertViewModel;
} // namespace Orzola::ViewModels::Partials::Alerts

namespace Orzola::ViewModels::Screens {

/// The account page: who is signed in (name, picture, kind of account), the ways of signing
/// in and out, and two application-wide choices: the unit system of ingredient quantities
/// and whether lists show only recipes with a picture. A new instance comes with every visit.
class MyAccountViewModel : public Orzola::ViewModels::ScreenBaseViewModel,
                           public Mvvm::IHandle<NetworkErrorClosedMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(
        Orzola::ViewModels::Partials::LoginOAuthViewModel *LoginOAuthViewModel READ LoginOAuthViewModel CONSTANT FINAL)
    // The page reads the unit system once; its two choices keep their own state afterwards.
    Q_PROPERTY(bool IsMeasurementImperial READ IsMeasurementImperial CONSTANT FINAL)
    Q_PROPERTY(bool IsMeasurementMetric READ IsMeasurementMetric CONSTANT FINAL)
    Q_PROPERTY(bool IsUserLoggedIn READ IsUserLoggedIn WRITE SetIsUserLoggedIn NOTIFY IsUserLoggedInChanged FINAL)
    Q_PROPERTY(
        bool RecipesWithImages READ RecipesWithImages WRITE SetRecipesWithImages NOTIFY RecipesWithImagesChanged FINAL)
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName NOTIFY UserNameChanged FINAL)
    Q_PROPERTY(bool IsGoogle READ IsGoogle WRITE SetIsGoogle NOTIFY IsGoogleChanged FINAL)
    Q_PROPERTY(bool IsFacebook READ IsFacebook WRITE SetIsFacebook NOTIFY IsFacebookChanged FINAL)
    Q_PROPERTY(bool IsEmail READ IsEmail WRITE SetIsEmail NOTIFY IsEmailChanged FINAL)
    Q_PROPERTY(QString ProfileImage READ ProfileImage WRITE SetProfileImage NOTIFY ProfileImageChanged FINAL)

public:
    /// Checks who is signed in at once, on the UI thread; a failure of that check is only reported.
    MyAccountViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                       std::shared_ptr<IAuthenticationService> authService,
                       std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                       std::shared_ptr<IAnalyticsService> analyticsService, QObject *parent = nullptr);
    ~MyAccountViewModel() override;

    Partials::LoginOAuthViewModel *LoginOAuthViewModel() const { return _loginOAuthViewModel.get(); }
    /// The e-mail sign-in dialog prepared for this screen; a new one for every showing.
    std::shared_ptr<Partials::Alerts::LoginWithEmailAlertViewModel> LoginWithEmailAlertViewModel() const
    {
        return _loginWithEmailAlertViewModel;
    }
    bool IsMeasurementImperial() const { return _isMeasurementImperial; }
    bool IsMeasurementMetric() const { return _isMeasurementMetric; }
    bool IsUserLoggedIn() const { return _isUserLoggedIn; }
    void SetIsUserLoggedIn(bool value) { Set(_isUserLoggedIn, value, QStringLiteral("IsUserLoggedIn")); }
    bool RecipesWithImages() const { return _recipesWithImages; }
    void SetRecipesWithImages(bool value) { Set(_recipesWithImages, value, QStringLiteral("RecipesWithImages")); }
    QString UserName() const { return _userName; }
    void SetUserName(const QString &value) { Set(_userName, value, QStringLiteral("UserName")); }
    bool IsGoogle() const { return _isGoogle; }
    void SetIsGoogle(bool value) { Set(_isGoogle, value, QStringLiteral("IsGoogle")); }
    bool IsFacebook() const { return _isFacebook; }
    void SetIsFacebook(bool value) { Set(_isFacebook, value, QStringLiteral("IsFacebook")); }
    bool IsEmail() const { return _isEmail; }
    void SetIsEmail(bool value) { Set(_isEmail, value, QStringLiteral("IsEmail")); }
    /// An absolute http(s) address of the user's picture, else the address of our chef avatar.
    QString ProfileImage() const { return _profileImage; }
    void SetProfileImage(const QString &value) { Set(_profileImage, value, QStringLiteral("ProfileImage")); }

    /// Each returns at once; the work follows.
    Q_INVOKABLE void ShowLoginWithEmail();
    Q_INVOKABLE void Logout();
    /// Stores the unit system that recipes opened from now on show.
    Q_INVOKABLE void ChangeMeasurement(Orzola::Enumerations::MeasureUnits unitType);
    /// The pictures-only switch was toggled to `isOn`.
    Q_INVOKABLE void ChangeRecipesWithImages(bool isOn);
    Q_INVOKABLE void NavigateBack();

    /// The account of the sign-in now current.
    void Reload() override;

    using ScreenBaseViewModel::Handle;
    /// The network-error alert was closed: a social sign-in that led to it is over.
    void Handle(const NetworkErrorClosedMessage &message) override;

    /// Reads the signed-in user into the display properties; nobody signed in changes nothing.
    QCoro::Task<> checkLoginStatus();
    QCoro::Task<> LogoutAsync();

Q_SIGNALS:
    void IsUserLoggedInChanged();
    void RecipesWithImagesChanged();
    void UserNameChanged();
    void IsGoogleChanged();
    void IsFacebookChanged();
    void IsEmailChanged();
    void ProfileImageChanged();

private:
    std::shared_ptr<Partials::Alerts::LoginWithEmailAlertViewModel> createLoginAlertEmailViewModel();
    void Login_LoginCompleted(bool success);
    QCoro::Task<> showLoginWithEmailAsync();

    std::shared_ptr<Partials::Alerts::LoginWithEmailAlertViewModel> _loginWithEmailAlertViewModel;
    std::unique_ptr<Partials::LoginOAuthViewModel> _loginOAuthViewModel;
    bool _isMeasurementImperial = true;
    bool _isMeasurementMetric = false;
    bool _isUserLoggedIn = false;
    bool _recipesWithImages = true;
    QString _userName;
    bool _isGoogle = false;
    bool _isFacebook = false;
    bool _isEmail = false;
    QString _profileImage;
};

} // namespace Orzola::ViewModels::Screens
