#include "PlateImage.h"

#include <QRegularExpression>

namespace Orzola::StandIn {

namespace {

// Colours come from our own catalogue, but only well-formed ones go into the markup.
QString SafeColour(const QString& colour, const char* fallback)
{
    static const QRegularExpression hexColour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return hexColour.match(colour).hasMatch() ? colour : QString::fromLatin1(fallback);
}

} // namespace

QByteArray PlateImage::Svg(const QString& title, const QString& foodColour, const QString& sideColour, int size)
{
    const QString food = SafeColour(foodColour, "#c0c0c0");
    const QString side = SafeColour(sideColour, "#e0e0e0");
    const QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 100 100\">"
        "<rect width=\"100\" height=\"100\" fill=\"#efe6da\"/>"
        "<circle cx=\"50\" cy=\"44\" r=\"34\" fill=\"#ffffff\" stroke=\"#d8cfc4\" stroke-width=\"1.5\"/>"
        "<circle cx=\"50\" cy=\"44\" r=\"25\" fill=\"#f7f4f0\"/>"
        "<ellipse cx=\"46\" cy=\"42\" rx=\"15\" ry=\"11\" fill=\"%2\"/>"
        "<circle cx=\"60\" cy=\"50\" r=\"7\" fill=\"%3\"/>"
        "<circle cx=\"40\" cy=\"53\" r=\"4\" fill=\"%3\"/>"
        "<text x=\"50\" y=\"92\" font-family=\"sans-serif\" font-size=\"8\" text-anchor=\"middle\""
        " fill=\"#4a4036\">%4</text>"
        "</svg>")
                              .arg(size)
                              .arg(food, side, title.toHtmlEscaped());
    return svg.toUtf8();
}

} // namespace Orzola::StandIn
