/*
 * Picks one of two given values by the parity of the row index, keeping no state between calls.
 */
#include "Views/Helpers/AlternatingRowBackground.h"

#include "Views/Converters/ConverterParameter.h"

namespace Orzola::Views::Helpers {

using Converters::ConverterParameter;

AlternatingRowBackground::AlternatingRowBackground(QObject *parent)
    : QObject(parent)
{
}

QVariant AlternatingRowBackground::At(int index, const QVariant &row, const QVariant &alternating,
                                      const QVariant &fallback) const
{
    if (!ConverterParameter::IsGiven(row) && !ConverterParameter::IsGiven(alternating)) {
        return {};
    }
    // Rows are counted from one: index 0 gives 1, which is odd, and takes alternating; index 1
    // gives 2 and takes row.
    const QVariant &chosen = (index + 1) % 2 == 1 ? alternating : row;
    return ConverterParameter::IsGiven(chosen) ? chosen : fallback;
}

} // namespace Orzola::Views::Helpers
