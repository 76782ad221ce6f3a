#pragma once

#include "Models/Entities/Recipe.h"

#include <QCoroTask>

#include <optional>

namespace Orzola {

/// The one recipe the live tile shows.
class IGlanceService
{
public:
    virtual ~IGlanceService() = default;

    /// The first recipe of the glance feed that has an image, its image to be fetched at
    /// imageSize; none when there is no such recipe. imageSize does not enter the request.
    virtual QCoro::Task<std::optional<Recipe>> GetRecipeAsync(int imageSize) = 0;
};

} // namespace Orzola
