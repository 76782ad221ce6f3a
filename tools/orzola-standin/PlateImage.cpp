/*
 * Draws a recipe's dish as a small SVG picture, built from string templates. ForCourse turns a
 * course identifier into a vessel, and Svg takes that vessel, picks its drawing, fills in the two
 * colours and wraps the result in a square picture with a background and a title. Nothing is kept
 * between calls except the compiled colour pattern, so the same arguments give the same bytes.
 */
#include "PlateImage.h"

#include <QRegularExpression>

namespace Orzola::StandIn {

namespace {

// Colours come from our own catalogue, but only well-formed ones go into the markup.
QString SafeColour(const QString &colour, const char *fallback)
{
    // Compiled on the first call and reused. All six digits are needed: "#fff" or "red" gives the
    // fallback, while "#A1b2C3" passes unchanged.
    static const QRegularExpression hexColour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return hexColour.match(colour).hasMatch() ? colour : QString::fromLatin1(fallback);
}

// The vessel and its food, in a 100 by 100 view box (the name is the picture's title, not drawn:
// the screens print it themselves); %1 is the food's colour,
// %2 the side's.
QString Drawing(PlateImage::Vessel vessel)
{
    // There is no default case: Plate breaks out to the drawing after the switch, which also
    // serves a value outside the enumeration. Each drawing must contain both %1 and %2, because
    // Svg fills the two in one call.
    switch (vessel) {
    case PlateImage::Vessel::Bowl:
        return QStringLiteral(
            "<circle cx=\"50\" cy=\"44\" r=\"33\" fill=\"#ffffff\" stroke=\"#d8cfc4\" stroke-width=\"1.5\"/>"
            "<circle cx=\"50\" cy=\"44\" r=\"27\" fill=\"%1\"/>"
            "<circle cx=\"42\" cy=\"38\" r=\"4\" fill=\"%2\"/><circle cx=\"57\" cy=\"47\" r=\"3\" fill=\"%2\"/>"
            "<circle cx=\"47\" cy=\"54\" r=\"2.5\" fill=\"%2\"/>"
            "<path d=\"M74 22 L90 8\" stroke=\"#b8aea2\" stroke-width=\"4\" stroke-linecap=\"round\"/>");
    case PlateImage::Vessel::Salad:
        // The colours swap roles here: the side's colour fills the three large leaves and the
        // food's colour the small pieces on top.
        return QStringLiteral(
            "<circle cx=\"50\" cy=\"44\" r=\"34\" fill=\"#ffffff\" stroke=\"#d8cfc4\" stroke-width=\"1.5\"/>"
            "<ellipse cx=\"40\" cy=\"38\" rx=\"13\" ry=\"7\" fill=\"%2\" transform=\"rotate(-30 40 38)\"/>"
            "<ellipse cx=\"60\" cy=\"40\" rx=\"13\" ry=\"7\" fill=\"%2\" transform=\"rotate(25 60 40)\"/>"
            "<ellipse cx=\"50\" cy=\"54\" rx=\"13\" ry=\"7\" fill=\"%2\" transform=\"rotate(-5 50 54)\"/>"
            "<circle cx=\"45\" cy=\"46\" r=\"5\" fill=\"%1\"/><circle cx=\"58\" cy=\"52\" r=\"4\" fill=\"%1\"/>"
            "<circle cx=\"52\" cy=\"33\" r=\"4\" fill=\"%1\"/>");
    case PlateImage::Vessel::Slice:
        return QStringLiteral(
            "<circle cx=\"50\" cy=\"44\" r=\"32\" fill=\"#ffffff\" stroke=\"#d8cfc4\" stroke-width=\"1.5\"/>"
            "<path d=\"M34 58 L50 22 L66 58 Z\" fill=\"%1\" stroke=\"%2\" stroke-width=\"3\" "
            "stroke-linejoin=\"round\"/>"
            "<circle cx=\"70\" cy=\"30\" r=\"4\" fill=\"%2\"/>");
    case PlateImage::Vessel::Glass:
        return QStringLiteral(
            "<circle cx=\"50\" cy=\"44\" r=\"24\" fill=\"#f4f1ec\" stroke=\"#d8cfc4\" stroke-width=\"2\"/>"
            "<circle cx=\"50\" cy=\"44\" r=\"19\" fill=\"%1\"/>"
            "<path d=\"M56 40 L80 14\" stroke=\"%2\" stroke-width=\"3\" stroke-linecap=\"round\"/>");
    case PlateImage::Vessel::Board:
        return QStringLiteral(
            "<rect x=\"14\" y=\"18\" width=\"72\" height=\"52\" rx=\"6\" fill=\"#c89f73\" stroke=\"#a47e57\" "
            "stroke-width=\"1.5\"/>"
            "<circle cx=\"34\" cy=\"40\" r=\"10\" fill=\"%1\"/><circle cx=\"60\" cy=\"36\" r=\"8\" fill=\"%1\"/>"
            "<circle cx=\"56\" cy=\"56\" r=\"6\" fill=\"%2\"/><circle cx=\"74\" cy=\"52\" r=\"5\" fill=\"%2\"/>");
    case PlateImage::Vessel::Plate:
        break;
    }
    return QStringLiteral(
        "<circle cx=\"50\" cy=\"44\" r=\"34\" fill=\"#ffffff\" stroke=\"#d8cfc4\" stroke-width=\"1.5\"/>"
        "<circle cx=\"50\" cy=\"44\" r=\"25\" fill=\"#f7f4f0\"/>"
        "<ellipse cx=\"46\" cy=\"42\" rx=\"15\" ry=\"11\" fill=\"%1\"/>"
        "<circle cx=\"60\" cy=\"50\" r=\"7\" fill=\"%2\"/>"
        "<circle cx=\"40\" cy=\"53\" r=\"4\" fill=\"%2\"/>");
}

} // namespace

PlateImage::Vessel PlateImage::ForCourse(const QString &course)
{
    // The comparison is exact and case-sensitive, so "course-soups" falls through to the plate.
    if (course == QLatin1StringView("course-Soups"))
        return Vessel::Bowl;
    if (course == QLatin1StringView("course-Salads"))
        return Vessel::Salad;
    if (course == QLatin1StringView("course-Desserts"))
        return Vessel::Slice;
    if (course == QLatin1StringView("course-Beverages"))
        return Vessel::Glass;
    if (course == QLatin1StringView("course-Appetizers"))
        return Vessel::Board;
    return Vessel::Plate;
}

QByteArray PlateImage::Svg(const QString &title, const QString &foodColour, const QString &sideColour, int size,
                           Vessel vessel)
{
    const QString food = SafeColour(foodColour, "#c0c0c0");
    const QString side = SafeColour(sideColour, "#e0e0e0");
    // The order of substitution matters. The size goes in first and fills both %1 markers, width
    // and height. The drawing has its own %1 and %2, so it is completed before it is inserted.
    // Drawing and title then replace %2 and %3 in a single pass, so a title that itself contains
    // "%3" is left as written. Escaping keeps a title such as "Mac & Cheese" valid markup.
    const QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 100 100\">"
                       "<title>%3</title><rect width=\"100\" height=\"100\" fill=\"#efe6da\"/>%2"
                       "</svg>")
            .arg(size)
            .arg(Drawing(vessel).arg(food, side), title.toHtmlEscaped());
    // The markup has no XML declaration, and XML without one is read as UTF-8.
    return svg.toUtf8();
}

} // namespace Orzola::StandIn
