#pragma once

#include "Infrastructure/Exceptions/ServerException.h"

namespace Orzola {

/// The service answered a change with a refusal (a bad request or a forbidden one): it did not
/// take the change, and trying again unchanged will not help.
class RefusedException : public ServerException
{
public:
    using ServerException::ServerException;
};

} // namespace Orzola
