/*
 * Appends a fixed query for a single glance entry to the server base address, then escapes the
 * whole text at once.
 */
#include "Services/HomeFeed/GlanceUriBuilder.h"

#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

namespace Orzola {

QUrl GlanceUriBuilder::Build() const
{
    return UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(
        AppSettings::ServerApiBaseUrl() +
        QLatin1StringView("homefeed?offset=0&limit=1&homefeedType=glance&ads=false&fetchUserCollections=false")));
}

} // namespace Orzola
