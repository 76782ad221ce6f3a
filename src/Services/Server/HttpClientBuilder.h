#pragma once

#include "Models/Entities/User.h"
#include "Services/Server/HttpClient.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Orzola {

class IPlatformService;

/// Makes the client of one request to the recipe service, with the tracking header fields
/// that describe device, installation and session, and the authentication fields of a
/// signed-in user.
class HttpClientBuilder
{
public:
    using Clock = std::function<QDateTime()>;

    /// The clock gives the current time for the time stamp.
    explicit HttpClientBuilder(std::shared_ptr<IPlatformService> platformService,
                               Clock clock = &QDateTime::currentDateTimeUtc);

    HttpClientBuilder &WithTokenHeader(const QString &token);
    HttpClientBuilder &WithUsernameHeader(const QString &username);
    HttpClientBuilder &WithAcceptedEncodingHeader(const QString &acceptedEncoding);
    /// Takes the user's token and user name; without a user nothing changes.
    HttpClientBuilder &WithAuthenticationHeaders(const std::optional<User> &user);

    /// A new client; every value is read from the platform service now.
    HttpClient Build() const;

    /// The Unix time of the clock in whole seconds, rounded half away from zero.
    QString GetUtcEpoch() const;

private:
    QString _token;
    QString _username;
    QString _acceptedEncoding;
    std::shared_ptr<IPlatformService> _platformService;
    Clock _clock;
};

} // namespace Orzola
