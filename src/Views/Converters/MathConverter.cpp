/*
 * Evaluates expression texts over one bound value and converts the result to the type a binding
 * asks for. Convert takes the parsed tree from Parse, which keeps it by its text, evaluates it and
 * hands the result to ToTargetType. The steps report failure by throwing, and Convert turns that
 * into an invalid variant.
 */
#include "Views/Converters/MathConverter.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Views/Converters/Parser.h"

#include <QLocale>

#include <stdexcept>

namespace Orzola::Views::Converters {

MathConverter::MathConverter(QObject *parent)
    : QObject(parent)
{
}

QVariant MathConverter::Convert(const QVariant &value, const QVariant &parameter, const QString &targetType)
{
    try {
        if (parameter.isNull())
            throw ArgumentNullException(QStringLiteral("parameter"));
        const std::shared_ptr<const IExpression> expression = Parse(parameter.toString());
        // The bound value is passed as a list of one. Conversion stays inside the try, as an
        // unknown target type or an integer out of range throws as well.
        return ToTargetType(expression->Eval(QVariantList{value}), targetType);
    } catch (const std::exception &) {
        // The binding falls back to its own value; a bad expression is a view's bug, not the user's.
        return {};
    }
}

std::shared_ptr<const IExpression> MathConverter::Parse(const QString &expression)
{
    // The key is the raw text, so "x+1" and "x + 1" are parsed and stored apart.
    const auto stored = _storedExpressions.constFind(expression);
    if (stored != _storedExpressions.cend())
        return *stored;
    std::shared_ptr<const IExpression> parsed = Parser().Parse(expression);
    // Reached only when parsing did not throw, so a failing text is parsed again at its next use.
    _storedExpressions.insert(expression, parsed);
    return parsed;
}

QVariant MathConverter::ToTargetType(const Decimal &result, const QString &targetType)
{
    // Names are matched exactly, in lower case: "Int" would end in the throw below.
    if (targetType == u"decimal")
        return QVariant::fromValue(result);
    if (targetType == u"string")
        return result.ToString(QLocale());
    if (targetType == u"int")
        return result.ToInt32();
    if (targetType == u"double")
        return result.ToDouble();
    if (targetType == u"int64")
        return result.ToInt64();
    throw std::invalid_argument("Unsupported target type " + targetType.toStdString());
}

} // namespace Orzola::Views::Converters
