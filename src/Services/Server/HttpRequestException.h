#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

namespace Orzola {

/// A request that did not succeed: a transport failure (no status code) or an answer whose
/// status is not a success. Callers classify it by IsUnreachable(), NetworkError() and StatusCode().
class HttpRequestException : public std::runtime_error
{
public:
    HttpRequestException(const QString &message, QNetworkReply::NetworkError error, int statusCode = 0)
        : std::runtime_error(message.toStdString())
        , m_error(error)
        , m_statusCode(statusCode)
    {
    }

    QNetworkReply::NetworkError NetworkError() const { return m_error; }
    /// The HTTP status of the answer; 0 when none arrived.
    int StatusCode() const { return m_statusCode; }

    /// The service could not be reached: a connection, name resolution, time-out, TLS or proxy
    /// failure before any answer. A request that received a status line reached the service,
    /// even when its answer then broke off; failures of a received answer (content, protocol,
    /// status) are not among them.
    bool IsUnreachable() const
    {
        return m_statusCode == 0 && (IsConnectionFailure(m_error) || IsProxyFailure(m_error));
    }

    // Qt numbers the failures of the connection itself from 1 to 99 and those of a proxy on the
    // way from 101 to 199; its higher codes class answers that arrived.
    static bool IsConnectionFailure(QNetworkReply::NetworkError error)
    {
        return error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError;
    }

private:
    static bool IsProxyFailure(QNetworkReply::NetworkError error)
    {
        return error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
    }

    QNetworkReply::NetworkError m_error;
    int m_statusCode;
};

} // namespace Orzola
