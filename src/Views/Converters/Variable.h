#pragma once

#include "Views/Converters/IExpression.h"

#include <QStringView>

namespace Orzola::Views::Converters {

/// The bound value at an index, as a decimal number.
class Variable : public IExpression
{
public:
    /// Decimal digits with an optional sign, 0 up to the largest 32-bit integer;
    /// std::invalid_argument otherwise.
    explicit Variable(QStringView indexText);
    explicit Variable(int index);

    /// A null value is 0; numbers, booleans and text (in the current locale) convert.
    Decimal Eval(const QVariantList &values) const override;

private:
    int _index = 0;
};

} // namespace Orzola::Views::Converters
