#pragma once

#include "Models/Entities/User.h"
#include "Services/Authentication/AuthenticationResult.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace Orzola {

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
    virtual QCoro::Task<std::optional<User>> UpdateUserFromServerAsync() = 0;
    /// Stores a changed current user (its Diets and Allergies already local ids) as the one
    /// row of the user table, in one transaction; the cached user is replaced only once that
    /// succeeded, so a failed save leaves it as it was and reaches the caller.
    virtual QCoro::Task<> UpdateCurrentUserAsync(User user) = 0;
    /// Sends the taste profile; a failed request or refusal fails the task.
    virtual QCoro::Task<> UpdateUserOnServerAsync(std::optional<User> user) = 0;
};

} // namespace Orzola
