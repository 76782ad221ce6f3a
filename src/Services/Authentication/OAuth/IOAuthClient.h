#pragma once

#include "Services/Authentication/AuthenticationResult.h"

#include <QString>

#include <functional>

namespace Orzola {

/// A social sign-in provider reached through the system browser.
class IOAuthClient
{
public:
    using CompletedCallback = std::function<void(const AuthenticationResult &)>;

    virtual ~IOAuthClient() = default;

    /// Starts a sign-in and returns at once; the outcome reaches completedCallback exactly once,
    /// on the UI thread. The sign-in runs on even when the client is destroyed first.
    virtual void Login(CompletedCallback completedCallback) = 0;
    /// Starts the sign-out of the provider and returns at once; it never opens a browser.
    virtual void Logout(const QString &token) = 0;
};

} // namespace Orzola
