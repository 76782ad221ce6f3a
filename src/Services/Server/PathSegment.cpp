/*
 * Refuses an identifier that could change the path it is put into, then percent-encodes the text
 * as it was given, not its decoded form.
 */
#include "Services/Server/PathSegment.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Services/Server/UriEncoding.h"

#include <QUrl>

#include <stdexcept>

namespace Orzola {

QByteArray PathSegment::Encode(const QString &identifier, const QString &paramName)
{
    ArgumentNullException::ThrowIfEmpty(identifier, paramName);
    // "." names the folder itself, as ".." names its parent, also where a later step decodes it.
    const QString decoded = QUrl::fromPercentEncoding(identifier.toUtf8());
    // A single dot is refused only as the whole text, so "a.b" passes, while "a..b" fails like
    // "..".
    const auto climbs = [](const QString &text) {
        return text == QLatin1StringView(".") || text.contains(QLatin1StringView(".."));
    };
    // The decoded form catches hidden dots: "%2e%2e" holds no dot itself but decodes to "..".
    if (identifier.contains(u'/') || identifier.contains(u'?') || identifier.contains(u'#') || climbs(identifier) ||
        climbs(decoded))
        throw std::invalid_argument("The identifier " + paramName.toStdString() +
                                    " may not hold \"/\", \"?\", \"#\" or \"..\", nor be \".\".");
    return UriEncoding::PercentEncode(identifier);
}

} // namespace Orzola
