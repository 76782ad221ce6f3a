#include "Services/Server/ServiceFailure.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/OrzolaException.h"
#include "Services/Server/HttpRequestException.h"

#include <QNetworkReply>

namespace Orzola {

namespace {

// The innermost failure that a wrapping exception carries, and whether a JsonException was on
// the way.
struct Cause
{
    std::exception_ptr Innermost;
    bool Unreadable = false;
};

Cause CauseOf(std::exception_ptr failure)
{
    Cause cause;
    while (failure) {
        cause.Innermost = failure;
        try {
            std::rethrow_exception(failure);
        } catch (const JsonException &wrapped) {
            cause.Unreadable = true;
            failure = wrapped.InnerException();
        } catch (const OrzolaException &wrapped) {
            failure = wrapped.InnerException();
        } catch (...) {
            failure = nullptr;
        }
    }
    return cause;
}

// Failures before the request left this machine: nothing can have reached the service.
bool NeverSent(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return true;
    default:
        return false;
    }
}

} // namespace

int ServiceFailure::StatusOf(std::exception_ptr failure)
{
    const Cause cause = CauseOf(failure);
    try {
        if (cause.Innermost)
            std::rethrow_exception(cause.Innermost);
    } catch (const HttpRequestException &request) {
        return request.StatusCode();
    } catch (...) {
    }
    return 0;
}

bool ServiceFailure::IsOutcomeUnknown(std::exception_ptr failure)
{
    const Cause cause = CauseOf(failure);
    try {
        if (cause.Innermost)
            std::rethrow_exception(cause.Innermost);
    } catch (const HttpRequestException &request) {
        const int status = request.StatusCode();
        // A 5xx says the service failed, not that it did nothing: the write may have gone
        // through before the failure.
        if (status != 0)
            return (status >= 200 && status <= 299) || IsServerFault(status);
        return !NeverSent(request.NetworkError());
    } catch (...) {
    }
    return cause.Unreadable;
}

} // namespace Orzola
