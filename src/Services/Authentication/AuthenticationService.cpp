/*
 * Keeps one signed-in user in step between the repository and _currentUser, and runs sign-in,
 * profile refresh, changes and sign-out around it. Password, registration and provider sign-ins
 * meet in storeSignedInUserAsync, which reads the profile and passes it through saveUserAsync to
 * replaceStoredUserAsync. Other calls can run during each co_await, so results are checked against
 * the state they started from: _signOuts reveals a sign-out and _userChanges a requested change.
 * _lastChange chains changes and profile stores so that they run one after another.
 */
#include "Services/Authentication/AuthenticationService.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Infrastructure/Exceptions/SessionEndedException.h"
#include "Models/Entities/Allergy.h"
#include "Models/Entities/Diet.h"
#include "Models/Messages/DisplayErrorMessage.h"
#include "Models/Messages/LogoutMessage.h"
#include "Models/Messages/NetworkErrorMessage.h"
#include "Models/Messages/SessionEndedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Platform/KeyringWait.h"
#include "Services/Authentication/AuthenticationErrorCodes.h"
#include "Services/Authentication/OAuth/FacebookAuthenticationClient.h"
#include "Services/Authentication/OAuth/GoogleAuthenticationClient.h"
#include "Services/Authentication/UpdateUserUriBuilder.h"
#include "Services/LocalStorage/KeyNotAtHandException.h"
#include "Services/Server/ServiceRequest.h"
#include "Services/Server/UriEncoding.h"
#include "Services/ServicesLogging.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"

#include <QCoroFuture>
#include <QMetaObject>
#include <QPromise>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace Orzola {

namespace {

const QString facebookLoginFailed = QStringLiteral("FacebookLogin Failed");
const QString googleLoginFailed = QStringLiteral("GoogleLogin Failed");
const QString facebookExchangeFailed = QStringLiteral("Orzola External Auth Login Failed:: FACEBOOK");
const QByteArray tasteProfileContentType = QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8");
constexpr QLatin1Char listSeparator(',');
// A change that finds the row stored afresh under it goes on the new row, a few times at most.
constexpr int changeAttempts = 3;

/// A copy to co_return, so the cache stays (see "Coroutines" in CONTRIBUTING.md).
std::optional<User> Copy(const std::optional<User> &user)
{
    return user;
}

/// Signed in with the service, but the user could not be read or kept.
AuthenticationResult NotStored(const QString &errorCode = {})
{
    AuthenticationResult result(errorCode);
    result.NoResponse = true;
    return result;
}

// A refused profile read is an answer of the service, not one that never came.
AuthenticationResult NotStoredBy(const OrzolaAuthenticationClient &client)
{
    return client.ProfileRefused() ? AuthenticationResult(AuthenticationErrorCodes::ProfileRefused) : NotStored();
}

/// The local row ids of the catalogue entries that the service names, in the names' order.
template <typename TEntry>
QCoro::Task<QString> LocalIds(std::shared_ptr<IRepository> repository, QString names)
{
    // Names are matched against ServerGetName, and unknown ones are dropped. If "vegan" has row id
    // 3 and "other" has no row, "vegan,other" gives "3".
    if (names.isEmpty())
        co_return QString();
    QCoro::Task<QList<TEntry>> all = repository->template GetAllAsync<TEntry>();
    const QList<TEntry> rows = co_await all;
    QStringList ids;
    for (const QString &name : names.split(listSeparator, Qt::SkipEmptyParts)) {
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&name](const TEntry &entry) { return entry.ServerGetName == name; });
        if (row != rows.cend())
            ids.append(QString::number(row->Id));
    }
    co_return ids.join(listSeparator);
}

/// The form pairs "key=<Index>^<ServerPostName>" of the catalogue entries with the given local ids.
template <typename TEntry>
QCoro::Task<QList<QByteArray>> PreferencePairs(std::shared_ptr<IRepository> repository, QString ids, QByteArray key)
{
    QCoro::Task<QList<TEntry>> all = repository->template GetAllAsync<TEntry>();
    const QList<TEntry> rows = co_await all;
    QList<QByteArray> pairs;
    for (const QString &piece : ids.split(listSeparator, Qt::SkipEmptyParts)) {
        // Text that is not a number stops the whole request with an exception, while a number
        // without a catalogue row is only skipped. A row with Index 2 and ServerPostName "vegan"
        // puts "2^vegan" through the encoder; the key is added unencoded.
        bool isNumber = false;
        const int id = piece.toInt(&isNumber);
        if (!isNumber)
            throw std::invalid_argument("A stored diet or allergy id is not a number.");
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [id](const TEntry &entry) { return entry.Id == id; });
        if (row != rows.cend())
            pairs.append(key + '=' +
                         UriEncoding::FormUrlEncode(QStringLiteral("%1^%2").arg(row->Index).arg(row->ServerPostName)));
    }
    co_return pairs;
}

