/*
 * An expression node that owns a single operand and gives its value with the opposite sign.
 */
#pragma once

#include "Views/Converters/IExpression.h"

#include <memory>

namespace Orzola::Views::Converters {

/// The negation of its operand.
class Negate : public IExpression
{
public:
    explicit Negate(std::unique_ptr<IExpression> param);

    Decimal Eval(const QVariantList &values) const override;

private:
    std::unique_ptr<IExpression> _param;
};

} // namespace Orzola::Views::Converters
