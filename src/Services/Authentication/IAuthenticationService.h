#pragma once

#include "Models/Entities/User.h"
#include "Services/Authentication/AuthenticationResult.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace Orzola {

/// The members of the signed-in user that one change sets; a member left empty keeps its value.
struct UserChange
{
    std::optional<QString> DislikedIngredients;
    std::optional<QString> Diets;
    std::optional<QString> Allergies;
    std::optional<bool> IsDietaryPreferencesChanged;

    void ApplyTo(User &user) const
    {
        if (DislikedIngredients)
            user.DislikedIngredients = *DislikedIngredients;
        if (Diets)
            user.Diets = *Diets;
        if (Allergies)
            user.Allergies = *Allergies;
        if (IsDietaryPreferencesChanged)
            user.IsDietaryPreferencesChanged = *IsDietaryPreferencesChanged;
    }
};

/// What reading the profile of one sign-in again came to.
enum class ProfileRead {
    /// The service's profile is the stored user now.
    Stored,
    /// The profile could not be read or kept; the stored user is as it was.
    NotRead,
    /// That sign-in is over: the service no longer accepts it (it is signed out now), or it
    /// ended or was replaced meanwhile.
    Ended,
};

/// Who is signed in, and the ways of signing in and out.
class IAuthenticationService
{
public:
    using CompleteCallback = std::function<void(const AuthenticationResult &)>;

    virtual ~IAuthenticationService() = default;

    /// The signed-in user, or none; the user table is read once per instance.
    virtual QCoro::Task<std::optional<User>> GetCurrentUserAsync() = 0;
    virtual QCoro::Task<bool> CheckLoggedInLocallyAsync() = 0;
    /// Refused arguments fail the task; a profile that cannot be read or stored after the
    /// service accepted the sign-in gives NoResponse, and nothing is stored.
    virtual QCoro::Task<AuthenticationResult> LoginAsync(QString email, QString password) = 0;
    /// Starts a sign-in with "Facebook" or "Google"; the outcome reaches completeCallback
    /// exactly once, later, on the UI thread (a failure for any other provider name).
    virtual void LoginOAuth(const QString &providerName, CompleteCallback completeCallback) = 0;
    virtual QCoro::Task<> LogoutAsync() = 0;
    /// Ends a sign-in that the user did not end (its token cannot be opened any more, or the
    /// service refused it): the sign-out of LogoutAsync, and a notice that the next screen on
    /// display shows once.
    virtual QCoro::Task<> EndSessionAsync() = 0;
    virtual QCoro::Task<AuthenticationResult> RegisterAsync(QString firstName, QString lastName, QString email,
                                                            QString password) = 0;
    /// Reads the signed-in user's profile again and stores it; the user current afterwards.
    virtual QCoro::Task<std::optional<User>> UpdateUserFromServerAsync() = 0;
    /// The same for the sign-in named by signIn (User::SignInOf its token), saying how the read
    /// ended: a caller that must know whether the profile was read cannot tell from the user.
    /// A profile asked for before a change of the user that came after is not stored (NotRead).
    virtual QCoro::Task<ProfileRead> ReadUserFromServerAsync(QByteArray signIn) = 0;
    /// The one way to change the signed-in user: sets the members that change names (Diets and
    /// Allergies as local ids) in the user table, then in memory, provided the sign-in named by
    /// signIn is still the current one; true when they were set. Once that sign-in has ended
    /// or another has taken its place, also while the row is written, nothing changes. Changes
    /// are made one after the other, each on the user as the one before left it; a failed
    /// write leaves the user as it was and reaches the caller.
    virtual QCoro::Task<bool> ChangeCurrentUserAsync(QByteArray signIn, UserChange change) = 0;
    /// Counts the changes of the signed-in user asked for through ChangeCurrentUserAsync. A
    /// reader that stores or shows what it read of the user compares it with the count taken
    /// when it asked, and drops an answer that a later change may have outdated.
    virtual quint64 UserChanges() = 0;
    /// Sends the taste profile; a failed request or refusal fails the task.
    virtual QCoro::Task<> UpdateUserOnServerAsync(std::optional<User> user) = 0;
};

} // namespace Orzola
