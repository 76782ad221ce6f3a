#pragma once

#include "Services/Authentication/OAuth/GoogleCredential.h"
#include "Services/Authentication/OAuth/GoogleCredentialStore.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace Orzola {

/// Google's OAuth 2.0 for an installed application: the authorization code flow with PKCE in
/// the system browser, token refresh and revocation. The credential is kept per user key.
/// Endpoints are deployment settings; transport failures throw HttpRequestException.
class GoogleOAuthClient
{
public:
    struct Authorization
    {
        /// None when no credential could be had: no usable client configuration, or Google
        /// answered with an error.
        std::optional<GoogleCredential> Credential;
        /// The user declined or closed the page.
        bool Cancelled = false;
    };

    /// clientConfigPath: a JSON file with the "installed" client's "client_id" (and "client_secret").
    GoogleOAuthClient(QString clientConfigPath, QStringList scopes, QString userKey);

    /// The stored credential, otherwise a sign-in in the browser whose credential is stored.
    /// A refused code exchange throws ServerException.
    QCoro::Task<Authorization> AuthorizeAsync();
    /// The stored credential only; never opens a browser.
    QCoro::Task<std::optional<GoogleCredential>> LoadStoredAsync() const;
    /// Renews the access token of credential (which must outlive the task) and stores it;
    /// false when Google refuses or there is no refresh token.
    QCoro::Task<bool> RefreshAsync(GoogleCredential &credential);
    /// false when Google refuses.
    QCoro::Task<bool> RevokeAsync(GoogleCredential credential);
    void Forget() const;

    /// Reads a token answer into credential; a refresh answer may leave the refresh token out.
    /// An answer that is not a JSON object throws `JsonException` with a text of our own.
    static void ReadTokenAnswer(const QByteArray &answer, GoogleCredential &credential);

private:
    struct ClientSecrets
    {
        QString ClientId;
        QString ClientSecret;
    };

    std::optional<ClientSecrets> ReadClientSecrets() const;

    QString m_clientConfigPath;
    QStringList m_scopes;
    GoogleCredentialStore m_store;
};

} // namespace Orzola
