/*
 * Collects the parts of a paged collection address and joins them on Build. The names are encoded
 * in the constructor, so an unfit one fails there and not in Build, which changes nothing and can
 * be called again after another WithStart.
 */
#include "Services/Collections/MyZofsUriBuilder.h"

#include "Services/Server/PathSegment.h"
#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

namespace Orzola {

MyZofsUriBuilder::MyZofsUriBuilder(const QString &username, const QString &collectionName)
    : MyZofsUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) + "collections/")
    , _username(PathSegment::Encode(username, QStringLiteral("username")))
    , _collectionName(PathSegment::Encode(collectionName, QStringLiteral("collectionName")))
{
}

MyZofsUriBuilder &MyZofsUriBuilder::WithStart(int start)
{
    _start = start;
    return *this;
}

MyZofsUriBuilder &MyZofsUriBuilder::WithLimit(int limit)
{
    _limit = limit;
    return *this;
}

QUrl MyZofsUriBuilder::Build() const
{
    // WithStart(20).WithLimit(10) ends the address in "&offset=20&limit=10", the third page of
    // ten.
    return UriEncoding::AbsoluteUrl(MyZofsUrl + _username + "/collection/" + _collectionName +
                                    "?expand-recipes=true&offset=" + QByteArray::number(_start) +
                                    "&limit=" + QByteArray::number(_limit));
}

} // namespace Orzola
