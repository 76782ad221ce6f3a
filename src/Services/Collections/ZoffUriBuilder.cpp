/*
 * Joins the escaped server base address, "collections/", the encoded user name and "/zof"; the
 * name is encoded in the constructor, so an unfit one fails before Build.
 */
#include "Services/Collections/ZoffUriBuilder.h"

#include "Services/Server/PathSegment.h"
#include "Services/Server/UriEncoding.h"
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
