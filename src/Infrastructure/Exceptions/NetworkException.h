#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

/// A failure that counts as a lost connection.
class NetworkException : public OrzolaException
{
public:
    using OrzolaException::OrzolaException;
};

} // namespace Orzola
