/*
 * Checks addresses with a strict parse, so malformed text is refused, not repaired; an upper-case
 * scheme passes, since QUrl lower-cases it.
 */
#include "ViewModels/WebAddress.h"

#include <QUrl>

namespace Orzola::ViewModels {

bool IsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace Orzola::ViewModels
