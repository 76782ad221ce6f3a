#include "ViewModels/TasteProfileSaver.h"

#include "Models/Messages/DietaryPreferencesUpdatedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Server/ServiceFailure.h"
#include "ViewModels/ViewModelsLogging.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSet>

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

// Counts the saves asked for, whether they have had their turn or not.
quint64 askedSaves = 0;

// The sign-in (its token's digest) whose last save has an outcome nobody knows yet: neither
// the save's answer nor its read-back came. Empty while the service and the device agree.
QByteArray unsettledSignIn;

// The taste members in which `to` differs from `from`, set as `to` has them.
UserChange TasteChange(const User &from, const User &to)
{
    UserChange change;
    if (to.DislikedIngredients != from.DislikedIngredients)
        change.DislikedIngredients = to.DislikedIngredients;
    if (to.Diets != from.Diets)
        change.Diets = to.Diets;
    if (to.Allergies != from.Allergies)
        change.Allergies = to.Allergies;
    if (to.IsDietaryPreferencesChanged != from.IsDietaryPreferencesChanged)
        change.IsDietaryPreferencesChanged = to.IsDietaryPreferencesChanged;
    return change;
}

// Whether `user` holds, in every list that `change` sets, what `expected` holds; the lists
// compare as sets, since the service keeps its own order.
bool HoldsTaste(const User &user, const User &expected, const UserChange &change)
{
    const auto same = [](const QString &one, const QString &other) {
        const QStringList ones = one.split(u',', Qt::SkipEmptyParts);
        const QStringList others = other.split(u',', Qt::SkipEmptyParts);
        return QSet<QString>(ones.cbegin(), ones.cend()) == QSet<QString>(others.cbegin(), others.cend());
    };
    if (!change.DislikedIngredients && !change.Diets && !change.Allergies)
        return false;
    return (!change.DislikedIngredients || same(user.DislikedIngredients, expected.DislikedIngredients)) &&
           (!change.Diets || same(user.Diets, expected.Diets)) &&
           (!change.Allergies || same(user.Allergies, expected.Allergies));
}

// What reading the profile back came to.
enum class ReadBack {
    // The stored user is the service's profile now, marked as changed.
    Stored,
    // The sign-in is over (the service refused it, or another took its place): nothing is
    // left to settle for it.
    Ended,
    // Not read: the outcome stays unknown.
    Unknown,
};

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

// Stores the profile of that sign-in as the service has it, marked as changed so that Home
// reloads its feed.
QCoro::Task<ReadBack> readBackAsync(std::shared_ptr<IAuthenticationService> auth, QByteArray signIn)
{
    try {
        QCoro::Task<ProfileRead> refreshed = auth->ReadUserFromServerAsync(signIn);
        const ProfileRead read = co_await refreshed;
        if (read == ProfileRead::Ended)
            co_return ReadBack::Ended;
        if (read == ProfileRead::NotRead)
            co_return ReadBack::Unknown;
        UserChange marked;
        marked.IsDietaryPreferencesChanged = true;
        QCoro::Task<bool> stored = auth->ChangeCurrentUserAsync(signIn, marked);
        const bool isMarked = co_await stored;
        co_return isMarked ? ReadBack::Stored : ReadBack::Ended;
    } catch (...) {
        qCWarning(lcPreferences) << "The taste profile could not be read back";
    }
    co_return ReadBack::Unknown;
}

} // namespace

TasteProfileSaver::TasteProfileSaver(std::shared_ptr<IAuthenticationService> authService,
                                     std::shared_ptr<Mvvm::EventAggregator> eventAggregator)
    : _authService(std::move(authService))
    , _eventAggregator(std::move(eventAggregator))
{
}

quint64 TasteProfileSaver::SavesAsked()
{
    return askedSaves;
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
    ++askedSaves;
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
    // Every write below is for this sign-in only: once it has ended, none of them is made.
    const QByteArray signIn = User::SignInOf(before->Token);
    User changed = *before;
    change(changed);
    changed.IsDietaryPreferencesChanged = true;

    // Marked whatever the mark was before: Home may clear it while this change waits its turn.
    UserChange taste = TasteChange(*before, changed);
    taste.IsDietaryPreferencesChanged = true;
    try {
        // A failed local save stores nothing and leaves the service's user as it was.
        QCoro::Task<bool> stored = auth->ChangeCurrentUserAsync(signIn, taste);
        const bool isStored = co_await stored;
        if (!isStored)
            co_return Outcome::NoUser;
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
        QCoro::Task<ReadBack> readBack = readBackAsync(auth, signIn);
        const ReadBack read = co_await readBack;
        if (read == ReadBack::Ended) {
            qCInfo(lcPreferences) << "A taste-profile update of unknown outcome; its sign-in has ended, so nothing "
                                     "was read back";
            unsettledSignIn.clear();
            if (events)
                events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
            co_return Outcome::ReadBack;
        }
        if (read == ReadBack::Stored) {
            qCInfo(lcPreferences) << "A taste-profile update of unknown outcome; the profile was read back";
            unsettledSignIn.clear();
            if (events)
                events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
            // The service failed, and still holds the profile as it was: a refusal in all but
            // name, told as one, and the saves made on top of the change are dropped.
            QCoro::Task<std::optional<User>> readBack = auth->GetCurrentUserAsync();
            const std::optional<User> held = co_await readBack;
            if (ServiceFailure::IsServerFault(ServiceFailure::StatusOf(failure)) && held &&
                HoldsTaste(*held, *before, TasteChange(*before, changed))) {
                ++failedSaves;
                std::rethrow_exception(failure);
            }
            co_return Outcome::ReadBack;
        }
        // The service may well hold the change: it stays, and SettleAsync reads the profile
        // again at the next chance. The saves behind this one go on from it.
        qCInfo(lcPreferences) << "A taste-profile update of unknown outcome could not be read back; kept for now";
        unsettledSignIn = signIn;
        if (events)
            events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
        std::rethrow_exception(failure);
    }
    if (failure) {
        ++failedSaves;
        try {
            // Only what this save changed, and only while the same sign-in lasts: a sign-out or
            // another sign-in since keeps what it has.
            QCoro::Task<bool> restored = auth->ChangeCurrentUserAsync(signIn, TasteChange(changed, *before));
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
    // After every save asked for before: those waiting in line store their change only when
    // their turn comes.
    Turn turn;
    QFuture<void> previous = turn.Previous();
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    if (unsettledSignIn.isEmpty())
        co_return false;
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    // Another sign-in since: the start of a session reads the profile anyway.
    if (unsettledSignIn.isEmpty() || !user || User::SignInOf(user->Token) != unsettledSignIn) {
        unsettledSignIn.clear();
        co_return false;
    }
    const QByteArray signIn = unsettledSignIn;
    QCoro::Task<ReadBack> readBack = readBackAsync(auth, signIn);
    const ReadBack read = co_await readBack;
    if (read == ReadBack::Unknown)
        co_return false;
    if (read == ReadBack::Ended) {
        if (unsettledSignIn == signIn)
            unsettledSignIn.clear();
        co_return false;
    }
    qCInfo(lcPreferences) << "The taste profile of an earlier update of unknown outcome was read back";
    unsettledSignIn.clear();
    if (events)
        events->PublishOnUIThread(DietaryPreferencesUpdatedMessage{});
    co_return true;
}

} // namespace Orzola::ViewModels
