#pragma once

#include <QNetworkReply>

namespace Orzola {

/// Tells the failures that mean "the service is out of reach" from the ones worth a report.
class TransportFailure
{
public:
    TransportFailure() = delete;

    /// Connection, name resolution, time-out, TLS and proxy failures: the request never got an
    /// answer. Failures of a received answer (content, protocol, status) are not among them.
    static bool IsUnreachable(QNetworkReply::NetworkError error);
};

} // namespace Orzola
