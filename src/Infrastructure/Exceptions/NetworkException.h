#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

/// A failure that counts as a lost connection. The services do not raise it: a request that
/// cannot reach the service fails as ServerException with the HttpRequestException inside.
class NetworkException : public OrzolaException
{
public:
    using OrzolaException::OrzolaException;
};

} // namespace Orzola
