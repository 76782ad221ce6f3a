/*
 * Obtains, renews and revokes Google tokens. A sign-in first looks for a stored credential;
 * without one it opens the browser, takes the code out of the redirect address and trades it, with
 * the PKCE verifier, for tokens. Requests to the token and revocation endpoints go through
 * PostForm, which checks the address before sending. Sign-in and refresh both read the answer with
 * ReadTokenAnswer and save the credential before they report success. The client's id and secret
 * are read from the configuration file whenever they are needed.
 */
#include "Services/Authentication/OAuth/GoogleOAuthClient.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Platform/BoundedJson.h"
#include "Platform/DeploymentSettings.h"
#include "Platform/WebAuthenticationBroker.h"
#include "Services/Authentication/SecureAddress.h"
#include "Services/Server/HttpClient.h"
#include "Services/Server/UriEncoding.h"
#include "Services/ServicesLogging.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace Orzola {

namespace {

using Json = nlohmann::ordered_json;
using NamedValues = QList<QPair<QString, QString>>;

const QByteArray formContentType = QByteArrayLiteral("application/x-www-form-urlencoded");

QString Endpoint(Platform::DeploymentKey key)
{
    return Platform::DeploymentSettings::Value(key);
}

// Joins the pairs as name=value with '&' and leaves out a pair whose value is empty. With
// client_id "abc", an empty client_secret and code "x" the result is client_id=abc&code=x, so a
// client without a secret sends no such field.
QByteArray FormEncoded(const NamedValues &values)
{
    QByteArray form;
    for (const auto &[name, value] : values) {
        if (value.isEmpty())
            continue;
        // Tests the text built so far and not the position: were the first pair skipped, a test by
        // position would leave a leading '&'.
        if (!form.isEmpty())
            form += '&';
        form += UriEncoding::FormUrlEncode(name) + '=' + UriEncoding::FormUrlEncode(value);
    }
    return form;
}

// PKCE demands the URL alphabet without '=' padding, for the verifier as well as for its hash.
QByteArray Base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The PKCE verifier: 32 random bytes, 43 characters of base64url.
QByteArray CodeVerifier()
{
    // Eight words of 4 bytes make the 32 bytes. They come from the operating system's generator,
    // because the verifier must not be guessable.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return Base64Url(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)));
}

// A missing key, a null and a value of another type all give an empty string, so callers need only
// test for emptiness.
QString TextOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Only Google's error code goes into the failure: its answer may echo secrets.
[[noreturn]] void Refused(const HttpResponse &response)
{
    const Json answer = Platform::BoundedJson::ParseOrDiscarded<Json>(response.Body.toStdString());
    // An answer that is no JSON object, such as an HTML error page, counts as having no error
    // code. A refusal with "invalid_grant" reads "(status 400, invalid_grant)".
    const QString error = answer.is_object() ? TextOf(answer, "error") : QString();
    throw ServerException(QStringLiteral("Google refused the token request (status %1, %2).")
                              .arg(response.StatusCode)
                              .arg(error.isEmpty() ? QStringLiteral("no error code") : error));
}

QCoro::Task<HttpResponse> PostForm(Platform::DeploymentKey endpoint, NamedValues values)
{
    // The form carries the code, its verifier, the client secret or a token.
    const QUrl address = UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(Endpoint(endpoint)));
    // Stands before the client is made and the form is built: an address that is refused throws
    // here and nothing is sent.
    SecureAddress::Require(address);
    HttpClient client;
    QCoro::Task<HttpResponse> sent = client.PostAsync(address, FormEncoded(values), formContentType);
    co_return co_await sent;
}

} // namespace

GoogleOAuthClient::GoogleOAuthClient(QString clientConfigPath, QStringList scopes, QString userKey)
    : m_clientConfigPath(std::move(clientConfigPath))
    , m_scopes(std::move(scopes))
    , m_store(std::move(userKey))
{
}

