#pragma once

#include "Views/Converters/IExpression.h"

#include <QChar>

#include <memory>

namespace Orzola::Views::Converters {

/// One of + - * / over two operands, the left one evaluated first.
class BinaryOperation : public IExpression
{
public:
    /// std::invalid_argument for an operator other than + - * /.
    BinaryOperation(QChar operation, std::unique_ptr<IExpression> left, std::unique_ptr<IExpression> right);

    Decimal Eval(const QVariantList &values) const override;

private:
    using Operation = Decimal (*)(const Decimal &, const Decimal &);

    Operation _operation = nullptr;
    std::unique_ptr<IExpression> _left;
    std::unique_ptr<IExpression> _right;
};

} // namespace Orzola::Views::Converters
