#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

namespace Orzola {

/// A request that did not succeed: a transport failure (no status code) or an answer whose
/// status is not a success. Callers classify it by NetworkError() and StatusCode().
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

private:
    QNetworkReply::NetworkError m_error;
    int m_statusCode;
};

} // namespace Orzola
