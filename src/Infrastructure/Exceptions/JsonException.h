#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

#include <exception>

namespace Orzola {

/// A whole answer of the recipe service could not be read.
class JsonException : public OrzolaException
{
public:
    using OrzolaException::OrzolaException;

    static inline const QString ParseMessage = QStringLiteral("An error occurred while parsing the Json from Server.");

    /// Runs read; any other failure of it becomes a JsonException with the fixed text, so the
    /// reported text never quotes the answer; the cause stays inside for the local log.
    template <typename Read>
    static auto Guard(Read read) -> decltype(read())
    {
        try {
            return read();
        } catch (const JsonException &) {
            throw;
        } catch (const std::exception &) {
            throw JsonException(ParseMessage, std::current_exception());
        }
    }
};

} // namespace Orzola
