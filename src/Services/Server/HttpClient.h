#pragma once

#include "Services/Server/HttpResponse.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <utility>

class QNetworkReply;
class QNetworkRequest;

namespace Orzola {

/// The client of one request: sends its default header fields, in their order and letter case,
/// over HTTP/1.1 on the process's network access manager. Redirects are followed only within
/// the same scheme, host and port, so header fields never reach another origin; gzip answers
/// are inflated. A transport failure throws HttpRequestException, and so does a request that
/// has not ended within the request time-out (TimeoutError, redirects included) and an answer
/// whose body exceeds its maximum (ProtocolFailure).
class HttpClient
{
public:
    using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

    HttpClient() = default;
    explicit HttpClient(HeaderList defaultHeaders);

    /// The largest answer body of a service's JSON answer, and of an image.
    static constexpr qint64 MaxJsonBodyBytes = 16 * 1024 * 1024;
    static constexpr qint64 MaxImageBodyBytes = 10 * 1024 * 1024;

    /// A body (inflated, where gzip-encoded) beyond maxBodyBytes fails the request.
    QCoro::Task<HttpResponse> GetAsync(const QUrl &url, qint64 maxBodyBytes = MaxJsonBodyBytes);
    /// The body as UTF-8 text; throws HttpRequestException unless the status is a success.
    QCoro::Task<QString> GetStringAsync(const QUrl &url);
    QCoro::Task<HttpResponse> PostAsync(const QUrl &url, const QByteArray &body, const QByteArray &contentType);
    QCoro::Task<HttpResponse> DeleteAsync(const QUrl &url);

    /// The deployment setting REQUEST_TIMEOUT_MS; 30 s where it is not a positive number.
    static std::chrono::milliseconds RequestTimeout();

private:
    QCoro::Task<HttpResponse> SendAsync(QByteArray method, QUrl url, QByteArray body, QByteArray contentType,
                                        qint64 maxBodyBytes);
    QNetworkRequest MakeRequest(const QUrl &url, const QByteArray &contentType) const;

    HeaderList m_defaultHeaders;
};

} // namespace Orzola
