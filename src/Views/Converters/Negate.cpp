/*
 * Evaluates the operand over the same values and flips the sign; an exception from the operand
 * passes through.
 */
#include "Views/Converters/Negate.h"

namespace Orzola::Views::Converters {

Negate::Negate(std::unique_ptr<IExpression> param)
    : _param(std::move(param))
{
}

Decimal Negate::Eval(const QVariantList &values) const
{
    return -_param->Eval(values);
}

} // namespace Orzola::Views::Converters
