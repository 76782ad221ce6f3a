#include "Services/HomeFeed/HomeFeedUriBuilder.h"

#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

namespace Orzola {

HomeFeedUriBuilder::HomeFeedUriBuilder()
    : HomeFeedUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) + "homefeed")
{
}

HomeFeedUriBuilder &HomeFeedUriBuilder::WithStart(int start)
{
    _start = start;
    return *this;
}

HomeFeedUriBuilder &HomeFeedUriBuilder::WithLimit(int limit)
{
    _limit = limit;
    return *this;
}

HomeFeedUriBuilder &HomeFeedUriBuilder::WithExcludedSources(const QStringList &excludedSources)
{
    _excludedSources = excludedSources;
    return *this;
}

QUrl HomeFeedUriBuilder::Build() const
{
    QByteArray address = HomeFeedUrl + "?start=" + QByteArray::number(_start) + "&limit=" + QByteArray::number(_limit) +
                         "&allowedContent[]=single_recipe";
    // A title is one query value: encoded, its "&" and "#" (also those of the references)
    // cannot start another key or cut the query short.
    for (const QString &title : _excludedSources.value_or(QStringList()))
        address += "&excludedSource[]=" + UriEncoding::PercentEncode(UriEncoding::HtmlEncode(title));
    address += AppSettings::RecipesWithImages() ? "&requirePictures=1" : "&requirePictures=0";
    return UriEncoding::AbsoluteUrl(address);
}

} // namespace Orzola
