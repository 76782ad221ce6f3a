// Prints how fast search answers are read: a page of 15, a large answer and the page indented,
// each against a bare ordered_json parse of the same bytes, then each recipe's ingredient lines
// and nutrient estimates, and last the answers of the largest size allowed that cost the most
// to read. Runs alternate between the two sides and medians are printed. It measures and
// prints; it checks nothing.

#include "GeneratedSearchAnswer.h"
#include "Platform/BoundedJson.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Search/SearchRecipeJsonParser.h"
#include "Services/Server/HttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

namespace {

using Orzola::Recipe;
using Orzola::RecipeJsonParser;
using Orzola::SearchRecipeJsonParser;
using Orzola::SearchResult;

constexpr int pageSize = 15;
constexpr int largeCount = 500;
constexpr qsizetype bodyLimit = Orzola::HttpClient::MaxJsonBodyBytes;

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

// A search answer of the body's largest size made of one kind of object: a recipe object of
// `members` members (the made-up ones of valueBytes bytes, all one key with sameKey), repeated.
QByteArray AnswerAtTheLimit(int members, int valueBytes, bool sameKey)
{
    QByteArray object = R"({"id":"r1","name":"n","zofs":{"count":"1","this-user":"none"})";
    const QByteArray value = '"' + QByteArray(valueBytes, 'v') + '"';
    for (int i = 3; i < members; ++i)
        object += ",\"k" + (sameKey ? QByteArray() : QByteArray::number(i)) + "\":" + value;
    object += '}';
    const QByteArray before = R"({"totalMatchCount":1,"matches":[)";
    const qsizetype count = std::max<qsizetype>(1, (bodyLimit - before.size() - 2) / (object.size() + 1));
    QByteArray answer = before;
    answer.reserve(bodyLimit);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            answer += ',';
        answer += object;
    }
    return answer + "]}";
}

// The answers that cost the most to read per byte, each as large as an answer may be.
void PrintLargestAnswers(QTextStream &out, int runs)
{
    constexpr int widest = int(Orzola::Platform::BoundedJson::MaxMembers);
    const QList<std::tuple<QString, int, int, bool>> kinds{
        {QStringLiteral("objects of 4,096 members"), widest, 1, false},
        {QStringLiteral("objects of one key 4,094 times"), widest, 1, true},
        {QStringLiteral("one object of 4,096 long members"), widest, 4000, false},
        {QStringLiteral("small objects"), 3, 0, false},
    };
    out << "Answers at the body limit of " << bodyLimit / (1024 * 1024)
        << " MiB, ParseSearchResult of the UTF-8 body (medians of " << runs << " runs):\n";
    QString worstKind;
    double worst = 0;
    for (const auto &[kind, members, valueBytes, sameKey] : kinds) {
        const QByteArray answer = AnswerAtTheLimit(members, valueBytes, sameKey);
        volatile qsizetype sink = 0;
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
            times.push_back(
                TimeRun([&] { sink = SearchRecipeJsonParser::ParseSearchResult(answer).Recipes.size(); }, 1));
        const double median = Median(times);
        out << "  " << qSetFieldWidth(34) << Qt::left << kind << qSetFieldWidth(0) << Qt::fixed
            << qSetRealNumberPrecision(1) << median / 1e6 << " ms (" << sink << " recipes, "
            << qSetRealNumberPrecision(0) << answer.size() / (median / 1e3) << " MB/s)\n";
        if (median > worst) {
            worst = median;
            worstKind = kind;
        }
    }
    out << "  worst: " << worstKind << ", " << qSetRealNumberPrecision(1) << worst / 1e6 << " ms\n";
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

    PrintLargestAnswers(out, 3);
    return 0;
}
