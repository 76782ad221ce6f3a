#include "Services/Server/TransportFailure.h"

#include <QNetworkReply>

namespace Orzola {

bool TransportFailure::IsUnreachable(const HttpRequestException &failure)
{
    // Qt numbers the network-layer failures from 1 to 99 and the proxy failures from 101 to 199.
    const int code = static_cast<int>(failure.NetworkError());
    const bool network = code >= QNetworkReply::ConnectionRefusedError && code <= QNetworkReply::UnknownNetworkError;
    const bool proxy = code >= QNetworkReply::ProxyConnectionRefusedError && code <= QNetworkReply::UnknownProxyError;
    return failure.StatusCode() == 0 && (network || proxy);
}

} // namespace Orzola
