#pragma once

#include "Models/Decimal.h"

#include <QVariantList>

namespace Orzola::Views::Converters {

/// A node of a parsed arithmetic expression; evaluated over the values bound to it.
class IExpression
{
public:
    virtual ~IExpression() = default;

    /// Throws when a value is missing or does not convert, and on overflow or division by zero.
    virtual Decimal Eval(const QVariantList &values) const = 0;
};

} // namespace Orzola::Views::Converters
