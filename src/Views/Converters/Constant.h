#pragma once

#include "Views/Converters/IExpression.h"

#include <QStringView>

namespace Orzola::Views::Converters {

/// A number written in the expression.
class Constant : public IExpression
{
public:
    /// Reads `text` with "." as the decimal point; std::invalid_argument when it does not read.
    explicit Constant(QStringView text);

    Decimal Eval(const QVariantList &values) const override;

private:
    Decimal _value;
};

} // namespace Orzola::Views::Converters
