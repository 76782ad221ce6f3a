/*
 * Passes the flag through or flips it; both directions use the same rule, so converting back with
 * the same parameter returns the first flag. A parameter of false counts as given and inverts too.
 */
#include "Views/Converters/BoolToVisibilityConverter.h"

#include "Views/Converters/ConverterParameter.h"

namespace Orzola::Views::Converters {

BoolToVisibilityConverter::BoolToVisibilityConverter(QObject *parent)
    : QObject(parent)
{
}

bool BoolToVisibilityConverter::Convert(bool value, const QVariant &parameter) const
{
    return ConverterParameter::IsGiven(parameter) ? !value : value;
}

bool BoolToVisibilityConverter::ConvertBack(bool visible, const QVariant &parameter) const
{
    return ConverterParameter::IsGiven(parameter) ? !visible : visible;
}

} // namespace Orzola::Views::Converters
