#include "Services/Server/ServiceRequest.h"

#include "Services/Server/HttpClientBuilder.h"

namespace Orzola {

namespace {

HttpResponse whole(const HttpResponse &response)
{
    return response;
}

} // namespace

ServiceRequest::ServiceRequest(std::shared_ptr<IPlatformService> platformService, const std::optional<User> &user)
    : m_client(HttpClientBuilder(std::move(platformService)).WithAuthenticationHeaders(user).Build())
    , m_signedIn(user && !user->Token.isEmpty())
{
}

QCoro::Task<HttpResponse> ServiceRequest::GetAsync(QUrl url, QString failureText)
{
    QCoro::Task<HttpResponse> checked =
        Checked(m_client.GetAsync(url), m_signedIn, false, std::move(failureText), &whole);
    co_return co_await checked;
}

QCoro::Task<HttpResponse> ServiceRequest::PostAsync(QUrl url, QByteArray body, QByteArray contentType,
                                                    QString failureText)
{
    QCoro::Task<HttpResponse> checked =
        Checked(m_client.PostAsync(url, body, contentType), m_signedIn, true, std::move(failureText), &whole);
    co_return co_await checked;
}

QCoro::Task<HttpResponse> ServiceRequest::DeleteAsync(QUrl url, QString failureText)
{
    QCoro::Task<HttpResponse> checked =
        Checked(m_client.DeleteAsync(url), m_signedIn, true, std::move(failureText), &whole);
    co_return co_await checked;
}

} // namespace Orzola
