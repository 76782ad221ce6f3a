#pragma once

#include <QString>

#include <stdexcept>

namespace Orzola {

/// A required argument was missing or empty; names the argument.
class ArgumentNullException : public std::invalid_argument
{
public:
    explicit ArgumentNullException(const QString &paramName)
        : std::invalid_argument("Value cannot be null or empty. Parameter: " + paramName.toStdString())
        , m_paramName(paramName)
    {
    }

    /// The value itself; throws when it is empty (a null text included).
    static const QString &ThrowIfEmpty(const QString &value, const QString &paramName)
    {
        if (value.isEmpty())
            throw ArgumentNullException(paramName);
        return value;
    }

    QString ParamName() const { return m_paramName; }

private:
    QString m_paramName;
};

} // namespace Orzola
