/*
 * Fills the nutrition tab from a list of nutrients and takes its headline from the one named
 * "Calories".
 */
#include "ViewModels/Partials/RecipeNutritionViewModel.h"

#include <algorithm>

namespace Orzola::ViewModels::Partials {

RecipeNutritionViewModel::RecipeNutritionViewModel(QObject *parent)
    : RecipeDetailBaseViewModel(parent)
{
    SetName(QStringLiteral("Nutrition"));
    SetUnit(QStringLiteral("Calories"));
}

void RecipeNutritionViewModel::LoadDetails(const QList<Nutrient> &nutrients)
{
    // Read before the replacement, because HasNutrients looks at the collection itself; going from
    // 3 nutrients to 5 notifies nobody, going from none to 5 does.
    const bool hadNutrients = HasNutrients();
    _nutrients.ReplaceAll(nutrients);
    if (hadNutrients != HasNutrients())
        NotifyOfPropertyChange(QStringLiteral("HasNutrients"));
    const auto calories = std::find_if(nutrients.begin(), nutrients.end(), [](const Nutrient &nutrient) {
        return nutrient.Name == QLatin1String("Calories");
    });
    SetValue(calories == nutrients.end() ? NoValue : calories->DisplayQuantity());
}

} // namespace Orzola::ViewModels::Partials
