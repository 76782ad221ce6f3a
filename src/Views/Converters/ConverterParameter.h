#pragma once

#include <QVariant>

namespace Orzola::Views::Converters {

/// What the converters make of a value from QML.
class ConverterParameter
{
public:
    /// Given: neither undefined nor null (an empty text or false is given).
    static bool IsGiven(const QVariant &value);
};

} // namespace Orzola::Views::Converters
