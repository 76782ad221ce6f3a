#pragma once

#include "Models/Entities/Recipe.h"
// A recipe whose fields are not as expected is reported as an analytics warning instead of
// failing, so the parser holds an analytics service; Analytics needs nothing of Json.
#include "Services/Analytics/IAnalyticsService.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string_view>

namespace Orzola {

/// Reads the recipe service's JSON for one recipe into a `Recipe`, and later its ingredient
/// lines, nutrient estimates and direction facts from the JSON the recipe keeps. Fields that
/// are missing or of another shape keep their defaults and are reported in one analytics
/// warning per call; only unreadable JSON fails, as a `JsonException`.
class RecipeJsonParser
{
public:
    using Json = nlohmann::ordered_json;
    using AnalyticsServiceFactory = std::function<std::shared_ptr<IAnalyticsService>()>;

    RecipeJsonParser() = delete;

    /// Makes the analytics service the parser creates for itself on its first warning; without
    /// one the warnings only reach the log.
    static void SetAnalyticsServiceFactory(AnalyticsServiceFactory factory);

    /// The whole text as a token tree; malformed or truncated text throws `JsonException`.
    static Json LoadJsonFromString(const QString &jsonString);
    /// LoadJsonFromString of the text the bytes decode to, without decoding them when they are
    /// UTF-8 already, as an answer's body is.
    static Json LoadJsonFromUtf8(const QByteArray &utf8);
    /// A new recipe from one recipe object; its `Json` is the object as compact text.
    static Recipe LoadRecipeFromJToken(const Json &itemContent);
    /// LoadRecipeFromJToken for a caller that holds the object's compact text, UTF-8.
    static Recipe LoadRecipeFromJToken(const Json &itemContent, std::string_view compactText);
    /// Replaces the recipe's `Ingredients`, in the measure system of the settings, and sets
    /// its `OriginalNumberOfServings`.
    static void ParseIngredients(Recipe &recipe);
    /// ParseIngredients from the recipe's token tree, for a caller that holds it: its `Json`
    /// is not parsed again.
    static void ParseIngredientsFromJToken(Recipe &recipe, const Json &recipeToken);
    /// Replaces the recipe's `Nutrients`.
    static void ParseNutrients(Recipe &recipe);
    /// ParseNutrients from the recipe's token tree.
    static void ParseNutrientsFromJToken(Recipe &recipe, const Json &recipeToken);
    /// Sets the recipe's `SourceDisplayName`, `SourceRecipeUrl` and `TotalTimeInSeconds`.
    static void ParseDirections(Recipe &recipe);
    /// ParseDirections from the recipe's token tree.
    static void ParseDirectionsFromJToken(Recipe &recipe, const Json &recipeToken);
    /// Sends the warning that names the fields which were not as expected, with the JSON.
    static void LogUnexpectedJsonFormat(const QStringList &jsonUnexpected, const QString &json);

private:
    static inline AnalyticsServiceFactory _analyticsServiceFactory;
    static inline std::shared_ptr<IAnalyticsService> _analyticsService;
};

} // namespace Orzola
