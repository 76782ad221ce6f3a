/*
 * Turns a recipe's ingredients into line models, scales them to the chosen number of servings, and
 * lets an alert change that number. A changed number is announced through PropertyChanged, and the
 * handler connected in the constructor hands it to the lines and picks the singular or plural
 * caption. Loading and the alert therefore both go through SetNumberOfServings.
 */
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"

#include "Mvvm/Execute.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/RecipeServingsAlertViewModel.h"

#include <QPointer>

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
    // The new lines are not in the collection yet, so a notification raised here reaches only the
    // old ones; the loop below gives each new line the number itself.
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
    using Alerts::RecipeServingsAlertViewModel;
    // An original of 25 servings passes false, 26 passes true.
    auto alert = std::make_shared<RecipeServingsAlertViewModel>(_numberOfServings, _originalNumberOfServings > 25);
    QPointer<RecipeIngredientsViewModel> alive(this);
    QCoro::Task<std::shared_ptr<RecipeServingsAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
    const std::shared_ptr<RecipeServingsAlertViewModel> closed = co_await shown;
    // The recipe screen may have gone while the alert was open.
    if (!alive)
        co_return;
    const int chosen = closed->SelectedNumber();
    // With an original of 4, choosing 8 sets 8, while ResetNumber brings back 4.
    SetNumberOfServings(chosen != RecipeServingsAlertViewModel::ResetNumber ? chosen : _originalNumberOfServings);
}

} // namespace Orzola::ViewModels::Partials