// Ends in one of three ways besides an exception: a credential, Cancelled, or neither of them. A
// stored credential is returned as it is, with no look at its age.
QCoro::Task<GoogleOAuthClient::Authorization> GoogleOAuthClient::AuthorizeAsync()
{
    QCoro::Task<std::optional<GoogleCredential>> stored = LoadStoredAsync();
    std::optional<GoogleCredential> credential = co_await stored;
    if (credential)
        co_return Authorization{std::move(credential), false};

    // Read before the broker is created, so that without a usable configuration no browser opens.
    const std::optional<ClientSecrets> secrets = ReadClientSecrets();
    if (!secrets)
        co_return Authorization{};

    Platform::WebAuthenticationBroker broker;
    // Kept for the token exchange below: OAuth requires the same redirect address there as in the
    // authorization request.
    const QString redirectUri = broker.RedirectUri().toString();
    // The verifier stays in this coroutine while the browser is open; only its SHA-256 hash goes
    // into the start address. Sending the verifier with the code later proves that both requests
    // come from the same client.
    const QByteArray verifier = CodeVerifier();
    // The "offline" access type asks Google for a refresh token, without which RefreshAsync can do
    // nothing.
    const NamedValues parameters{
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), secrets->ClientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("scope"), m_scopes.join(QLatin1Char(' '))},
        {QStringLiteral("code_challenge"),
         QString::fromLatin1(Base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)))},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
    };
    // The '?' is added here, so the configured address must not carry a query of its own.
    const QUrl startUri = UriEncoding::AbsoluteUrl(
        UriEncoding::EscapeAddress(Endpoint(Platform::DeploymentKey::GOOGLE_AUTH_URL)) + '?' + FormEncoded(parameters));
    QCoro::Task<Platform::WebAuthenticationResult> authenticated = broker.AuthenticateAsync(startUri);
    const Platform::WebAuthenticationResult response = co_await authenticated;
    // Closing the page and declining consent, handled further down, both set Cancelled. Any other
    // failure of the browser step leaves it false.
    if (response.ResponseStatus == Platform::WebAuthenticationStatus::UserCancel)
        co_return Authorization{std::nullopt, true};
    if (response.ResponseStatus != Platform::WebAuthenticationStatus::Success)
        co_return Authorization{};

    // Everything after the first '?' is the query. Without a '?' the query is empty, and the
    // sign-in ends at the test for a missing code.
    const qsizetype queryStart = response.ResponseData.indexOf(QLatin1Char('?'));
    const QUrlQuery answer(queryStart < 0 ? QString() : response.ResponseData.mid(queryStart + 1));
    const QString error = answer.queryItemValue(QStringLiteral("error"));
    if (error == QLatin1String("access_denied"))
        co_return Authorization{std::nullopt, true};
    // The code must be fully decoded because FormEncoded escapes it again: 4%2Fabc has to become
    // 4/abc here, or its '%' would be escaped a second time and Google would receive a different
    // code.
    const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // Google's errors other than access_denied also end here, when they come without a code.
    if (code.isEmpty()) {
        qCWarning(lcGoogle) << "Google's sign-in answer carries no authorization code";
        co_return Authorization{};
    }

    QCoro::Task<HttpResponse> exchanged =
        PostForm(Platform::DeploymentKey::GOOGLE_TOKEN_URL,
                 {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("redirect_uri"), redirectUri},
                  {QStringLiteral("client_id"), secrets->ClientId},
                  {QStringLiteral("client_secret"), secrets->ClientSecret},
                  {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}});
    const HttpResponse tokenAnswer = co_await exchanged;
    if (!tokenAnswer.IsSuccessStatusCode())
        Refused(tokenAnswer);
    GoogleCredential issued;
    ReadTokenAnswer(tokenAnswer.Body, issued);
    // Awaited before the return: a failed write throws from here, so a credential that a sign-in
    // returns has also been stored.
    QCoro::Task<> saved = m_store.SaveAsync(issued);
    co_await saved;
    co_return Authorization{issued, false};
}

QCoro::Task<std::optional<GoogleCredential>> GoogleOAuthClient::LoadStoredAsync() const
{
    QCoro::Task<std::optional<GoogleCredential>> loaded = m_store.LoadAsync();
    co_return co_await loaded;
}

