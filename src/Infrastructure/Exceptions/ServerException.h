#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

/// A request to the recipe service failed: transport failure, refused request or unusable answer.
class ServerException : public OrzolaException
{
public:
    using OrzolaException::OrzolaException;

    static inline const QString RetrieveMessage =
        QStringLiteral("An error occurred while trying to retrieve the content from Server.");
    static inline const QString SendMessage =
        QStringLiteral("An error occurred while trying to send the content to Server.");
};

} // namespace Orzola
