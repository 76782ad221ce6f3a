#pragma once

#include <QByteArray>
#include <QString>

namespace Orzola::StandIn {

/// Placeholder pictures of the sample recipes: a plate seen from above, drawn as SVG in the
/// recipe's two colours, with its name underneath.
class PlateImage
{
public:
    PlateImage() = delete;

    /// A square picture of the given edge length in pixels.
    static QByteArray Svg(const QString& title, const QString& foodColour, const QString& sideColour, int size);
};

} // namespace Orzola::StandIn
