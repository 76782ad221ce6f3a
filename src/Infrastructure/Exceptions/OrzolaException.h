#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace Orzola {

/// Common base of the application's exception types: a message and the failure it wraps.
class OrzolaException : public std::runtime_error
{
public:
    OrzolaException();
    explicit OrzolaException(const QString &message);
    OrzolaException(const QString &message, std::exception_ptr innerException);

    QString Message() const { return QString::fromUtf8(what()); }
    std::exception_ptr InnerException() const { return m_innerException; }

private:
    std::exception_ptr m_innerException;
};

} // namespace Orzola
