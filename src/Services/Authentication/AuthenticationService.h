#pragma once

#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Authentication/OrzolaAuthenticationClient.h"
#include "Services/LocalStorage/IRepository.h"
#include "Services/Platform/IPlatformService.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <memory>

namespace Orzola::Mvvm {
class EventAggregator;
}

namespace Orzola {

/// The one place that knows who is signed in: the user is read once from the local table,
/// replaced by every sign-in and forgotten at sign-out.
class AuthenticationService : public QObject, public IAuthenticationService
{
    Q_OBJECT

public:
    /// eventAggregator may be null (instances made outside the container publish nothing).
    AuthenticationService(Mvvm::EventAggregator *eventAggregator, std::shared_ptr<IRepository> repository,
                          std::shared_ptr<IPlatformService> platformService);

    QCoro::Task<std::optional<User>> GetCurrentUserAsync() override;
    QCoro::Task<bool> CheckLoggedInLocallyAsync() override;
    QCoro::Task<AuthenticationResult> LoginAsync(QString email, QString password) override;
    void LoginOAuth(const QString &providerName, CompleteCallback completeCallback) override;
    QCoro::Task<> LogoutAsync() override;
    QCoro::Task<> EndSessionAsync() override;
    QCoro::Task<AuthenticationResult> RegisterAsync(QString firstName, QString lastName, QString email,
                                                    QString password) override;
    QCoro::Task<std::optional<User>> UpdateUserFromServerAsync() override;
    QCoro::Task<ProfileRead> ReadUserFromServerAsync(QByteArray signIn) override;
    QCoro::Task<bool> ChangeCurrentUserAsync(QByteArray signIn, UserChange change) override;
    QCoro::Task<> UpdateUserOnServerAsync(std::optional<User> user) override;
    quint64 UserChanges() override { return _userChanges; }

    /// Makes user (its Diets and Allergies local ids) the signed-in one, in place of whoever
    /// was: a sign-in that did not go through the service, for set-ups. The application signs
    /// in through LoginAsync, RegisterAsync and LoginOAuth, and changes a user only through
    /// ChangeCurrentUserAsync.
    QCoro::Task<> ReplaceSignedInUserAsync(User user);

    /// Whether a stored sign-in was found that this process cannot open (the keyring gave it no
    /// key): nobody is signed in for now, and the row is kept for a later start.
    bool IsStoredSignInClosed() const { return _storedSignInClosed; }

private:
    QCoro::Task<> loadUserFromDb();
    /// Stores a user as the service describes it: its diet and allergy names become local ids.
    /// Given the sign-in it refreshes and the count of sign-outs when the profile was asked
    /// for, nothing is stored once that sign-in has ended or been replaced; false then.
    QCoro::Task<bool> saveUserAsync(User user, std::optional<quint64> signOutsBefore = std::nullopt,
                                    QByteArray signIn = {});
    /// Whether signIn is the current sign-in and no sign-out began since signOutsBefore.
    bool isCurrentSignIn(const QByteArray &signIn, quint64 signOutsBefore) const;
    /// Replaces the stored user in one transaction; the cache follows only once that succeeded.
    QCoro::Task<> replaceStoredUserAsync(User user);
    /// The result as the caller receives it: a sign-in whose profile cannot be read or stored
    /// is not a success.
    QCoro::Task<AuthenticationResult> handleAuthenticationResult(OrzolaAuthenticationClient &client,
                                                                 AuthenticationResult authenticationResult);
    QCoro::Task<> internalFacebookLoginCompleteCallback(AuthenticationResult fbResult);
    QCoro::Task<> internalGoogleLoginCompleteCallback(AuthenticationResult googleResult);
    /// The social sign-in after the provider: token exchange, profile, storage; the callback's result.
    QCoro::Task<AuthenticationResult> completeSocialLoginAsync(QString providerName, AuthenticationResult socialResult,
                                                               QString failedCode);
    /// Reads the profile with the accepted token and stores it; false when that failed.
    QCoro::Task<bool> storeSignedInUserAsync(OrzolaAuthenticationClient &client, AuthenticationResult accepted,
                                             QString providerName, AuthenticationResult external);
    void completeOAuth(const AuthenticationResult &result);

    bool _hasLoadedFromDb = false;
    bool _storedSignInClosed = false;
    // Counted as each sign-out begins: the stored user is gone only once its deletion is done.
    quint64 _signOuts = 0;
    // Counted as each change of the user is asked for, before it waits its turn.
    quint64 _userChanges = 0;
    std::optional<User> _currentUser;
    // The end of the change of the user begun last: changes are made one after the other.
    QFuture<void> _lastChange;
    std::shared_ptr<IRepository> _repository;
    std::shared_ptr<IPlatformService> _platformService;
    QPointer<Mvvm::EventAggregator> _eventAggregator;
    CompleteCallback _oauthCompleteCallback;
};

} // namespace Orzola
