#include "ViewModels/TasteProfileSaver.h"

#include "Models/Messages/DietaryPreferencesUpdatedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Server/ServiceFailure.h"
#include "ViewModels/ViewModelsLogging.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <optional>

namespace Orzola::ViewModels {

namespace {

// The end of the save queued last; everything runs on the UI thread.
QFuture<void> &lastSave()
{
    static QFuture<void> last;
    return last;
}

// Counts failed saves: a save that waited across one is dropped.
quint64 failedSaves = 0;

// The sign-in (its token's digest) whose last save has an outcome nobody knows yet: neither
// the save's answer nor its read-back came. Empty while the service and the device agree.
QByteArray unsettledSignIn;

QByteArray signInOf(const User &user)
{
    return QCryptographicHash::hash(user.Token.toUtf8(), QCryptographicHash::Sha256);
}

// Marks the end of one save, however it ends, so that the next one starts.
class Turn
{
public:
    Turn()
        : _previous(lastSave())
    {
        _done.start();
        lastSave() = _done.future();
    }
    ~Turn() { _done.finish(); }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

    QFuture<void> Previous() const { return _previous; }

private:
    QFuture<void> _previous;
    QPromise<void> _done;
};

// Stores the profile as the service has it, marked as changed so that Home reloads its feed;
// false when it could not be read and the stored user is still the changed one.
QCoro::Task<bool> readBackAsync(std::shared_ptr<IAuthenticationService> auth)
{
    try {
        QCoro::Task<std::optional<User>> refreshed = auth->UpdateUserFromServerAsync();
        const std::optional<User> user = co_await refreshed;
        // Nobody is signed in when the service refused the sign-in meanwhile: nothing is put
        // back then.
        if (!user)
            co_return true;
        // A fresh profile comes without the local change mark; the cached user, returned when
        // the profile could not be read, keeps it.
        if (user->IsDietaryPreferencesChanged)
            co_return false;
        User marked = *user;
        marked.IsDietaryPreferencesChanged = true;
        QCoro::Task<> stored = auth->UpdateCurrentUserAsync(marked);
        co_await stored;
        co_return true;
    } catch (...) {
        qCWarning(lcPreferences) << "The taste profile could not be read back";
    }
    co_return false;
}

} // namespace

TasteProfileSaver::TasteProfileSaver(std::shared_ptr<IAuthenticationService> authService,
                                     std::shared_ptr<Mvvm::EventAggregator> eventAggregator)
    : _authService(std::move(authService))
    , _eventAggregator(std::move(eventAggregator))
{
}

QString TasteProfileSaver::ListText(const QStringList &pieces)
{
    return pieces.isEmpty() ? QStringLiteral("") : pieces.join(u',');
}

QCoro::Task<TasteProfileSaver::Outcome> TasteProfileSaver::SaveAsync(Change change) const
{
    // The services outlive the screen that asked for the save.
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    const std::shared_ptr<Mvvm::EventAggregator> events = _eventAggregator;
    const quint64 failuresBefore = failedSaves;
    Turn turn;
    QFuture<void> previous = turn.Previous();
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    if (failedSaves != failuresBefore)
        co_return Outcome::Dropped;

    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    const std::optional<User> before = co_await current;
    if (!before)
        co_return Outcome::NoUser;
    User changed = *before;
    change(changed);
    changed.IsDietaryPreferencesChanged = true;

    try {
        // A failed local save stores nothing and leaves the service's user as it was.
        QCoro::Task<> stored = auth->UpdateCurrentUserAsync(changed);
        co_await stored;
    } catch (...) {
        ++failedSaves;
        throw;
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<> sent = auth->UpdateUserOnServerAsync(changed);
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && ServiceFailure::IsOutcomeUnknown(failure)) {
        QCoro::Task<bool> readBack = readBackAsync(auth);
        const bool isReadBack = co_await readBack;
        if (isReadBack) {
            qCInfo(lcPreferences) << "A taste-profile update of unknown outcome; the profile was read back";
            unsettledSignIn.clear();
            if (events)
                events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
            co_return Outcome::ReadBack;
        }
        // The service may well hold the change: it stays, and SettleAsync reads the profile
        // again at the next chance. The saves behind this one go on from it.
        qCInfo(lcPreferences) << "A taste-profile update of unknown outcome could not be read back; kept for now";
        unsettledSignIn = signInOf(changed);
        if (events)
            events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
        std::rethrow_exception(failure);
    }
    if (failure) {
        ++failedSaves;
        try {
            QCoro::Task<> restored = auth->UpdateCurrentUserAsync(*before);
            co_await restored;
        } catch (...) {
            // The first failure is the one the user hears of; the next save sends all again.
            qCWarning(lcPreferences) << "The taste profile could not be put back after a failed update";
        }
        std::rethrow_exception(failure);
    }
    // The whole profile went, so the service now holds what the device does.
    unsettledSignIn.clear();
    if (events)
        events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
    co_return Outcome::Saved;
}

QCoro::Task<bool> TasteProfileSaver::SettleAsync() const
{
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    const std::shared_ptr<Mvvm::EventAggregator> events = _eventAggregator;
    if (unsettledSignIn.isEmpty())
        co_return false;
    Turn turn;
    QFuture<void> previous = turn.Previous();
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    // Another sign-in since: the start of a session reads the profile anyway.
    if (unsettledSignIn.isEmpty() || !user || signInOf(*user) != unsettledSignIn) {
        unsettledSignIn.clear();
        co_return false;
    }
    QCoro::Task<bool> readBack = readBackAsync(auth);
    const bool isReadBack = co_await readBack;
    if (!isReadBack)
        co_return false;
    qCInfo(lcPreferences) << "The taste profile of an earlier update of unknown outcome was read back";
    unsettledSignIn.clear();
    if (events)
        events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
    co_return true;
}

} // namespace Orzola::ViewModels
