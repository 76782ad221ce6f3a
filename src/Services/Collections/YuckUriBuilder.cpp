/*
 * Builds the address of one recipe within the user's "all-zofs" collection, with both identifiers
 * checked and encoded at construction.
 */
#include "Services/Collections/YuckUriBuilder.h"

#include "Services/Server/PathSegment.h"
#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

namespace Orzola {

YuckUriBuilder::YuckUriBuilder(const QString &username, const QString &recipeId)
    : YuckUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) + "collections/")
    , _username(PathSegment::Encode(username, QStringLiteral("username")))
    , _recipeId(PathSegment::Encode(recipeId, QStringLiteral("recipeId")))
{
}

QUrl YuckUriBuilder::Build() const
{
    // Gives the same path as CollectionsUriBuilder::RemoveRecipe does for the collection
    // "all-zofs".
    return UriEncoding::AbsoluteUrl(YuckUrl + _username + "/collection/all-zofs/recipes/" + _recipeId);
}

} // namespace Orzola
