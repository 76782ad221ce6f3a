#pragma once

#include "Models/Entities/Recipe.h"

#include <QList>

namespace Orzola {

/// One page of a recipe search.
struct SearchResult
{
    /// How many recipes the service matched over all pages.
    int TotalMatchCount = 0;
    /// The recipes of this page, in the service's order.
    QList<Recipe> Recipes;
};

} // namespace Orzola
