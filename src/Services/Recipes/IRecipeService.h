#pragma once

#include "Models/Entities/Recipe.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Orzola {

/// One recipe by its service identifier, and the reminder of the last recipe opened in detail.
class IRecipeService
{
public:
    virtual ~IRecipeService() = default;

    /// The recipe, or none for an empty answer. Needs a signed-in user.
    virtual QCoro::Task<std::optional<Recipe>> GetById(QString recipeId) = 0;
    virtual void SaveLastRecipeViewedInDetail(const Recipe &recipe) = 0;
    /// Leaves the last recipe opened in detail for the reminder task and schedules the task;
    /// never fails.
    virtual QCoro::Task<> Suspend() = 0;
};

} // namespace Orzola