// Holds one change of the user in line: the next starts once this one ends, however it ends.
class ChangeInLine
{
public:
    // Takes the future of whoever was last and leaves its own in that place, with no suspension in
    // between. For changes A, B and C, B waits for A and C waits for B.
    explicit ChangeInLine(QFuture<void> &last)
        : _previous(last)
    {
        // Started before the future is handed out, so that the next in line sees a valid,
        // unfinished future and waits for it.
        _done.start();
        last = _done.future();
    }
    // Runs on every way out of the owner's scope, exceptions included, which releases the next in
    // line. Without finish(), QPromise would cancel the future when destroyed.
    ~ChangeInLine() { _done.finish(); }
    ChangeInLine(const ChangeInLine &) = delete;
    ChangeInLine &operator=(const ChangeInLine &) = delete;

    QFuture<void> Previous() const { return _previous; }

private:
    QFuture<void> _previous;
    QPromise<void> _done;
};

} // namespace

AuthenticationService::AuthenticationService(Mvvm::EventAggregator *eventAggregator,
                                             std::shared_ptr<IRepository> repository,
                                             std::shared_ptr<IPlatformService> platformService)
    : _repository(std::move(repository))
    , _platformService(std::move(platformService))
    , _eventAggregator(eventAggregator)
{
    // The aggregator may be null: the service then works without messages, and each publish below
    // checks for it.
    if (_eventAggregator)
        _eventAggregator->Subscribe(this);
}

QCoro::Task<std::optional<User>> AuthenticationService::GetCurrentUserAsync()
{
    // The flag, not the user, tells whether the row was read, so being signed out does not cause a
    // new read on each call.
    if (!_hasLoadedFromDb) {
        QCoro::Task<> loaded = loadUserFromDb();
        co_await loaded;
    }
    co_return Copy(_currentUser);
}

QCoro::Task<bool> AuthenticationService::CheckLoggedInLocallyAsync()
{
    QCoro::Task<std::optional<User>> current = GetCurrentUserAsync();
    co_return (co_await current).has_value();
}

QCoro::Task<> AuthenticationService::loadUserFromDb()
{
    std::optional<User> stored;
    // Other exceptions reach the caller with _hasLoadedFromDb still false, so the next call tries
    // the read again.
    try {
        QCoro::Task<std::optional<User>> first = _repository->FirstOrDefaultAsync<User>();
        stored = co_await first;
    } catch (const KeyNotAtHandException &closed) {
        // The keyring gave this process no key: signed out for this session only, the row kept
        // for a start that is given it.
        qCWarning(lcAuth) << "The stored sign-in cannot be opened in this session; it is kept";
        _currentUser.reset();
        _hasLoadedFromDb = true;
        _storedSignInClosed = true;
        Platform::KeyringWait::Instance().TellSignInLeftClosed(closed.Message());
        co_return;
    }
    // Every sign-in stores a token; a row without one had its token sealed under a key that is
    // gone (a key of the last session only, a keyring that lost it) or damaged. Requests in
    // its name would be refused, so the user is signed out and asked to sign in again.
    const bool unreadable = stored && stored->Token.isEmpty();
    _currentUser = unreadable ? std::nullopt : stored;
    // Set before the session is ended, so that a request for the current user during the sign-out
    // gets none instead of loading the unreadable row again.
    _hasLoadedFromDb = true;
    if (unreadable) {
        qCWarning(lcAuth) << "The stored sign-in has no readable token; the user is signed out";
        // _currentUser is already empty, so LogoutAsync calls no provider and goes straight on to
        // the message and the deletion of the row.
        QCoro::Task<> ended = EndSessionAsync();
        co_await ended;
    }
}

QCoro::Task<AuthenticationResult> AuthenticationService::LoginAsync(QString email, QString password)
{
    // Being offline is reported as NoResponse with an empty error code, and no client is created.
    if (!_platformService->IsInternetAvailable())
        co_return NotStored();
    OrzolaAuthenticationClient client(_platformService);
    QCoro::Task<AuthenticationResult> signedIn = client.LoginAsync(email, password);
    const AuthenticationResult result = co_await signedIn;
    // The same client goes on to the next step, because NotStoredBy asks it afterwards whether the
    // profile was refused. It lives in this coroutine's frame, which outlasts the awaited call.
    QCoro::Task<AuthenticationResult> handled = handleAuthenticationResult(client, result);
    co_return co_await handled;
}

