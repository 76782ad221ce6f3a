/*
 * Builds the JSON text of a search answer in memory, from fixed values and a running index. The
 * entry point makes one object per index, from 0 up, and writes them all out at the end. Nothing
 * is random, so the same count gives the same text on each call.
 */
#include "GeneratedSearchAnswer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace OrzolaBench {

namespace {

using Json = nlohmann::ordered_json;

constexpr int ingredientLinesPerRecipe = 12;
constexpr const char *nutrientCodes[] = {"ENERC_KCAL", "FAT_KCAL", "FAT",   "FASAT",  "FATRN",   "CHOLE", "NA", "K",
                                         "CHOCDF",     "FIBTG",    "SUGAR", "PROCNT", "VITA_IU", "VITC",  "CA", "FE"};

Json Amount(double quantity, const char *unit, const char *plural)
{
    return {{"quantity", quantity}, {"unit", {{"name", unit}, {"plural", plural}, {"decimal", false}}}};
}

// Recipes differ only by index: it goes into the id, the name, both addresses and the count under
// "zofs".
Json GeneratedRecipe(int index)
{
    const std::string id = "Generated-Recipe-" + std::to_string(index);
    Json lines = Json::array();
    for (int line = 0; line < ingredientLinesPerRecipe; ++line) {
        const std::string name = "ingredient " + std::to_string(line);
        // Both amounts describe the same measure: 1.5 cups is about 355 ml.
        lines.push_back({{"ingredient", name},
                         {"wholeLine", "1 1/2 cups " + name + ", chopped &amp; rinsed"},
                         {"amount", {{"imperial", Amount(1.5, "cup", "cups")}, {"metric", Amount(355, "ml", "ml")}}}});
    }
    Json estimates = Json::array();
    for (const char *code : nutrientCodes) {
        estimates.push_back({{"attribute", code},
                             {"value", 12.5},
                             {"display", {{"value", "12.5"}, {"unit", "g"}, {"percentDailyValue", "19"}}}});
    }
    // The extra braces around the image make "images" an array holding one object, which readers
    // reach with at(0).
    return {{"id", id},
            {"collections", {"Dinners"}},
            {"name", "Generated Recipe &amp; Sauce " + std::to_string(index)},
            {"source", {{"sourceDisplayName", "Bench Kitchen"}, {"sourceRecipeUrl", "https://bench.example/" + id}}},
            {"images", {{{"resizableImageUrl", "https://images.example/" + id}}}},
            {"zofs", {{"count", index}, {"this-user", "none"}}},
            {"numberOfServings", 4},
            {"totalTimeInSeconds", 2700},
            {"ingredientLines", lines},
            {"nutritionEstimates", estimates}};
}

} // namespace

QString GeneratedSearchAnswer(int recipeCount)
{
    // Made an array explicitly, so a count of zero gives [] and not null.
    Json matches = Json::array();
    for (int i = 0; i < recipeCount; ++i)
        matches.push_back(GeneratedRecipe(i));
    // The total is fixed and does not follow recipeCount: 10 recipes still come with 12345.
    return QString::fromStdString(Json{{"totalMatchCount", 12345}, {"matches", matches}}.dump());
}

} // namespace OrzolaBench
