/*
 * Scales the distance from a start position by width and factor: position 2.5 with start 2, index
 * 0, width 400 and factor 1 gives 200.
 */
#include "Views/Converters/ParallaxConverter.h"

namespace Orzola::Views::Converters {

ParallaxConverter::ParallaxConverter(QObject *parent)
    : QObject(parent)
{
}

double ParallaxConverter::Convert(const QVariant &value, double width, int index, double factor,
                                  double startIndex) const
{
    if (value.typeId() != QMetaType::Double) {
        return 0.0;
    }
    return (value.toDouble() - startIndex - index) * width * factor;
}

} // namespace Orzola::Views::Converters
