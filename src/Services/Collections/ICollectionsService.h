#pragma once

#include "Models/Entities/Collection.h"
#include "Models/Entities/Recipe.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include <memory>

namespace Orzola {

/// The signed-in user's collections of saved recipes. The `collectionName` of every operation
/// is a collection's URL name ("all-zofs" for all saved recipes).
class ICollectionsService
{
public:
    /// The cached list itself: every holder sees the edits of later saves, adds and removes.
    using CollectionList = std::shared_ptr<QList<Collection>>;

    virtual ~ICollectionsService() = default;

    virtual QCoro::Task<> AddRecipeToCollection(QString collectionName, QString recipeId, QString imagePath) = 0;
    /// Forgets the cached list, so that the next read asks the service.
    virtual void ClearMyZofCategories() = 0;
    virtual QCoro::Task<QList<Recipe>> GetMyZofsAllByCategory(QString collectionName, int imageSize) = 0;
    virtual QCoro::Task<QList<Recipe>> GetMyZofsAsync(QString collectionName, int start, int limit, int imageSize) = 0;
    /// The cached list, read from the service when there is none; null after an empty answer.
    virtual QCoro::Task<CollectionList> GetMyZofCategoriesAsync() = 0;
    virtual bool IsNewUserForMyZofs() const = 0;
    virtual void SetIsNewUserForMyZofs(bool value) = 0;
    virtual bool IsNewUserForRecipeDetail() const = 0;
    virtual void SetIsNewUserForRecipeDetail(bool value) = 0;
    virtual QCoro::Task<> RemoveRecipeFromCollection(QString collectionName, QString recipeId, QString imagePath) = 0;
    /// Takes the recipe out of all saved recipes; true when the service says it succeeded.
    virtual QCoro::Task<bool> YuckRecipeAsync(QString recipeId) = 0;
    /// Saves the recipe into all saved recipes; true when the service says it succeeded.
    virtual QCoro::Task<bool> ZoffRecipeAsync(QString recipeId) = 0;
    /// Whether the signed-in user has the recipe saved, as the service holds it now (after a Zof
    /// or un-Zof whose outcome stayed unknown); none when the service has no such recipe.
    virtual QCoro::Task<std::optional<bool>> ReadZofStateAsync(QString recipeId) = 0;
};

} // namespace Orzola
