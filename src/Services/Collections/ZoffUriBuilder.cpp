#include "Services/Collections/ZoffUriBuilder.h"

#include "Services/Authentication/UriEncoding.h"
#include "Services/Collections/PathSegment.h"
#include "Settings/AppSettings.h"

namespace Orzola {

ZoffUriBuilder::ZoffUriBuilder(const QString &username)
    : ZoffUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) + "collections/")
    , _username(PathSegment::Encode(username, QStringLiteral("username")))
{
}

QUrl ZoffUriBuilder::Build() const
{
    return UriEncoding::AbsoluteUrl(ZoffUrl + _username + "/zof");
}

} // namespace Orzola
