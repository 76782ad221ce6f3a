/*
 * Parses the text at construction, so a bad number fails while the expression is built; Eval then
 * returns the stored value and ignores the bound ones.
 */
#include "Views/Converters/Constant.h"

#include <stdexcept>

namespace Orzola::Views::Converters {

Constant::Constant(QStringView text)
{
    const std::optional<Decimal> value = Decimal::Parse(text);
    if (!value)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid number").arg(text).toStdString());
    _value = *value;
}

Decimal Constant::Eval(const QVariantList &) const
{
    return _value;
}

} // namespace Orzola::Views::Converters
