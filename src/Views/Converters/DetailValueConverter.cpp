/*
 * Joins a value and its unit into display text, with special wording for minutes and hours,
 * matched in any letter case.
 */
#include "Views/Converters/DetailValueConverter.h"

namespace Orzola::Views::Converters {

DetailValueConverter::DetailValueConverter(QObject *parent)
    : QObject(parent)
{
}

// The empty test must come first, since at(0) needs a character.
QString DetailValueConverter::Convert(const QString &value, const QString &unit)
{
    // The placeholder of a detail without a value has no digit.
    if (value.isEmpty() || !value.at(0).isDigit() || unit.isEmpty()) {
        return value;
    }
    if (unit.compare(QLatin1String("Minutes"), Qt::CaseInsensitive) == 0) {
        return value + QStringLiteral(" min");
    }
    if (unit.compare(QLatin1String("Hours"), Qt::CaseInsensitive) == 0) {
        // Compares the whole text, so just "1" is singular: "1½" gives "1½ hours".
        return value + (value == QLatin1String("1") ? QStringLiteral(" hour") : QStringLiteral(" hours"));
    }
    return value + QLatin1Char(' ') + unit;
}

} // namespace Orzola::Views::Converters