QCoro::Task<AuthenticationResult> AuthenticationService::RegisterAsync(QString firstName, QString lastName,
                                                                       QString email, QString password)
{
    OrzolaAuthenticationClient client(_platformService);
    QCoro::Task<AuthenticationResult> registered = client.RegisterAsync(firstName, lastName, email, password);
    const AuthenticationResult result = co_await registered;
    QCoro::Task<AuthenticationResult> handled = handleAuthenticationResult(client, result);
    co_return co_await handled;
}

QCoro::Task<AuthenticationResult>
AuthenticationService::handleAuthenticationResult(OrzolaAuthenticationClient &client,
                                                  AuthenticationResult authenticationResult)
{
    if (!authenticationResult.IsSuccessful)
        co_return authenticationResult;
    // The empty external result is unsuccessful, so no external token is copied into the user.
    QCoro::Task<bool> stored =
        storeSignedInUserAsync(client, authenticationResult, OrzolaAuthenticationClient::ProviderName, {});
    const bool isStored = co_await stored;
    co_return isStored ? authenticationResult : NotStoredBy(client);
}

QCoro::Task<bool> AuthenticationService::storeSignedInUserAsync(OrzolaAuthenticationClient &client,
                                                                AuthenticationResult accepted, QString providerName,
                                                                AuthenticationResult external)
{
    // Exceptions from reading or storing the profile are reported here and become false, so
    // callers only have to handle the missing user.
    try {
        QCoro::Task<std::optional<User>> read = client.GetUserAsync(accepted.Token);
        std::optional<User> user = co_await read;
        if (!user) {
            qCWarning(lcAuth) << "Signed in, but the profile could not be read; nothing is stored";
            co_return false;
        }
        user->Token = accepted.Token;
        // An issuer that sent no expiry leaves 0 in the stored user.
        user->TokenExpiration = accepted.TokenExpiration.value_or(0);
        user->AuthenticationProviderName = providerName;
        if (external.IsSuccessful) {
            user->ExternalToken = external.Token;
            user->ExternalTokenExpiration = external.TokenExpiration.value_or(0);
        }
        // Called without signOutsBefore, so saveUserAsync skips its check and a new sign-in
        // replaces whoever is stored.
        QCoro::Task<bool> saved = saveUserAsync(*user);
        co_return co_await saved;
    } catch (...) {
        qCWarning(lcAuth) << "Signed in, but the profile could not be read or stored";
        ExceptionHandler::SendException(std::current_exception());
    }
    co_return false;
}

// Diets and Allergies arrive as the service's names and are stored as local row ids, so a user
// whose lists already hold ids must not be passed here. False means that the sign-in was over
// before the write; failures are thrown.
QCoro::Task<bool> AuthenticationService::saveUserAsync(User user, std::optional<quint64> signOutsBefore,
                                                       QByteArray signIn)
{
    QCoro::Task<QString> diets = LocalIds<Diet>(_repository, user.Diets);
    user.Diets = co_await diets;
    QCoro::Task<QString> allergies = LocalIds<Allergy>(_repository, user.Allergies);
    user.Allergies = co_await allergies;
    // Checked after both catalogue reads, since a sign-out can happen during either, and directly
    // before the row is overwritten.
    if (signOutsBefore && !isCurrentSignIn(signIn, *signOutsBefore)) {
        qCInfo(lcAuth) << "Signed out or in again while the profile was being stored; it is not kept";
        co_return false;
    }
    QCoro::Task<> replaced = replaceStoredUserAsync(user);
    co_await replaced;
    co_return true;
}

// Both parts are needed. A new sign-in replaces _currentUser without raising _signOuts, which the
// token comparison notices. If a read began at count 4 and a sign-out made it 5, the read is stale
// even when the same token is back. LogoutAsync raises the count first, so this is false while a
// sign-out is still deleting rows.
bool AuthenticationService::isCurrentSignIn(const QByteArray &signIn, quint64 signOutsBefore) const
{
    return signOutsBefore == _signOuts && _currentUser && User::SignInOf(_currentUser->Token) == signIn;
}