QCoro::Task<bool> GoogleOAuthClient::RefreshAsync(GoogleCredential &credential)
{
    const std::optional<ClientSecrets> secrets = ReadClientSecrets();
    // Answers false without a request, since Google needs both the client's id and the refresh
    // token.
    if (!secrets || credential.RefreshToken.isEmpty())
        co_return false;
    QCoro::Task<HttpResponse> refreshed = PostForm(Platform::DeploymentKey::GOOGLE_TOKEN_URL,
                                                   {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                                    {QStringLiteral("refresh_token"), credential.RefreshToken},
                                                    {QStringLiteral("client_id"), secrets->ClientId},
                                                    {QStringLiteral("client_secret"), secrets->ClientSecret}});
    const HttpResponse response = co_await refreshed;
    if (!response.IsSuccessStatusCode()) {
        // Only the status is logged. Neither the caller's credential nor the stored one changes.
        qCInfo(lcGoogle) << "Google refused to renew the access token, status" << response.StatusCode;
        co_return false;
    }
    // Works on a copy, so an unreadable answer or a failed save throws with the caller's
    // credential untouched. The copy also brings along the old refresh token for an answer that
    // holds no new one.
    GoogleCredential renewed = credential;
    ReadTokenAnswer(response.Body, renewed);
    QCoro::Task<> saved = m_store.SaveAsync(renewed);
    co_await saved;
    // Handed to the caller only after the save, so both hold the same tokens.
    credential = renewed;
    co_return true;
}

// Works on the given credential alone and leaves the stored file as it is; removing that is the
// task of Forget.
QCoro::Task<bool> GoogleOAuthClient::RevokeAsync(GoogleCredential credential)
{
    // Revoking the refresh token ends the whole grant, its access tokens included.
    const QString token = credential.RefreshToken.isEmpty() ? credential.AccessToken : credential.RefreshToken;
    QCoro::Task<HttpResponse> revoked =
        PostForm(Platform::DeploymentKey::GOOGLE_REVOKE_URL, {{QStringLiteral("token"), token}});
    const HttpResponse response = co_await revoked;
    co_return response.IsSuccessStatusCode();
}

void GoogleOAuthClient::Forget() const
{
    m_store.Forget();
}

std::optional<GoogleOAuthClient::ClientSecrets> GoogleOAuthClient::ReadClientSecrets() const
{
    QFile file(m_clientConfigPath);
    // An empty path counts as an unreadable file, and open is then not tried.
    if (m_clientConfigPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcGoogle) << "The Google client configuration could not be read";
        return std::nullopt;
    }
    const Json config = Platform::BoundedJson::ParseOrDiscarded<Json>(file.readAll().toStdString());
    // A configuration that is no object gets end() in place of a lookup, so that the iterator is
    // valid in either case.
    const auto installed = config.is_object() ? config.find("installed") : config.end();
    // The id is required and the secret is not: {"installed":{"client_id":"abc"}} is accepted and
    // gives an empty ClientSecret, which FormEncoded then leaves out of the request.
    if (!config.is_object() || installed == config.end() || !installed->is_object() ||
        TextOf(*installed, "client_id").isEmpty()) {
        qCWarning(lcGoogle) << "The Google client configuration has no installed client with a client_id";
        return std::nullopt;
    }
    return ClientSecrets{TextOf(*installed, "client_id"), TextOf(*installed, "client_secret")};
}

void GoogleOAuthClient::ReadTokenAnswer(const QByteArray &answerText, GoogleCredential &credential)
{
    // A parser's text would quote the answer, tokens and all.
    const Json answer = Platform::BoundedJson::ParseOrDiscarded<Json>(answerText.toStdString());
    if (answer.is_discarded())
        throw JsonException(QStringLiteral("Google's token answer is not readable JSON."));
    if (!answer.is_object())
        throw JsonException(QStringLiteral("Google's token answer is not an object."));
    credential.AccessToken = TextOf(answer, "access_token");
    const QString refreshToken = TextOf(answer, "refresh_token");
    if (!refreshToken.isEmpty())
        credential.RefreshToken = refreshToken;
    const auto expiresIn = answer.find("expires_in");
    // Replaced even when the answer names no lifetime, because the old one must not be paired with
    // the new issue time.
    credential.ExpiresInSeconds = expiresIn != answer.end() && expiresIn->is_number_integer()
                                      ? std::optional<qint64>(expiresIn->get<qint64>())
                                      : std::nullopt;
    // Taken from this machine's clock when the answer is read. An answer read at 12:00 with
    // expires_in 3600 thus describes a token that lasts until about 13:00 UTC.
    credential.Issued = QDateTime::currentDateTimeUtc();
}

} // namespace Orzola
