#pragma once

#include "Models/Entities/User.h"
#include "Services/Authentication/AuthenticationResult.h"
#include "Settings/Constants.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Orzola {

class IPlatformService;

/// The HTTP exchanges of sign-in with the recipe service. Addresses that carry a password or
/// a social token are sent only over https (or to this machine's loopback); any other address
/// fails the task with std::invalid_argument before a request is made.
class OrzolaAuthenticationClient
{
public:
    static inline const QString ProviderName = QString(Constants::ORZOLA);

    explicit OrzolaAuthenticationClient(std::shared_ptr<IPlatformService> platformService);

    /// Sign-in. An empty argument fails the task with ArgumentNullException; an unreachable
    /// service gives NoResponse; any other failure is reported and gives a result with nothing set.
    QCoro::Task<AuthenticationResult> LoginAsync(QString email, QString password);
    /// Registration; the same outcomes as the sign-in.
    QCoro::Task<AuthenticationResult> RegisterAsync(QString firstName, QString lastName, QString email,
                                                    QString password);
    /// Exchanges a Facebook or Google access token for a token of the service. A refusal gives
    /// the status's name as ErrorCode ("Unauthorized"); transport failures fail the task.
    QCoro::Task<AuthenticationResult> ExternalAuthLoginAsync(QString providerName, QString externalToken);
    /// The profile of the token's user; none when the request fails or is refused. A token the
    /// service no longer accepts (401) fails the task with SessionEndedException, an answer that
    /// is not a profile with JsonException.
    QCoro::Task<std::optional<User>> GetUserAsync(QString token);
    /// Whether the last GetUserAsync was refused by the service (a client error other than 401):
    /// an answer, not a service out of reach.
    bool ProfileRefused() const { return _profileRefused; }
    /// The exchange of sign-in and registration at a built address.
    QCoro::Task<AuthenticationResult> LoginAsync(QUrl uri);

private:
    std::shared_ptr<IPlatformService> _platformService;
    bool _profileRefused = false;
};

} // namespace Orzola
