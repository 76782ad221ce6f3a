#include "ViewModels/Partials/RecipeIngredientsViewModel.h"

#include "Mvvm/Execute.h"

namespace Orzola::ViewModels::Partials {

RecipeIngredientsViewModel::RecipeIngredientsViewModel(QObject *parent)
    : RecipeDetailBaseViewModel(parent)
{
    SetName(QStringLiteral("Ingredients"));
    SetUnit(QStringLiteral("Count"));
    connect(this, &PropertyChangedBase::PropertyChanged, this, &RecipeIngredientsViewModel::OnPropertyChanged);
}

void RecipeIngredientsViewModel::LoadDetails(const QList<Ingredient> &ingredients, int originalNumberOfServings)
{
    SetNumberOfServings(originalNumberOfServings);
    _originalNumberOfServings = originalNumberOfServings;
    QList<std::shared_ptr<IngredientViewModel>> lines;
    lines.reserve(ingredients.size());
    for (const Ingredient &ingredient : ingredients) {
        auto line = std::make_shared<IngredientViewModel>(ingredient);
        line->SetNumberOfServings(_numberOfServings);
        lines.append(std::move(line));
    }
    _ingredients.ReplaceAll(lines);
    SetValue(QString::number(ingredients.size()));
}

void RecipeIngredientsViewModel::ChangeServings()
{
    Mvvm::Execute::FireAndForget(ChangeServingsAsync());
}

void RecipeIngredientsViewModel::OnPropertyChanged(const QString &propertyName)
{
    if (propertyName != QLatin1String("NumberOfServings"))
        return;
    for (const auto &line : _ingredients)
        line->SetNumberOfServings(_numberOfServings);
    SetServingsText(_numberOfServings == 1 ? QStringLiteral("SERVING") : QStringLiteral("SERVINGS"));
}

QCoro::Task<> RecipeIngredientsViewModel::ChangeServingsAsync()
{
    co_return;
}

} // namespace Orzola::ViewModels::Partials
