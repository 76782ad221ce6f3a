/*
 * Appends the fixed path to the service's base address, trimmed first so no stray space splits
 * them.
 */
#include "Services/Authentication/GetUserUriBuilder.h"

#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

namespace Orzola {

QUrl GetUserUriBuilder::Build() const
{
    return UriEncoding::AbsoluteUrl(
        UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl().trimmed() + QLatin1StringView("user")));
}

} // namespace Orzola
