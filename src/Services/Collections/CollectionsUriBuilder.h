#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Orzola {

/// The addresses of the collection endpoints that have no builder of their own. Each
/// identifier goes in as one path segment and throws as PathSegment::Encode when unfit.
class CollectionsUriBuilder
{
public:
    CollectionsUriBuilder();

    /// The user's collections, each with the images of its first recipes.
    QUrl Categories(const QString &username) const;
    /// All recipes of one collection.
    QUrl Collection(const QString &username, const QString &collectionName) const;
    /// Where a recipe is added to a collection; the user name is not in this path.
    QUrl AddRecipe(const QString &collectionName) const;
    QUrl RemoveRecipe(const QString &username, const QString &collectionName, const QString &recipeId) const;

private:
    QByteArray CollectionsUrl;
};

} // namespace Orzola
