#pragma once

#include "Models/Entities/Recipe.h"

#include <QCoroTask>
#include <QList>

namespace Orzola {

/// Pages of the personalised home feed.
class IHomeFeedService
{
public:
    virtual ~IHomeFeedService() = default;

    /// The recipes of one page in feed order, each with imageSize as its `ImageSize`. While
    /// AppSettings::RecipesWithImages is on, recipes without an image address are left out.
    virtual QCoro::Task<QList<Recipe>> GetHomeFeedAsync(int start, int limit, int imageSize) = 0;
};

} // namespace Orzola