QCoro::Task<> AuthenticationService::ReplaceSignedInUserAsync(User user)
{
    QCoro::Task<> replaced = replaceStoredUserAsync(user);
    co_await replaced;
}

QCoro::Task<bool> AuthenticationService::ChangeCurrentUserAsync(QByteArray signIn, UserChange change)
{
    // Raised before any wait, so that a profile read already under way finds the count changed and
    // does not store an answer that may lack this change. It counts requests, including those that
    // are not made in the end.
    ++_userChanges;
    // Must live until the coroutine ends: its destruction lets the next change start.
    const ChangeInLine inLine(_lastChange);
    QFuture<void> previous = inLine.Previous();
    // An invalid or finished future means that nobody is ahead in line.
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    if (!_hasLoadedFromDb) {
        QCoro::Task<> loaded = loadUserFromDb();
        co_await loaded;
    }
    const quint64 signOuts = _signOuts;
    for (int attempt = 0; attempt < changeAttempts; ++attempt) {
        if (!isCurrentSignIn(signIn, signOuts))
            break;
        // The change is tried on a copy first, so a failed update leaves _currentUser as it was.
        User changed = *_currentUser;
        change.ApplyTo(changed);
        // By the row's Id: once a sign-out deleted the row or a sign-in replaced it, this
        // changes nothing there.
        QCoro::Task<> updated = _repository->UpdateAsync(changed);
        co_await updated;
        if (!isCurrentSignIn(signIn, signOuts))
            break;
        // The profile was stored afresh meanwhile, in a new row: the change goes on that one.
        if (_currentUser->Id != changed.Id)
            continue;
        // Applied to the cached user rather than assigning the copy, which keeps whatever else
        // changed in it during the update.
        change.ApplyTo(*_currentUser);
        co_return true;
    }
    // Also reached when the row was replaced in every one of the attempts.
    qCInfo(lcAuth) << "A change of a sign-in that has ended or been replaced is not made";
    co_return false;
}

// The cache follows only after the write has succeeded, so a failed write leaves the earlier user
// in it. It is filled from rows, the list given to the repository, and ChangeCurrentUserAsync
// relies on its Id to recognise the stored row.
QCoro::Task<> AuthenticationService::replaceStoredUserAsync(User user)
{
    QList<User> rows{user};
    QCoro::Task<> replaced = _repository->OverwriteAsync(rows);
    co_await replaced;
    _currentUser = rows.constFirst();
    _hasLoadedFromDb = true;
}

void AuthenticationService::LoginOAuth(const QString &providerName, CompleteCallback completeCallback)
{
    // There is one place for the callback: a call made before the previous sign-in completes
    // replaces the earlier callback.
    _oauthCompleteCallback = std::move(completeCallback);
    // The provider may answer after this service is destroyed; the QPointer is then null and the
    // answer is dropped.
    const QPointer<AuthenticationService> self(this);
    if (providerName == QLatin1String("Facebook")) {
        FacebookAuthenticationClient().Login([self](const AuthenticationResult &fbResult) {
            if (self)
                Mvvm::Execute::FireAndForget(self->internalFacebookLoginCompleteCallback(fbResult));
        });
    } else if (providerName == QLatin1String("Google")) {
        GoogleAuthenticationClient().Login([self](const AuthenticationResult &googleResult) {
            if (self)
                Mvvm::Execute::FireAndForget(self->internalGoogleLoginCompleteCallback(googleResult));
        });
    } else {
        // The caller waits for an outcome: it comes later, as every sign-in's does.
        qCWarning(lcAuth) << "No sign-in provider is called" << providerName;
        // Queued, so the callback runs after LoginOAuth has returned. With this as context, Qt
        // drops the call if the service is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { completeOAuth(AuthenticationResult(AuthenticationErrorCodes::Unknown)); },
            Qt::QueuedConnection);
    }
}

QCoro::Task<> AuthenticationService::internalFacebookLoginCompleteCallback(AuthenticationResult fbResult)
{
    QCoro::Task<AuthenticationResult> completed =
        completeSocialLoginAsync(QString(Constants::FB), fbResult, facebookLoginFailed);
    // Failures of the steps come back as a result, so the waiting caller is still called back.
    const AuthenticationResult result = co_await completed;
    completeOAuth(result);
}

QCoro::Task<> AuthenticationService::internalGoogleLoginCompleteCallback(AuthenticationResult googleResult)
{
    QCoro::Task<AuthenticationResult> completed =
        completeSocialLoginAsync(QString(Constants::GOOGLE), googleResult, googleLoginFailed);
    const AuthenticationResult result = co_await completed;
    completeOAuth(result);
}

