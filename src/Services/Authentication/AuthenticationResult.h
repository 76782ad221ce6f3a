#pragma once

#include <QString>

#include <optional>

namespace Orzola {

/// The outcome of one sign-in step. Refusals and an unreachable service are values here,
/// not failures, so the sign-in screens can tell the user what happened.
struct AuthenticationResult
{
    AuthenticationResult() = default;
    explicit AuthenticationResult(const QString &errorCode)
        : ErrorCode(errorCode)
    {
    }
    AuthenticationResult(const QString &token, qint64 tokenExpiration)
        : IsSuccessful(true)
        , Token(token)
        , TokenExpiration(tokenExpiration)
    {
    }

    bool IsSuccessful = false;
    /// The service or provider was out of reach.
    bool NoResponse = false;
    /// A code of AuthenticationErrorCodes, a code the service sent, or a fixed text of the step.
    QString ErrorCode;
    QString Token;
    /// The token's expiry or lifetime as its issuer sent it.
    std::optional<qint64> TokenExpiration;
};

} // namespace Orzola
