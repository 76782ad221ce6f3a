#pragma once

#include "Services/Server/HttpRequestException.h"

namespace Orzola {

/// Tells the failures that mean "the service is out of reach" from the ones worth a report.
class TransportFailure
{
public:
    TransportFailure() = delete;

    /// Connection, name resolution, time-out, TLS and proxy failures before any answer. A
    /// request that received a status line reached the service, even when its answer then
    /// broke off; failures of a received answer (content, protocol, status) are not among them.
    static bool IsUnreachable(const HttpRequestException &failure);
};

} // namespace Orzola