// Exchanges the provider's token for one of the service, then stores the user with both. The
// messages differ by provider: Google's missing answer publishes NetworkErrorMessage, while a
// refused Facebook exchange publishes DisplayErrorMessage.
QCoro::Task<AuthenticationResult> AuthenticationService::completeSocialLoginAsync(QString providerName,
                                                                                  AuthenticationResult socialResult,
                                                                                  QString failedCode)
{
    const bool isFacebook = providerName == Constants::FB;
    try {
        if (!socialResult.IsSuccessful) {
            if (!isFacebook && socialResult.NoResponse && _eventAggregator)
                _eventAggregator->PublishOnUIThread(NetworkErrorMessage{});
            co_return AuthenticationResult(failedCode);
        }
        OrzolaAuthenticationClient client(_platformService);
        QCoro::Task<AuthenticationResult> exchanged = client.ExternalAuthLoginAsync(providerName, socialResult.Token);
        const AuthenticationResult answer = co_await exchanged;
        // The service's own refusal is returned with its code, not replaced by failedCode.
        if (!answer.IsSuccessful) {
            if (isFacebook && _eventAggregator)
                _eventAggregator->PublishOnUIThread(DisplayErrorMessage{facebookExchangeFailed});
            co_return answer;
        }
        // socialResult goes along as the external result, so that LogoutAsync later has the
        // provider's token to sign out with.
        QCoro::Task<bool> stored = storeSignedInUserAsync(client, answer, providerName, socialResult);
        const bool isStored = co_await stored;
        co_return isStored ? answer : NotStored(failedCode);
    } catch (...) {
        // After the failure is handled, control falls through to the failed result below, so the
        // caller still gets an outcome.
        Mvvm::Execute::HandleFailure(std::current_exception());
    }
    co_return AuthenticationResult(failedCode);
}

void AuthenticationService::completeOAuth(const AuthenticationResult &result)
{
    // A copy: the callback may start the next sign-in, which replaces the stored one.
    const CompleteCallback callback = _oauthCompleteCallback;
    if (callback)
        callback(result);
}

QCoro::Task<std::optional<User>> AuthenticationService::UpdateUserFromServerAsync()
{
    QCoro::Task<std::optional<User>> loaded = GetCurrentUserAsync();
    const std::optional<User> current = co_await loaded;
    if (!current)
        co_return std::nullopt;
    QCoro::Task<ProfileRead> read = ReadUserFromServerAsync(User::SignInOf(current->Token));
    // The outcome is not needed: _currentUser then holds the fresh profile, the earlier one if
    // nothing was read, or none if the session ended.
    co_await read;
    co_return Copy(_currentUser);
}

QCoro::Task<ProfileRead> AuthenticationService::ReadUserFromServerAsync(QByteArray signIn)
{
    // Both counts are taken before the first co_await, so that anything happening during the load
    // or the request shows up. If the load itself ends an unreadable sign-in, _signOuts rises and
    // the next check returns Ended.
    const quint64 signOuts = _signOuts;
    const quint64 changes = _userChanges;
    QCoro::Task<std::optional<User>> loaded = GetCurrentUserAsync();
    const std::optional<User> current = co_await loaded;
    if (!isCurrentSignIn(signIn, signOuts))
        co_return ProfileRead::Ended;
    OrzolaAuthenticationClient client(_platformService);
    QCoro::Task<std::optional<User>> read = client.GetUserAsync(current->Token);
    std::optional<User> fresh;
    // A catch block cannot contain co_await, so the refusal is noted here and acted on below.
    // Exceptions other than SessionEndedException go to the caller.
    bool refused = false;
    try {
        fresh = co_await read;
    } catch (const SessionEndedException &) {
        refused = true;
    }
    // The user may have signed out meanwhile, and another signed in: an answer for the earlier
    // sign-in neither signs the new one out nor brings the earlier one back.
    if (!isCurrentSignIn(signIn, signOuts)) {
        qCInfo(lcAuth) << "A profile answer of an earlier sign-in arrived; it is not used";
        co_return ProfileRead::Ended;
    }
    if (refused) {
        qCInfo(lcAuth) << "The service no longer accepts the stored sign-in; the user is signed out";
        QCoro::Task<> ended = EndSessionAsync();
        co_await ended;
        co_return ProfileRead::Ended;
    }
    if (!fresh)
        co_return ProfileRead::NotRead;
    // Stored in line with the changes of the user, and only when none was asked for since the
    // profile was: the service may have answered before it had that change.
    const ChangeInLine inLine(_lastChange);
    QFuture<void> previous = inLine.Previous();
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    // With a count of 7 at the start, one change requested since makes it 8 and the answer is
    // dropped. Profile reads do not raise the count, so they do not invalidate each other.
    if (_userChanges != changes) {
        qCInfo(lcAuth) << "A profile read before a change of the user is not stored";
        co_return ProfileRead::NotRead;
    }
    // The parsed profile carries no tokens, so they are taken over from the sign-in it was read
    // with. Without this the row would be stored with an empty token, and loadUserFromDb would
    // sign the user out at the next start.
    fresh->Token = current->Token;
    fresh->TokenExpiration = current->TokenExpiration;
    fresh->ExternalToken = current->ExternalToken;
    fresh->ExternalTokenExpiration = current->ExternalTokenExpiration;
    fresh->AuthenticationProviderName = current->AuthenticationProviderName;
    // Passing the count and the sign-in makes saveUserAsync check once more after its catalogue
    // reads; false therefore means that the sign-in has ended.
    QCoro::Task<bool> saved = saveUserAsync(*fresh, signOuts, signIn);
    const bool isStored = co_await saved;
    co_return isStored ? ProfileRead::Stored : ProfileRead::Ended;
}

