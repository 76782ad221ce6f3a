// Prints what the database's start check costs against reading every page of the file as
// SQLite's quick check does, on a database of 10,000 recipes as the home feed stores them. Each
// is run several times on the file in the page cache and the median printed; a file read from
// the disk itself costs more. It measures and prints; it checks nothing.

#include "GeneratedSearchAnswer.h"
#include "Infrastructure/Storage/Db.h"
#include "Models/Entities/Recipe.h"
#include "Services/LocalStorage/Repository.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int recipeCount = 10000;
constexpr int runs = 7;

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double MedianMilliseconds(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

QList<Orzola::Recipe> Recipes()
{
    const auto answer = nlohmann::json::parse(OrzolaBench::GeneratedSearchAnswer(recipeCount).toStdString());
    QList<Orzola::Recipe> recipes;
    for (const auto &match : answer.at("matches")) {
        Orzola::Recipe recipe;
        recipe.ServerId = QString::fromStdString(match.at("id").get<std::string>());
        recipe.Name = QString::fromStdString(match.at("name").get<std::string>());
        recipe.ImagePath = QString::fromStdString(match.at("images").at(0).at("resizableImageUrl").get<std::string>());
        recipe.Json = QString::fromStdString(match.dump());
        recipes.append(recipe);
    }
    return recipes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    Orzola::Db::SetFolder(folder.path());
    QCoro::waitFor(Orzola::Db::CreateDbAsync());
    QList<Orzola::Recipe> recipes = Recipes();
    QCoro::waitFor(Orzola::Repository().InsertAllAsync(recipes));

    const double startCheck = MedianMilliseconds([] { QCoro::waitFor(Orzola::Db::IsUsableAsync()); });
    const double quickCheck = MedianMilliseconds([] { QCoro::waitFor(Orzola::Db::CheckDamageAsync()); });

    QTextStream out(stdout);
    out << "database of " << recipeCount << " recipes: " << QFileInfo(Orzola::Db::FullPath()).size() / 1024 << " KiB\n";
    out << "start check (tables):     " << startCheck << " ms (median of " << runs << ")\n";
    out << "quick check (every page): " << quickCheck << " ms (median of " << runs << ")\n";
    return 0;
}
