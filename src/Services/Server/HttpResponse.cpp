#include "Services/Server/HttpResponse.h"

#include "Services/Server/HttpRequestException.h"

namespace Orzola {

void HttpResponse::EnsureSuccessStatusCode() const
{
    if (IsSuccessStatusCode()) {
        return;
    }
    // The status code stays in the text: callers recognise a time-out (408) by it.
    throw HttpRequestException(QStringLiteral("Response status code does not indicate success: %1.").arg(StatusCode),
                               Error == QNetworkReply::NoError ? QNetworkReply::UnknownServerError : Error, StatusCode);
}

QByteArray HttpResponse::Header(const QByteArray &name) const
{
    for (const auto &[fieldName, value] : Headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

} // namespace Orzola
