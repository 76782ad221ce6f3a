/*
 * Builds the URLs for listing, reading, adding to and removing from collections by appending
 * encoded identifiers and fixed path parts to one root. The constructor escapes the configured
 * server address once and keeps it as that root; the methods only read it, so one builder can
 * serve many calls.
 */
#include "Services/Collections/CollectionsUriBuilder.h"

#include "Services/Server/PathSegment.h"
#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

namespace Orzola {

namespace {

QByteArray segment(const QString &identifier, const char *paramName)
{
    // paramName never reaches the URL; it only lets the exception say which argument was unfit.
    return PathSegment::Encode(identifier, QString::fromLatin1(paramName));
}

} // namespace

CollectionsUriBuilder::CollectionsUriBuilder()
    : CollectionsUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) + "collections/")
{
}

QUrl CollectionsUriBuilder::Categories(const QString &username) const
{
    return UriEncoding::AbsoluteUrl(CollectionsUrl + segment(username, "username") + "/images?limit=5");
}

QUrl CollectionsUriBuilder::Collection(const QString &username, const QString &collectionName) const
{
    return UriEncoding::AbsoluteUrl(CollectionsUrl + segment(username, "username") + "/collection/" +
                                    segment(collectionName, "collectionName") + "?expand-recipes=true");
}

QUrl CollectionsUriBuilder::AddRecipe(const QString &collectionName) const
{
    // The recipe is not part of this address either, so the URL alone does not tell which recipe
    // is added.
    return UriEncoding::AbsoluteUrl(CollectionsUrl + segment(collectionName, "collectionName") + "/recipe");
}

QUrl CollectionsUriBuilder::RemoveRecipe(const QString &username, const QString &collectionName,
                                         const QString &recipeId) const
{
    // For user "ann", collection "soups" and recipe "r1" the path ends in
    // "collections/ann/collection/soups/recipes/r1".
    return UriEncoding::AbsoluteUrl(CollectionsUrl + segment(username, "username") + "/collection/" +
                                    segment(collectionName, "collectionName") + "/recipes/" +
                                    segment(recipeId, "recipeId"));
}

} // namespace Orzola
