/*
 * Checks an identifier and percent-encodes it, so that it stays a single segment of a URL path.
 */
#include "Services/Collections/PathSegment.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Services/Authentication/UriEncoding.h"

#include <stdexcept>

namespace Orzola {

QByteArray PathSegment::Encode(const QString &identifier, const QString &paramName)
{
    ArgumentNullException::ThrowIfEmpty(identifier, paramName);
    // Looks for ".." anywhere, so "a..b" is refused too, while "a.b" passes. The check runs on the
    // raw text, before encoding.
    if (identifier.contains(u'/') || identifier.contains(u'?') || identifier.contains(u'#')
        || identifier.contains(QLatin1StringView("..")))
        throw std::invalid_argument("The identifier " + paramName.toStdString()
                                    + " may not hold \"/\", \"?\", \"#\" or \"..\".");
    return UriEncoding::PercentEncode(identifier);
}

} // namespace Orzola
