#pragma once

#include "Platform/WebAuthenticationBroker.h"
#include "Services/Authentication/OAuth/IOAuthClient.h"

#include <QCoroTask>

#include <memory>

namespace Orzola {

/// Facebook sign-in with the implicit flow of Facebook's login dialog: the access token comes
/// back in the fragment of the callback address.
class FacebookAuthenticationClient : public IOAuthClient
{
public:
    FacebookAuthenticationClient();

    /// A second sign-in on the same client sends both outcomes to the newer callback.
    void Login(CompletedCallback completedCallback) override;
    /// Signs the token out of Facebook with a plain request in the background; the outcome is ignored.
    void Logout(const QString &token) override;

    /// The token and its lifetime, read by name from the returned address; "user-cancel" when
    /// the user declined or the page was closed; the HTTP status when the dialog failed. An
    /// address without a readable token and lifetime gives "unknown" and is reported.
    static AuthenticationResult ParseAuthenticationResult(const Platform::WebAuthenticationResult &response);

private:
    static QCoro::Task<> SignInAsync(std::shared_ptr<CompletedCallback> callback);

    // Shared with the sign-in under way, which may outlive the client.
    std::shared_ptr<CompletedCallback> _callback;
};

} // namespace Orzola
