/*
 * Runs the Facebook sign-in and sign-out as detached coroutines. Login stores the callback in a
 * shared holder and starts SignInAsync, which opens the dialog address through the web broker,
 * hands the answer to ParseAuthenticationResult and passes the result to the callback. Failures
 * along the way become results, so the caller hears of them through the same callback. Logout
 * needs only the token and shares no state with a sign-in.
 */
#include "Services/Authentication/OAuth/FacebookAuthenticationClient.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Mvvm/Execute.h"
#include "Platform/DeploymentSettings.h"
#include "Services/Authentication/AuthenticationErrorCodes.h"
#include "Services/Authentication/SecureAddress.h"
#include "Services/Server/HttpClient.h"
#include "Services/Server/HttpRequestException.h"
#include "Services/Server/UriEncoding.h"
#include "Services/ServicesLogging.h"
#include "Settings/Constants.h"

#include <QList>
#include <QPair>
#include <QUrlQuery>

#include <stdexcept>

namespace Orzola {

namespace {

using NamedValues = QList<QPair<QString, QString>>;

const QString accessDenied = QStringLiteral("access_denied");

// Each name and value is encoded on its own, so an & or = inside a value cannot split the query.
// The address must bring no query itself, as a ? is always added: "a" with x=1 and y=2 gives
// "a?x=1&y=2".
QUrl WithQuery(const QString &address, const NamedValues &values)
{
    QByteArray query;
    for (const auto &[name, value] : values) {
        if (!query.isEmpty())
            query += '&';
        query += UriEncoding::PercentEncode(name) + '=' + UriEncoding::PercentEncode(value);
    }
    return UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(address) + '?' + query);
}

QString WebAddress(const QString &path)
{
    return Platform::DeploymentSettings::Value(Platform::DeploymentKey::FACEBOOK_WEB_URL) + path;
}

// The token is taken by value: the coroutine can run on after Logout has returned, when a
// reference could dangle.
QCoro::Task<> SignOutAsync(QString token)
{
    const QUrl logoutAddress =
        WithQuery(WebAddress(QStringLiteral("logout.php")),
                  {{QStringLiteral("next"), WebAddress(QStringLiteral("connect/login_success.html"))},
                   {QStringLiteral("access_token"), token}});
    // The address carries the token in its query, so it is checked before any request is made.
    if (!SecureAddress::IsSecure(logoutAddress)) {
        qCWarning(lcFacebook) << "Facebook sign-out not sent: its address must use https";
        co_return;
    }
    try {
        HttpClient client;
        QCoro::Task<HttpResponse> sent = client.GetAsync(logoutAddress);
        const HttpResponse response = co_await sent;
        qCInfo(lcFacebook) << "Facebook sign-out answered with status" << response.StatusCode;
    } catch (const HttpRequestException &failure) {
        qCInfo(lcFacebook) << "Facebook sign-out was not sent:" << failure.NetworkError();
    }
}

AuthenticationResult Unreadable()
{
    qCWarning(lcFacebook) << "The Facebook sign-in answer carries no readable access token";
    ExceptionHandler::SendException(
        std::make_exception_ptr(std::runtime_error("The Facebook sign-in answer carries no readable access token.")));
    return AuthenticationResult(AuthenticationErrorCodes::Unknown);
}

} // namespace

FacebookAuthenticationClient::FacebookAuthenticationClient()
    : _callback(std::make_shared<CompletedCallback>())
{
}

void FacebookAuthenticationClient::Login(CompletedCallback completedCallback)
{
    *_callback = std::move(completedCallback);
    Mvvm::Execute::FireAndForget(SignInAsync(_callback));
}

void FacebookAuthenticationClient::Logout(const QString &token)
{
    Mvvm::Execute::FireAndForget(SignOutAsync(token));
}

QCoro::Task<> FacebookAuthenticationClient::SignInAsync(std::shared_ptr<CompletedCallback> callback)
{
    AuthenticationResult result;
    try {
        Platform::WebAuthenticationBroker broker;
        const QUrl loginAddress =
            WithQuery(Platform::DeploymentSettings::Value(Platform::DeploymentKey::FACEBOOK_DIALOG_URL),
                      {{QStringLiteral("client_id"), Constants::FACEBOOK_APP_ID()},
                       {QStringLiteral("display"), QStringLiteral("popup")},
                       {QStringLiteral("redirect_uri"), broker.RedirectUri().toString()},
                       {QStringLiteral("scope"), QStringLiteral("email")},
                       {QStringLiteral("response_type"), QStringLiteral("token")}});
        QCoro::Task<Platform::WebAuthenticationResult> authenticated = broker.AuthenticateAsync(loginAddress);
        const Platform::WebAuthenticationResult response = co_await authenticated;
        result = ParseAuthenticationResult(response);
    } catch (...) {
        // A misconfigured dialog address must still end the sign-in.
        ExceptionHandler::SendException(std::current_exception());
        result = AuthenticationResult(AuthenticationErrorCodes::Unknown);
    }
    // Called outside the try block, so an exception thrown by the callback is not taken for a
    // failed sign-in and does not call it twice.
    if (*callback)
        (*callback)(result);
}

AuthenticationResult
FacebookAuthenticationClient::ParseAuthenticationResult(const Platform::WebAuthenticationResult &response)
{
    // Success goes on to the parsing below; an HTTP failure keeps its number as the error text, so
    // 404 gives "404".
    switch (response.ResponseStatus) {
    case Platform::WebAuthenticationStatus::Success:
        break;
    case Platform::WebAuthenticationStatus::UserCancel:
        return AuthenticationResult(AuthenticationErrorCodes::UserCancel);
    case Platform::WebAuthenticationStatus::ErrorHttp:
        return AuthenticationResult(QString::number(response.ResponseErrorDetail));
    }

    // The answer is "<callback>[?query][#fragment]": a refusal comes in either part, the token in the fragment.
    const QString &data = response.ResponseData;
    // The fragment is cut off first, so a ? inside it is not taken for the start of the query. For
    // "cb?a=1#access_token=T&expires_in=60" the two positions are 6 and 2, the query is "a=1" and
    // the result holds T and 60.
    const qsizetype fragmentStart = data.indexOf(QLatin1Char('#'));
    const QString address = fragmentStart < 0 ? data : data.left(fragmentStart);
    const qsizetype queryStart = address.indexOf(QLatin1Char('?'));
    const QUrlQuery query(queryStart < 0 ? QString() : address.mid(queryStart + 1));
    const QUrlQuery fragment(fragmentStart < 0 ? QString() : data.mid(fragmentStart + 1));
    const QString error = QStringLiteral("error");
    if (query.queryItemValue(error) == accessDenied || fragment.queryItemValue(error) == accessDenied)
        return AuthenticationResult(AuthenticationErrorCodes::UserCancel);

    // Fully decoded, because the token is encoded again when it is put into a later address; an
    // escape left in place would be encoded twice.
    const QString token = fragment.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    // Tells a missing or non-numeric lifetime, which also converts to 0, from a real 0, which is
    // accepted.
    bool isNumber = false;
    const qint64 expiresIn = fragment.queryItemValue(QStringLiteral("expires_in")).trimmed().toLongLong(&isNumber);
    if (token.isEmpty() || !isNumber)
        return Unreadable();
    return AuthenticationResult(token, expiresIn);
}

} // namespace Orzola