QCoro::Task<> AuthenticationService::UpdateUserOnServerAsync(std::optional<User> user)
{
    // Without a user there is nothing to send, and the call succeeds.
    if (!user)
        co_return;
    // A failure reaches the caller, which restores what it showed and reports it.
    ServiceRequest request(_platformService, user);
    const QUrl uri = UpdateUserUriBuilder().Build();
    QList<QByteArray> pairs;
    // "nuts,milk" becomes two pairs, dislikedIng[]=nuts and dislikedIng[]=milk. Empty lists add no
    // pairs, so a user without any preferences sends an empty body.
    for (const QString &piece : user->DislikedIngredients.split(listSeparator, Qt::SkipEmptyParts))
        pairs.append("dislikedIng[]=" + UriEncoding::FormUrlEncode(piece));
    // The user's lists must hold local ids here, as saveUserAsync stores them; service names would
    // make PreferencePairs throw.
    QCoro::Task<QList<QByteArray>> diets = PreferencePairs<Diet>(_repository, user->Diets, "diet-preference[]");
    const QList<QByteArray> dietPairs = co_await diets;
    QCoro::Task<QList<QByteArray>> allergies =
        PreferencePairs<Allergy>(_repository, user->Allergies, "allergy-preference[]");
    const QList<QByteArray> allergyPairs = co_await allergies;
    pairs += dietPairs;
    pairs += allergyPairs;
    QCoro::Task<HttpResponse> sent =
        request.PostAsync(uri, pairs.join('&'), tasteProfileContentType, ServerException::SendMessage);
    co_await sent;
}

QCoro::Task<> AuthenticationService::LogoutAsync()
{
    // Raised before anything is awaited, so that reads and changes under way see at once that
    // their sign-in is over.
    ++_signOuts;
    // The provider's sign-out needs ExternalToken, so it comes before the user is reset. For a
    // password sign-in neither branch applies, and without a loaded user the rows are still
    // deleted.
    if (_currentUser) {
        if (_currentUser->AuthenticationProviderName == Constants::FB)
            FacebookAuthenticationClient().Logout(_currentUser->ExternalToken);
        else if (_currentUser->AuthenticationProviderName == Constants::GOOGLE)
            GoogleAuthenticationClient().Logout(_currentUser->ExternalToken);
    }
    if (_eventAggregator)
        _eventAggregator->PublishOnUIThread(LogoutMessage{});
    QCoro::Task<> deleted = _repository->DeleteAllAsync<User>();
    co_await deleted;
    _currentUser.reset();
}

QCoro::Task<> AuthenticationService::EndSessionAsync()
{
    // The ordinary sign-out runs first, so LogoutMessage is published before SessionEndedMessage.
    // If it throws, neither the notice nor the second message follows.
    QCoro::Task<> signedOut = LogoutAsync();
    co_await signedOut;
    // Kept in the settings: the instance that signs out may have no screen to tell (the
    // start-up check, a background task).
    AppSettings::SetSignInEndedNotice(true);
    if (_eventAggregator)
        _eventAggregator->PublishOnUIThread(SessionEndedMessage{});
}

} // namespace Orzola
