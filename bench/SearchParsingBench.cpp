// Prints how fast a large search answer is read: the page itself, then each recipe's
// ingredient lines and nutrient estimates. It measures and prints; it checks nothing.

#include "GeneratedSearchAnswer.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Search/SearchRecipeJsonParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using Orzola::Recipe;
using Orzola::RecipeJsonParser;
using Orzola::SearchRecipeJsonParser;
using Orzola::SearchResult;

constexpr int recipeCount = 500;
constexpr int rounds = 3;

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

    const QString answer = OrzolaBench::GeneratedSearchAnswer(recipeCount);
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
