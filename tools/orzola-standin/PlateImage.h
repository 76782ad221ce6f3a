#pragma once

#include <QByteArray>
#include <QString>

namespace Orzola::StandIn {

/// Placeholder pictures of the sample recipes: the dish seen from above, drawn as SVG in the
/// recipe's two colours, with its name underneath.
class PlateImage
{
public:
    /// What the food is served in, from the recipe's course.
    enum class Vessel { Plate, Bowl, Salad, Slice, Glass, Board };

    PlateImage() = delete;

    /// The vessel of a course identifier ("course-Soups"); a plate for any other.
    static Vessel ForCourse(const QString &course);
    /// A square picture of the given edge length in pixels.
    static QByteArray Svg(const QString &title, const QString &foodColour, const QString &sideColour, int size,
                          Vessel vessel = Vessel::Plate);
};

} // namespace Orzola::StandIn
