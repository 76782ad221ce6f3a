#pragma once

#include "Services/Authentication/OAuth/GoogleCredential.h"
#include "Services/Authentication/OAuth/IOAuthClient.h"

#include <QCoroTask>

#include <optional>

namespace Orzola {

/// Google sign-in for the user key "user"; the client configuration file is a deployment setting.
class GoogleAuthenticationClient : public IOAuthClient
{
public:
    GoogleAuthenticationClient() = default;

    /// Uses the stored credential when there is one (renewed first when it expired), else signs
    /// in through the browser. A closed page gives a result with nothing set, an unreachable
    /// Google NoResponse, other failures are reported and give a result with nothing set.
    void Login(CompletedCallback completedCallback) override;
    /// Revokes the stored credential, best effort, and always forgets it; never opens a browser.
    /// The token argument is not needed.
    void Logout(const QString &token) override;

    static AuthenticationResult ParseAuthenticationResult(const std::optional<GoogleCredential> &tokenResponse);

private:
    static QCoro::Task<> SignInAsync(CompletedCallback callback);
    static QCoro::Task<> SignOutAsync();
};

} // namespace Orzola
