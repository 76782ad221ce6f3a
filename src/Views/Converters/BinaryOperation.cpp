/*
 * Picks the arithmetic once, at construction, and keeps it as a function pointer, so Eval just
 * evaluates both operands and calls it. The node owns its operands.
 */
#include "Views/Converters/BinaryOperation.h"

#include <QString>

#include <stdexcept>

namespace Orzola::Views::Converters {

BinaryOperation::BinaryOperation(QChar operation, std::unique_ptr<IExpression> left, std::unique_ptr<IExpression> right)
    : _left(std::move(left))
    , _right(std::move(right))
{
    switch (operation.unicode()) {
    case u'+':
        // Captures nothing, which is what lets the lambda convert to the plain function pointer
        // type.
        _operation = [](const Decimal &a, const Decimal &b) { return a + b; };
        break;
    case u'-':
        _operation = [](const Decimal &a, const Decimal &b) { return a - b; };
        break;
    case u'*':
        _operation = [](const Decimal &a, const Decimal &b) { return a * b; };
        break;
    case u'/':
        _operation = [](const Decimal &a, const Decimal &b) { return a / b; };
        break;
    default:
        throw std::invalid_argument((QStringLiteral("Invalid operation ") + operation).toStdString());
    }
}

Decimal BinaryOperation::Eval(const QVariantList &values) const
{
    // Held in a local to fix the order: C++ does not fix the order of function arguments, and if
    // both operands would throw, the left one's exception must come out.
    const Decimal left = _left->Eval(values);
    return _operation(left, _right->Eval(values));
}

} // namespace Orzola::Views::Converters
