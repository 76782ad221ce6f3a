#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Orzola {

/// The tokens that Google issued for the signed-in user. Holds secrets: never log it.
struct GoogleCredential
{
    QString AccessToken;
    /// Lets the access token be renewed without the user; may be absent.
    QString RefreshToken;
    /// The access token's lifetime in seconds, when Google told it.
    std::optional<qint64> ExpiresInSeconds;
    /// When the access token was issued (UTC); invalid when unknown.
    QDateTime Issued;

    bool IsExpiredAt(const QDateTime &now) const
    {
        return Issued.isValid() && ExpiresInSeconds && Issued.addSecs(*ExpiresInSeconds) < now;
    }
};

} // namespace Orzola
