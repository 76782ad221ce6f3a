#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>

#include <utility>

namespace Orzola {

/// One answer of the service: its status, its header fields as received and its body,
/// already inflated where it came gzip-encoded.
struct HttpResponse
{
    int StatusCode = 0;
    /// How the network layer classed a status that is not a success.
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
    QList<std::pair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    bool IsSuccessStatusCode() const { return StatusCode >= 200 && StatusCode <= 299; }
    /// Throws HttpRequestException, whose message names the status, unless it is a success.
    void EnsureSuccessStatusCode() const;
    /// The first value of a header, its name compared without regard to case.
    QByteArray Header(const QByteArray &name) const;
    QString Text() const { return QString::fromUtf8(Body); }
};

} // namespace Orzola
