/*
 * Signs in to and out of Google through a GoogleOAuthClient built anew for each run. Login starts
 * SignInAsync, which obtains a credential, renews it if it has expired, and turns it into a result
 * for the callback; failures become results too. Logout starts SignOutAsync, which works on the
 * stored credential. No state is kept in the class itself, so a run does not depend on the
 * client's lifetime.
 */
#include "Services/Authentication/OAuth/GoogleAuthenticationClient.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Mvvm/Execute.h"
#include "Platform/DeploymentSettings.h"
#include "Services/Authentication/OAuth/GoogleOAuthClient.h"
#include "Services/Server/HttpRequestException.h"
#include "Services/ServicesLogging.h"

#include <stdexcept>

namespace Orzola {

namespace {

const QString credentialIsNull = QStringLiteral("Google Login - credential is null");
const QString refreshFailed = QStringLiteral("Google Login - refresh token failed");
const QString accessTokenNotAvailable = QStringLiteral("google tokenResponse AccessToken not available.");

// Sign-in and sign-out must use the same configuration and user key, so both get their client
// here.
GoogleOAuthClient Authorization()
{
    return GoogleOAuthClient(Platform::DeploymentSettings::Value(Platform::DeploymentKey::GOOGLE_CLIENT_CONFIG),
                             {QStringLiteral("https://www.googleapis.com/auth/userinfo.email")},
                             QStringLiteral("user"));
}

// Called inside a handler: reports the failure being handled.
void ReportSignInFailure()
{
    ExceptionHandler::SendException(
        std::current_exception(), {{QStringLiteral("message"), QStringLiteral("Google Authnetication Client login")}});
}

} // namespace

void GoogleAuthenticationClient::Login(CompletedCallback completedCallback)
{
    Mvvm::Execute::FireAndForget(SignInAsync(std::move(completedCallback)));
}

void GoogleAuthenticationClient::Logout(const QString &)
{
    Mvvm::Execute::FireAndForget(SignOutAsync());
}

AuthenticationResult
GoogleAuthenticationClient::ParseAuthenticationResult(const std::optional<GoogleCredential> &tokenResponse)
{
    if (!tokenResponse || tokenResponse->AccessToken.isEmpty())
        return AuthenticationResult(accessTokenNotAvailable);
    // A lifetime that Google did not tell becomes 0 rather than a failure.
    return AuthenticationResult(tokenResponse->AccessToken, tokenResponse->ExpiresInSeconds.value_or(0));
}

QCoro::Task<> GoogleAuthenticationClient::SignInAsync(CompletedCallback callback)
{
    AuthenticationResult result;
    try {
        GoogleOAuthClient google = Authorization();
        QCoro::Task<GoogleOAuthClient::Authorization> authorized = google.AuthorizeAsync();
        GoogleOAuthClient::Authorization authorization = co_await authorized;
        // A cancelled sign-in matches neither branch and leaves the result as constructed.
        if (authorization.Credential) {
            GoogleCredential &credential = *authorization.Credential;
            bool usable = true;
            // The comparison is strict: issued at 12:00:00 with 3600 seconds, a credential is
            // still used at 13:00:00 and renewed at 13:00:01. Without a known issue time or
            // lifetime it counts as not expired.
            if (credential.IsExpiredAt(QDateTime::currentDateTimeUtc())) {
                QCoro::Task<bool> refreshed = google.RefreshAsync(credential);
                usable = co_await refreshed;
            }
            result = usable ? ParseAuthenticationResult(credential) : AuthenticationResult(refreshFailed);
        } else if (!authorization.Cancelled) {
            result = AuthenticationResult(credentialIsNull);
        }
    } catch (const HttpRequestException &failure) {
        result = AuthenticationResult();
        if (failure.IsUnreachable())
            result.NoResponse = true;
        else
            ReportSignInFailure();
    } catch (...) {
        result = AuthenticationResult();
        ReportSignInFailure();
    }
    // Outside the try block, so a throwing callback is not reported as a sign-in failure or called
    // again.
    if (callback)
        callback(result);
}

QCoro::Task<> GoogleAuthenticationClient::SignOutAsync()
{
    GoogleOAuthClient google = Authorization();
    QCoro::Task<std::optional<GoogleCredential>> stored = google.LoadStoredAsync();
    const std::optional<GoogleCredential> credential = co_await stored;
    // Forgotten after loading, since revoking needs the loaded value, and before the request, so a
    // failed revocation cannot leave it stored.
    google.Forget();
    if (!credential)
        co_return;
    try {
        QCoro::Task<bool> revoked = google.RevokeAsync(*credential);
        const bool accepted = co_await revoked;
        qCInfo(lcGoogle) << "Google sign-out: the credential was" << (accepted ? "revoked" : "not revoked");
    } catch (const HttpRequestException &failure) {
        qCInfo(lcGoogle) << "Google sign-out could not reach Google:" << failure.NetworkError();
    } catch (const std::invalid_argument &) {
        // The revoke address is not secure; the refusal is logged where it is made.
    }
}

} // namespace Orzola
