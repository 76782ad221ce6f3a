// Prints how fast a large search answer is read: the page itself, then each recipe's
// ingredient lines and nutrient estimates. It measures and prints; it checks nothing.

#include "Services/Json/RecipeJsonParser.h"
#include "Services/Search/SearchRecipeJsonParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <string>

namespace {

using Orzola::Recipe;
using Orzola::RecipeJsonParser;
using Orzola::SearchRecipeJsonParser;
using Orzola::SearchResult;
using Json = nlohmann::ordered_json;

constexpr int recipeCount = 500;
constexpr int ingredientLinesPerRecipe = 12;
constexpr int rounds = 3;
constexpr const char *nutrientCodes[] = {"ENERC_KCAL", "FAT_KCAL", "FAT", "FASAT", "FATRN", "CHOLE", "NA", "K",
                                         "CHOCDF", "FIBTG", "SUGAR", "PROCNT", "VITA_IU", "VITC", "CA", "FE"};

Json Amount(double quantity, const char *unit, const char *plural)
{
    return {{"quantity", quantity}, {"unit", {{"name", unit}, {"plural", plural}, {"decimal", false}}}};
}

Json GeneratedRecipe(int index)
{
    const std::string id = "Generated-Recipe-" + std::to_string(index);
    Json lines = Json::array();
    for (int line = 0; line < ingredientLinesPerRecipe; ++line) {
        const std::string name = "ingredient " + std::to_string(line);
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

QString GeneratedAnswer()
{
    Json matches = Json::array();
    for (int i = 0; i < recipeCount; ++i)
        matches.push_back(GeneratedRecipe(i));
    return QString::fromStdString(Json{{"totalMatchCount", 12345}, {"matches", matches}}.dump());
}

double PerSecond(qint64 count, qint64 nanoseconds)
{
    return nanoseconds > 0 ? double(count) * 1e9 / double(nanoseconds) : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Ingredient parsing reads the measure unit from the settings: keep them out of the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    const QString answer = GeneratedAnswer();
    out << "Search answer: " << recipeCount << " recipes, " << answer.toUtf8().size() / 1024 << " KiB, "
        << rounds << " rounds\n";

    QElapsedTimer timer;
    SearchResult result;
    timer.start();
    for (int round = 0; round < rounds; ++round)
        result = SearchRecipeJsonParser::ParseSearchResult(answer);
    const qint64 pageNanoseconds = timer.nsecsElapsed();

    qint64 ingredientNanoseconds = 0;
    qint64 nutrientNanoseconds = 0;
    for (int round = 0; round < rounds; ++round) {
        for (Recipe &recipe : result.Recipes) {
            timer.restart();
            RecipeJsonParser::ParseIngredients(recipe);
            ingredientNanoseconds += timer.nsecsElapsed();
            timer.restart();
            RecipeJsonParser::ParseNutrients(recipe);
            nutrientNanoseconds += timer.nsecsElapsed();
        }
    }

    const qint64 parsed = qint64(rounds) * result.Recipes.size();
    out << "ParseSearchResult:                " << qint64(PerSecond(parsed, pageNanoseconds)) << " recipes/s\n";
    out << "RecipeJsonParser.ParseIngredients: " << qint64(PerSecond(parsed, ingredientNanoseconds))
        << " recipes/s\n";
    out << "RecipeJsonParser.ParseNutrients:   " << qint64(PerSecond(parsed, nutrientNanoseconds)) << " recipes/s\n";
    return 0;
}
