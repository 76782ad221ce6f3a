#pragma once

#include "Models/Entities/Ingredient.h"

namespace Orzola::Testing {

/// An ingredient line measured in cups, for a recipe stating `originalServings`.
inline Ingredient Cups(const QString &name, const Decimal &quantity, int originalServings)
{
    Ingredient ingredient(name);
    ingredient.Quantity = quantity;
    ingredient.Unit = QStringLiteral("cup");
    ingredient.UnitPlural = QStringLiteral("cups");
    ingredient.OriginalNumberOfServings = originalServings;
    return ingredient;
}

} // namespace Orzola::Testing
