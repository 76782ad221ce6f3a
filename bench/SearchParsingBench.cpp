// Prints how fast search answers are read: a page of 15, a large answer and the page indented,
// each against a bare ordered_json parse of the same bytes, then each recipe's ingredient lines
// and nutrient estimates. Runs alternate between the two sides and medians are printed. It measures and
// prints; it checks nothing.

#include "GeneratedSearchAnswer.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Search/SearchRecipeJsonParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Orzola::Recipe;
using Orzola::RecipeJsonParser;
using Orzola::SearchRecipeJsonParser;
using Orzola::SearchResult;

constexpr int pageSize = 15;
constexpr int largeCount = 500;

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Nanoseconds per repetition of one run.
double TimeRun(const std::function<void()> &work, int repetitions)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repetitions; ++i)
        work();
    return double(timer.nsecsElapsed()) / repetitions;
}

struct Comparison
{
    double measured = 0; // median nanoseconds
    double bare = 0;
};

// Alternates the two sides run by run, so a slower phase of the machine weighs on both.
Comparison Compare(const std::function<void()> &measured, const std::function<void()> &bare, int runs, int repetitions)
{
    std::vector<double> measuredRuns;
    std::vector<double> bareRuns;
    measured();
    bare();
    for (int run = 0; run < runs; ++run) {
        measuredRuns.push_back(TimeRun(measured, repetitions));
        bareRuns.push_back(TimeRun(bare, repetitions));
    }
    return {Median(measuredRuns), Median(bareRuns)};
}

struct PageFigures
{
    Comparison bytes; // the answer's body as it comes
    Comparison text;  // the answer decoded to a text first
};

// A compact answer keeps each recipe's text as it came; an indented one has them written again.
void PrintPage(QTextStream &out, int recipes, int runs, int repetitions, bool indented = false)
{
    QString answer = OrzolaBench::GeneratedSearchAnswer(recipes);
    if (indented)
        answer = QString::fromStdString(nlohmann::ordered_json::parse(answer.toStdString()).dump(2));
    const QByteArray bytes = answer.toUtf8();
    volatile qsizetype sink = 0;
    const auto bare = [&] { sink = qsizetype(nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend()).size()); };
    PageFigures figures;
    figures.bytes = Compare([&] { sink = SearchRecipeJsonParser::ParseSearchResult(bytes).Recipes.size(); }, bare, runs,
                            repetitions);
    figures.text = Compare([&] { sink = SearchRecipeJsonParser::ParseSearchResult(answer).Recipes.size(); }, bare, runs,
                           repetitions);

    out << "Search answer of " << recipes << " recipes" << (indented ? ", indented" : "") << " (medians of " << runs
        << " interleaved runs):\n"
        << Qt::fixed << qSetRealNumberPrecision(3) << "  bare ordered_json parse:        " << figures.bytes.bare / 1e6
        << " ms\n"
        << "  ParseSearchResult, UTF-8 body:  " << figures.bytes.measured / 1e6 << " ms ("
        << qint64(recipes * 1e9 / figures.bytes.measured) << " recipes/s), ratio " << qSetRealNumberPrecision(2)
        << figures.bytes.measured / figures.bytes.bare << "x\n"
        << qSetRealNumberPrecision(3) << "  ParseSearchResult, QString:     " << figures.text.measured / 1e6
        << " ms, ratio " << qSetRealNumberPrecision(2) << figures.text.measured / figures.text.bare << "x\n";
}

// Recipes per second over the whole list, median of the runs.
double ReadingRate(QList<Recipe> &recipes, const std::function<void(Recipe &)> &read, int runs)
{
    std::vector<double> rates;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (Recipe &recipe : recipes)
            read(recipe);
        rates.push_back(double(recipes.size()) * 1e9 / double(timer.nsecsElapsed()));
    }
    return Median(rates);
}

} // namespace

int main(int argc, char *argv[])
{
    // Ingredient parsing reads the measure unit from the settings: keep them out of the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    PrintPage(out, pageSize, 41, 20);
    PrintPage(out, largeCount, 7, 1);
    PrintPage(out, pageSize, 41, 20, true);

    const QString answer = OrzolaBench::GeneratedSearchAnswer(largeCount);
    SearchResult result = SearchRecipeJsonParser::ParseSearchResult(answer);
    constexpr int runs = 7;
    const auto ingredients = [](Recipe &recipe) { RecipeJsonParser::ParseIngredients(recipe); };
    const auto nutrients = [](Recipe &recipe) { RecipeJsonParser::ParseNutrients(recipe); };
    out << "Reading " << result.Recipes.size() << " recipes (medians of " << runs << " runs), from Recipe.Json:\n"
        << "  ParseIngredients:         " << qint64(ReadingRate(result.Recipes, ingredients, runs)) << " recipes/s\n"
        << "  ParseNutrients:           " << qint64(ReadingRate(result.Recipes, nutrients, runs)) << " recipes/s\n";
    // The recipe screen reads both of one recipe, one after the other.
    const auto both = [](Recipe &recipe) {
        RecipeJsonParser::ParseIngredients(recipe);
        RecipeJsonParser::ParseNutrients(recipe);
    };
    out << "  both, recipe by recipe:   " << qint64(ReadingRate(result.Recipes, both, runs)) << " recipes/s\n";

    // A caller that holds the answer's tree reads each recipe from its token.
    const RecipeJsonParser::Json root = RecipeJsonParser::LoadJsonFromString(answer);
    const RecipeJsonParser::Json &matches = root.at("matches");
    qsizetype index = 0;
    const auto fromToken = [&](void (*read)(Recipe &, const RecipeJsonParser::Json &)) {
        return [&, read](Recipe &recipe) { read(recipe, matches[std::size_t(index++ % matches.size())]); };
    };
    out << "Reading the same recipes from the tree at hand:\n"
        << "  ParseIngredientsFromJToken: "
        << qint64(ReadingRate(result.Recipes, fromToken(RecipeJsonParser::ParseIngredientsFromJToken), runs))
        << " recipes/s\n"
        << "  ParseNutrientsFromJToken:   "
        << qint64(ReadingRate(result.Recipes, fromToken(RecipeJsonParser::ParseNutrientsFromJToken), runs))
        << " recipes/s\n";
    return 0;
}
