#pragma once

#include <QString>

namespace Orzola {

/// The sign-in error codes that the sign-in clients produce and the sign-in screens compare.
class AuthenticationErrorCodes
{
public:
    AuthenticationErrorCodes() = delete;

    static inline const QString InvalidPassword = QStringLiteral("invalid-password");
    static inline const QString MissingName = QStringLiteral("missing-name");
    static inline const QString UserCancel = QStringLiteral("user-cancel");
    static inline const QString MissingOAuthPermissions = QStringLiteral("missing-oauth-permissions");
    static inline const QString OAuthUnauthorized = QStringLiteral("oauth-unauthorized");
    static inline const QString Unknown = QStringLiteral("unknown");
    /// Signed in, but the service refused to give the profile: nothing is stored.
    static inline const QString ProfileRefused = QStringLiteral("profile-refused");
};

} // namespace Orzola
