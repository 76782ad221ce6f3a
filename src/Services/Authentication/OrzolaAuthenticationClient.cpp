/*
 * Performs sign-in, registration, the exchange of a social token and the reading of the profile as
 * GET requests, and turns the answers into results. Sign-in and registration differ only in the
 * address and share the overload that takes a URL, which reports unexpected failures and returns
 * an empty result. The social exchange lets its failures reach the caller. Reading the profile
 * turns transport failures into no user and notes in _profileRefused whether the service itself
 * said no.
 */
#include "Services/Authentication/OrzolaAuthenticationClient.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Infrastructure/Exceptions/SessionEndedException.h"
#include "Services/Authentication/AuthenticationJsonParser.h"
#include "Services/Authentication/ExternalAuthUriBuilder.h"
#include "Services/Authentication/GetUserUriBuilder.h"
#include "Services/Authentication/LoginUriBuilder.h"
#include "Services/Authentication/SecureAddress.h"
#include "Services/Server/HttpClientBuilder.h"
#include "Services/Server/HttpRequestException.h"
#include "Services/Server/ServiceFailure.h"
#include "Services/ServicesLogging.h"

#include <QHash>

#include <stdexcept>

namespace Orzola {

namespace {

// The names that callers compare a refused token exchange by.
QString StatusName(int status)
{
    // Built once, at the first call, and shared afterwards. The texts are compared elsewhere, so a
    // changed spelling changes behaviour.
    static const QHash<int, QString> names{
        {300, QStringLiteral("MultipleChoices")},
        {301, QStringLiteral("MovedPermanently")},
        {302, QStringLiteral("Found")},
        {303, QStringLiteral("SeeOther")},
        {304, QStringLiteral("NotModified")},
        {307, QStringLiteral("TemporaryRedirect")},
        {308, QStringLiteral("PermanentRedirect")},
        {400, QStringLiteral("BadRequest")},
        {401, QStringLiteral("Unauthorized")},
        {402, QStringLiteral("PaymentRequired")},
        {403, QStringLiteral("Forbidden")},
        {404, QStringLiteral("NotFound")},
        {405, QStringLiteral("MethodNotAllowed")},
        {406, QStringLiteral("NotAcceptable")},
        {407, QStringLiteral("ProxyAuthenticationRequired")},
        {408, QStringLiteral("RequestTimeout")},
        {409, QStringLiteral("Conflict")},
        {410, QStringLiteral("Gone")},
        {411, QStringLiteral("LengthRequired")},
        {412, QStringLiteral("PreconditionFailed")},
        {413, QStringLiteral("RequestEntityTooLarge")},
        {414, QStringLiteral("RequestUriTooLong")},
        {415, QStringLiteral("UnsupportedMediaType")},
        {416, QStringLiteral("RequestedRangeNotSatisfiable")},
        {417, QStringLiteral("ExpectationFailed")},
        {421, QStringLiteral("MisdirectedRequest")},
        {422, QStringLiteral("UnprocessableEntity")},
        {423, QStringLiteral("Locked")},
        {424, QStringLiteral("FailedDependency")},
        {426, QStringLiteral("UpgradeRequired")},
        {428, QStringLiteral("PreconditionRequired")},
        {429, QStringLiteral("TooManyRequests")},
        {431, QStringLiteral("RequestHeaderFieldsTooLarge")},
        {451, QStringLiteral("UnavailableForLegalReasons")},
        {500, QStringLiteral("InternalServerError")},
        {501, QStringLiteral("NotImplemented")},
        {502, QStringLiteral("BadGateway")},
        {503, QStringLiteral("ServiceUnavailable")},
        {504, QStringLiteral("GatewayTimeout")},
        {505, QStringLiteral("HttpVersionNotSupported")},
    };
    // A status outside the table comes back as its digits: 401 gives "Unauthorized", 418 gives
    // "418".
    return names.value(status, QString::number(status));
}

AuthenticationResult Unreachable()
{
    AuthenticationResult result;
    result.NoResponse = true;
    return result;
}

} // namespace

OrzolaAuthenticationClient::OrzolaAuthenticationClient(std::shared_ptr<IPlatformService> platformService)
    : _platformService(std::move(platformService))
{
}

QCoro::Task<AuthenticationResult> OrzolaAuthenticationClient::LoginAsync(QString email, QString password)
{
    const QUrl uri = LoginUriBuilder(email, password).Build();
    // The QUrl argument selects the other overload, so this is no recursion.
    QCoro::Task<AuthenticationResult> exchange = LoginAsync(uri);
    co_return co_await exchange;
}

QCoro::Task<AuthenticationResult> OrzolaAuthenticationClient::RegisterAsync(QString firstName, QString lastName,
                                                                            QString email, QString password)
{
    // The builder's four-argument form makes this a registration; everything after the address is
    // the same as for a sign-in.
    const QUrl uri = LoginUriBuilder(firstName, lastName, email, password).Build();
    QCoro::Task<AuthenticationResult> exchange = LoginAsync(uri);
    co_return co_await exchange;
}

QCoro::Task<AuthenticationResult> OrzolaAuthenticationClient::LoginAsync(QUrl uri)
{
    // A password or social token in the query must not cross the network in clear.
    SecureAddress::Require(uri);
    // The address check stands before this block on purpose: its exception has to fail the task,
    // whereas catch (...) below would turn it into an empty result.
    try {
        HttpClient client = HttpClientBuilder(_platformService).Build();
        QCoro::Task<HttpResponse> sent = client.GetAsync(uri);
        const HttpResponse response = co_await sent;
        const QString body = response.Text();
        const AuthenticationJsonParser parser;
        // A success answer that cannot be parsed throws inside the try as well, so it is reported
        // and ends as an empty result.
        if (response.IsSuccessStatusCode())
            co_return parser.ParseAuthenticationResult(body);
        // A 401 carries a structured error that the parser extracts. For any other refusal the
        // whole body becomes the error text.
        if (response.StatusCode == ServiceFailure::UnauthorizedStatus)
            co_return AuthenticationResult(parser.ParseAuthError(body));
        co_return AuthenticationResult(body);
    } catch (const HttpRequestException &failure) {
        // An unreachable service is an expected state: it is told to the caller through NoResponse
        // and not reported. Other request failures are reported and fall through to the empty
        // result at the end.
        if (failure.IsUnreachable())
            co_return Unreachable();
        ExceptionHandler::SendException(std::current_exception());
    } catch (...) {
        ExceptionHandler::SendException(std::current_exception());
    }
    co_return AuthenticationResult();
}

// Has no try block, so transport and parse failures fail the task, unlike in the sign-in by
// password.
QCoro::Task<AuthenticationResult> OrzolaAuthenticationClient::ExternalAuthLoginAsync(QString providerName,
                                                                                     QString externalToken)
{
    const QUrl uri = ExternalAuthUriBuilder(providerName, externalToken).Build();
    // A password or social token in the query must not cross the network in clear.
    SecureAddress::Require(uri);
    HttpClient client = HttpClientBuilder(_platformService).Build();
    QCoro::Task<HttpResponse> sent = client.GetAsync(uri);
    const HttpResponse response = co_await sent;
    if (response.IsSuccessStatusCode())
        co_return AuthenticationJsonParser().ParseAuthenticationResult(response.Text());
    // The body of a refusal is ignored; the caller gets just the status name.
    co_return AuthenticationResult(StatusName(response.StatusCode));
}

QCoro::Task<std::optional<User>> OrzolaAuthenticationClient::GetUserAsync(QString token)
{
    const QUrl uri = GetUserUriBuilder().Build();
    // Cleared before the request, so that a transport failure, which returns early, does not leave
    // the answer of an earlier call standing.
    _profileRefused = false;
    // Declared outside the try so that the status checks and the parsing run after it. It is
    // filled whenever the code below is reached, since the handler returns.
    std::optional<HttpResponse> response;
    try {
        HttpClient client = HttpClientBuilder(_platformService).WithTokenHeader(token).Build();
        QCoro::Task<HttpResponse> sent = client.GetAsync(uri);
        response = co_await sent;
    } catch (const HttpRequestException &failure) {
        qCInfo(lcAuth) << "The profile could not be read:" << failure.NetworkError();
        co_return std::nullopt;
    }
    // Must come before the general check for success, which would otherwise treat a 401 as an
    // ordinary refusal and return no user, and the session would not be ended.
    if (response->StatusCode == ServiceFailure::UnauthorizedStatus)
        throw SessionEndedException(ServerException::RetrieveMessage, token);
    if (!response->IsSuccessStatusCode()) {
        qCInfo(lcAuth) << "The profile request was answered with status" << response->StatusCode;
        // Only client errors count as a refusal: 404 sets the flag, while 503 leaves it false, as
        // that says nothing about the user.
        _profileRefused = response->StatusCode >= 400 && response->StatusCode < 500;
        co_return std::nullopt;
    }
    co_return AuthenticationJsonParser().ParseUser(response->Text());
}

} // namespace Orzola
