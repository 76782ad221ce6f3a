#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

/// A stored user's tokens are sealed under the keyring's key, which this process was not given
/// (the keyring locked, not answering, not running): the row is intact, and a later start may
/// open it. Its message is the reason, for the person.
class KeyNotAtHandException : public OrzolaException
{
public:
    using OrzolaException::OrzolaException;
};

} // namespace Orzola
