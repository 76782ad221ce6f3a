/*
 * Reads one bound value by its index and converts it to a Decimal. The index is fixed at
 * construction, from text through ParsedIndex or directly as a number, while the values arrive
 * with each Eval call. Eval checks the index against the list and leaves the conversion by type to
 * DecimalFromValue, which reads strings by the rules of the default locale.
 */
#include "Views/Converters/Variable.h"

#include <QLocale>
#include <QString>

#include <limits>
#include <optional>
#include <stdexcept>

namespace Orzola::Views::Converters {

namespace {

std::optional<int> ParsedIndex(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar character : text) {
        if (character < u'0' || character > u'9')
            return std::nullopt;
        value = value * 10 + (character.unicode() - u'0');
        // Checking after each digit keeps value small enough that the next multiplication cannot
        // overflow 64 bits, however long the text is. 2147483647 passes and 2147483648 is refused.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    // A minus sign is accepted before zero alone: -0 is index 0, -1 is refused.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<int>(value);
}

// Text as the user's locale writes numbers: its signs, decimal point and group separators.
std::optional<Decimal> DecimalFromLocaleText(const QString &text, const QLocale &locale)
{
    QString invariant = text.trimmed();
    // Group separators must go before the decimal point is replaced. With German separators
    // 1.234,5 becomes 1234,5 and then 1234.5; in the other order the new point would be removed as
    // a separator.
    if (!locale.groupSeparator().isEmpty())
        invariant.remove(locale.groupSeparator());
    invariant.replace(locale.negativeSign(), QStringLiteral("-"));
    invariant.replace(locale.positiveSign(), QStringLiteral("+"));
    invariant.replace(locale.decimalPoint(), QStringLiteral("."));
    return Decimal::Parse(invariant);
}

Decimal DecimalFromValue(const QVariant &value)
{
    if (value.isNull())
        return Decimal();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Decimal(value.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // The result is dereferenced unchecked, so Decimal::Parse has to accept the plain digits
        // of any 64-bit integer.
        return *Decimal::Parse(QString::number(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return *Decimal::Parse(QString::number(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::FromDouble(value.toDouble());
    case QMetaType::QString:
        if (const std::optional<Decimal> parsed = DecimalFromLocaleText(value.toString(), QLocale()))
            return *parsed;
        throw std::invalid_argument("Input string was not in a correct format.");
    default:
        // Decimal is no built-in type with a constant id for a case label, so it is compared here.
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value.value<Decimal>();
        throw std::invalid_argument(QStringLiteral("A value of type %1 does not convert to a decimal number")
                                        .arg(QString::fromLatin1(value.metaType().name()))
                                        .toStdString());
    }
}

} // namespace

Variable::Variable(QStringView indexText)
{
    const std::optional<int> index = ParsedIndex(indexText);
    if (!index)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid parameter index").arg(indexText).toStdString());
    _index = *index;
}

Variable::Variable(int index)
    : _index(index)
{
}

Decimal Variable::Eval(const QVariantList &values) const
{
    // The number of values is known only now, not while parsing: index 2 needs at least three
    // values.
    if (_index >= values.size())
        throw std::out_of_range(
            QStringLiteral("MathConverter: parameter index %1 is out of range. %2 parameter(s) supplied")
                .arg(_index)
                .arg(values.size())
                .toStdString());
    return DecimalFromValue(values.at(_index));
}

} // namespace Orzola::Views::Converters
