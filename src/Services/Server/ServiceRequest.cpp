/*
 * Sends requests through one client built in the constructor and passes each pending answer to
 * Answered(), which returns a success or rethrows the failure as an exception that carries its
 * cause.
 */
#include "Services/Server/ServiceRequest.h"

#include "Services/Server/HttpClientBuilder.h"

namespace Orzola {

// The header fields, time stamp included, are fixed here for every request of this object. The
// token is kept a second time so that a 401 can be tied to the sign-in that caused it.
ServiceRequest::ServiceRequest(std::shared_ptr<IPlatformService> platformService, const std::optional<User> &user)
    : m_client(HttpClientBuilder(std::move(platformService)).WithAuthenticationHeaders(user).Build())
    , m_token(user ? user->Token : QString())
{
}

QCoro::Task<HttpResponse> ServiceRequest::Answered(QCoro::Task<HttpResponse> sent, QString token, bool change,
                                                   QString failureText)
{
    // An answer taken whole needs no reading, so it takes no trip to a worker either.
    try {
        HttpResponse response = co_await sent;
        response.EnsureSuccessStatusCode();
        co_return response;
    } catch (const HttpRequestException &refused) {
        // Without a token there is no session to end, so a 401 then falls through to
        // ServerException, as does a 403 to a read.
        if (!token.isEmpty() && refused.StatusCode() == ServiceFailure::UnauthorizedStatus)
            throw SessionEndedException(failureText, token, std::current_exception());
        if (change && ServiceFailure::IsRefusal(refused.StatusCode()))
            throw RefusedException(failureText, std::current_exception());
        throw ServerException(failureText, std::current_exception());
    } catch (...) {
        throw ServerException(failureText, std::current_exception());
    }
}

QCoro::Task<HttpResponse> ServiceRequest::GetAsync(QUrl url, QString failureText)
{
    QCoro::Task<HttpResponse> answered = Answered(m_client.GetAsync(url), m_token, false, std::move(failureText));
    co_return co_await answered;
}

QCoro::Task<HttpResponse> ServiceRequest::PostAsync(QUrl url, QByteArray body, QByteArray contentType,
                                                    QString failureText)
{
    // The client takes these arguments by reference; as by-value parameters they live in this
    // coroutine's frame until the answer has arrived.
    QCoro::Task<HttpResponse> answered =
        Answered(m_client.PostAsync(url, body, contentType), m_token, true, std::move(failureText));
    co_return co_await answered;
}

QCoro::Task<HttpResponse> ServiceRequest::DeleteAsync(QUrl url, QString failureText)
{
    QCoro::Task<HttpResponse> answered = Answered(m_client.DeleteAsync(url), m_token, true, std::move(failureText));
    co_return co_await answered;
}

} // namespace Orzola
