#include "Services/Authentication/TransportFailure.h"

namespace Orzola {

bool TransportFailure::IsUnreachable(QNetworkReply::NetworkError error)
{
    // Qt numbers the network-layer failures from 1 to 99 and the proxy failures from 101 to 199.
    const int code = static_cast<int>(error);
    return (code >= QNetworkReply::ConnectionRefusedError && code <= QNetworkReply::UnknownNetworkError)
        || (code >= QNetworkReply::ProxyConnectionRefusedError && code <= QNetworkReply::UnknownProxyError);
}

} // namespace Orzola
