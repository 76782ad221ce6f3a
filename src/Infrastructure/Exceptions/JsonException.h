#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

/// A whole answer of the recipe service could not be read.
class JsonException : public OrzolaException
{
public:
    using OrzolaException::OrzolaException;

    static inline const QString ParseMessage =
        QStringLiteral("An error occurred while parsing the Json from Server.");
};

} // namespace Orzola
