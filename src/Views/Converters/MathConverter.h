#pragma once

#include "Views/Converters/IExpression.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Orzola::Views::Converters {

/// Arithmetic on a bound value for QML bindings: the expression's variable is the value.
/// Each distinct expression is parsed once; any failure gives `undefined`, so call sites
/// keep a fallback:
///
///     width: MathConverter.Convert(parent.width, "(x - 24) / 2", "double") ?? 0
class MathConverter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MathConverter(QObject *parent = nullptr);

    /// `parameter`'s expression evaluated for `value`, as `targetType`: "decimal", "string"
    /// (in the current locale), "int" or "int64" (truncated toward zero) or "double". An
    /// invalid variant (undefined in QML) for a missing parameter, a parse or evaluation
    /// failure, an integer out of range or another target type.
    Q_INVOKABLE QVariant Convert(const QVariant &value, const QVariant &parameter, const QString &targetType);

    /// The parsed expression, stored under its exact text; a text that fails is not stored.
    /// Throws as Parser::Parse does.
    std::shared_ptr<const IExpression> Parse(const QString &expression);

    /// std::invalid_argument "Unsupported target type ..." for another target type, and
    /// std::overflow_error for an integer out of range.
    static QVariant ToTargetType(const Decimal &result, const QString &targetType);

private:
    QHash<QString, std::shared_ptr<const IExpression>> _storedExpressions;
};

} // namespace Orzola::Views::Converters
