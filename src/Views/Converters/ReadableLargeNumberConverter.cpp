/*
 * Shortens a count in steps: plain below 1000, one decimal of thousands below 10000, then whole
 * thousands and whole millions, both cut off and not rounded, so 12999 gives 12k. Negative values
 * take the first branch and stay unshortened.
 */
#include "Views/Converters/ReadableLargeNumberConverter.h"

#include <QLocale>

namespace Orzola::Views::Converters {

ReadableLargeNumberConverter::ReadableLargeNumberConverter(QObject *parent)
    : QObject(parent)
{
}

QString ReadableLargeNumberConverter::Convert(int value) const
{
    const QLocale locale;
    if (value < 1000) {
        return QString::number(value);
    }
    if (value < 10000) {
        // Thousands to one decimal, rounded half away from zero; no ".0".
        const int tenths = (value + 50) / 100;
        // 1250 gives 13 tenths and 1.3k; 9950 gives 100 tenths and 10k.
        QString text = QString::number(tenths / 10);
        if (tenths % 10 != 0) {
            text += locale.decimalPoint() + QString::number(tenths % 10);
        }
        return text + QLatin1Char('k');
    }
    if (value < 1000000) {
        return locale.toString(value / 1000) + QLatin1Char('k');
    }
    return locale.toString(value / 1000000) + QLatin1Char('m');
}

} // namespace Orzola::Views::Converters
