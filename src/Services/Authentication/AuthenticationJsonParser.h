#pragma once

#include "Models/Entities/User.h"
#include "Services/Authentication/AuthenticationResult.h"

#include <QString>

namespace Orzola {

/// Reads the recipe service's sign-in, refusal and profile answers. Each operation fails with
/// `JsonException` (wrapping the reader's failure) on text that is not a JSON object, on a
/// missing required key and on a value of the wrong kind; none of them catches for its caller.
class AuthenticationJsonParser
{
public:
    AuthenticationJsonParser() = default;

    /// A successful result with "access_token" and "expires" (a whole number, or its digits as text).
    AuthenticationResult ParseAuthenticationResult(const QString &jsonResult) const;
    /// The "errorCode" of a refusal.
    QString ParseAuthError(const QString &jsonResult) const;
    /// The profile as a user without id or tokens; Diets and Allergies hold the service's
    /// names without their "diet-" and "allergy-" prefixes. A Facebook identity in the
    /// profile is kept in AppSettings::UserFacebookId.
    User ParseUser(const QString &jsonResult) const;
};

} // namespace Orzola
