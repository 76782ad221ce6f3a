/*
 * The QString text is stored as UTF-8 in std::runtime_error, which Message() decodes back; without
 * a given cause, the inner exception pointer stays null.
 */
#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

OrzolaException::OrzolaException()
    : std::runtime_error(std::string())
{
}

OrzolaException::OrzolaException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

OrzolaException::OrzolaException(const QString &message, std::exception_ptr innerException)
    : std::runtime_error(message.toStdString())
    , m_innerException(std::move(innerException))
{
}

} // namespace Orzola
