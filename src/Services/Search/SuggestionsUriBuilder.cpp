/*
 * Joins the API base address, the fixed query part and the encoded term into one URL, checked
 * before it is returned.
 */
#include "Services/Search/SuggestionsUriBuilder.h"

#include "Settings/AppSettings.h"

#include <stdexcept>

namespace Orzola {

SuggestionsUriBuilder &SuggestionsUriBuilder::WithSearchTerm(const QString &searchTerm)
{
    _searchTerm = searchTerm;
    return *this;
}

QUrl SuggestionsUriBuilder::Build() const
{
    // Encoding keeps "salt & oil" inside q as "salt%20%26%20oil"; a raw "&" would start another
    // parameter.
    const QString address =
        AppSettings::ServerApiBaseUrl() + SuggestionsUrl + QString::fromLatin1(QUrl::toPercentEncoding(_searchTerm));
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw std::invalid_argument("The suggestions address is not absolute.");
    return url;
}

} // namespace Orzola
