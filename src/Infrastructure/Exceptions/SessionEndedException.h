#pragma once

#include "Infrastructure/Exceptions/ServerException.h"
#include "Models/Entities/User.h"

#include <QByteArray>
#include <QString>

namespace Orzola {

/// The service no longer accepts a signed-in user's token (a signed-in request answered 401).
/// It is a server failure to every caller that handles those; the failure policy ends the
/// sign-in instead of showing the server-error alert, provided the refused token is the one of
/// the user signed in now: the answer may be a late one to a user who has signed out since.
class SessionEndedException : public ServerException
{
public:
    /// Only a digest of the refused token is kept, so the failure carries no secret.
    SessionEndedException(const QString &message, const QString &refusedToken,
                          std::exception_ptr innerException = nullptr)
        : ServerException(message, innerException)
        , m_refusedToken(TokenDigest(refusedToken))
    {
    }

    /// TokenDigest of the token that the service refused.
    const QByteArray &RefusedToken() const { return m_refusedToken; }

    static QByteArray TokenDigest(const QString &token) { return User::SignInOf(token); }

private:
    QByteArray m_refusedToken;
};

} // namespace Orzola
