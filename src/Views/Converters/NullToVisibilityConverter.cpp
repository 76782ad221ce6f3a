/*
 * Tests both arguments by the same rule: the value decides whether to show, the parameter whether
 * to flip that. A parameter of false therefore flips too.
 */
#include "Views/Converters/NullToVisibilityConverter.h"

#include "Views/Converters/ConverterParameter.h"

namespace Orzola::Views::Converters {

NullToVisibilityConverter::NullToVisibilityConverter(QObject *parent)
    : QObject(parent)
{
}

bool NullToVisibilityConverter::Convert(const QVariant &value, const QVariant &parameter) const
{
    const bool present = ConverterParameter::IsGiven(value);
    return ConverterParameter::IsGiven(parameter) ? !present : present;
}

} // namespace Orzola::Views::Converters
