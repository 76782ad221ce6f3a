#pragma once

#include "Infrastructure/Exceptions/RefusedException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Exceptions/SessionEndedException.h"
#include "Models/Entities/User.h"
#include "Services/Json/AnswerReading.h"
#include "Services/Server/HttpClient.h"
#include "Services/Server/HttpRequestException.h"
#include "Services/Server/ServiceFailure.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace Orzola {

class IPlatformService;

/// The step every service repeats: one request to the recipe service whose answer must have
/// a success status. Whatever keeps that answer from arriving (transport, time-out, status,
/// and the reading the caller hands in) becomes a ServerException with the operation's text
/// and the cause inside, a SessionEndedException where the service refused the signed-in
/// user's token, a RefusedException where it refused a change (post or delete); what comes
/// after the request is the caller's.
class ServiceRequest
{
public:
    /// The client, with the user's authentication headers where there is a user, is built now:
    /// a failure to build it reaches the caller unchanged.
    explicit ServiceRequest(std::shared_ptr<IPlatformService> platformService,
                            const std::optional<User> &user = std::nullopt);

    /// read(response) runs inside the wrapping, so its failures count as the request's; for a
    /// large answer it runs on a worker thread (see AnswerReading).
    template <typename Read>
    QCoro::Task<std::invoke_result_t<Read &, const HttpResponse &>> GetAsync(QUrl url, QString failureText, Read read)
    {
        QCoro::Task<std::invoke_result_t<Read &, const HttpResponse &>> checked =
            Checked(m_client.GetAsync(url), m_token, std::move(failureText), std::move(read));
        co_return co_await checked;
    }
    QCoro::Task<HttpResponse> GetAsync(QUrl url, QString failureText);
    QCoro::Task<HttpResponse> PostAsync(QUrl url, QByteArray body, QByteArray contentType, QString failureText);
    QCoro::Task<HttpResponse> DeleteAsync(QUrl url, QString failureText);

private:
    /// The answer, with a success status; a 401 to a request that carried token ends that
    /// sign-in (SessionEndedException), a 400 or 403 to a change is a RefusedException, any
    /// other failure is the operation's ServerException.
    static QCoro::Task<HttpResponse> Answered(QCoro::Task<HttpResponse> sent, QString token, bool change,
                                              QString failureText);

    template <typename Read>
    static QCoro::Task<std::invoke_result_t<Read &, const HttpResponse &>>
    Checked(QCoro::Task<HttpResponse> sent, QString token, QString failureText, Read read)
    {
        QCoro::Task<HttpResponse> answered = Answered(std::move(sent), std::move(token), false, failureText);
        const HttpResponse response = co_await answered;
        try {
            QCoro::Task<std::invoke_result_t<Read &, const HttpResponse &>> reading = AnswerReading::ReadAsync(
                response.Body.size(), [read = std::move(read), response]() mutable { return read(response); });
            std::invoke_result_t<Read &, const HttpResponse &> result = co_await reading;
            co_return result;
        } catch (...) {
            throw ServerException(failureText, std::current_exception());
        }
    }

    HttpClient m_client;
    /// The signed-in user's token, empty without one.
    QString m_token;
};

} // namespace Orzola
