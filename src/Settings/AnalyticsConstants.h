/*
 * Keeps the page names as compile-time views over literals, so using one allocates nothing. The
 * text is the value, not the identifier: CollectionDetails yields "Collection Details", so
 * rewording a literal changes what is sent.
 */
#pragma once

#include <QLatin1StringView>

/// The page-view names that screens send as page visits.
namespace Orzola::AnalyticsConstants::ViewType {

inline constexpr QLatin1StringView Collections{"Collections"};
inline constexpr QLatin1StringView CollectionDetails{"Collection Details"};
inline constexpr QLatin1StringView Home{"Home"};
inline constexpr QLatin1StringView RecipeDetails{"Recipe Details"};
inline constexpr QLatin1StringView RecipeDirections{"Recipe Directions"};
inline constexpr QLatin1StringView RecipeIngredients{"Recipe Ingredients"};
inline constexpr QLatin1StringView RecipeNutrition{"Recipe Nutrition"};
inline constexpr QLatin1StringView Search{"Search"};
inline constexpr QLatin1StringView Settings{"Settings"};

} // namespace Orzola::AnalyticsConstants::ViewType
