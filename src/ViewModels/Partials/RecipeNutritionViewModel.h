#pragma once

#include "Models/Entities/Nutrient.h"
#include "Mvvm/BindableCollection.h"
#include "ViewModels/Partials/RecipeDetailBaseViewModel.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials {

/// The nutrition tab: the service's nutrient estimates and the calories headline.
class RecipeNutritionViewModel : public Orzola::ViewModels::Partials::RecipeDetailBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its recipe")
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Nutrients READ NutrientsModel CONSTANT FINAL)
    Q_PROPERTY(bool HasNutrients READ HasNutrients NOTIFY HasNutrientsChanged FINAL)

public:
    explicit RecipeNutritionViewModel(QObject *parent = nullptr);

    const Mvvm::BindableCollection<Nutrient> &Nutrients() const { return _nutrients; }
    Mvvm::BindableCollectionBase *NutrientsModel() { return &_nutrients; }
    bool HasNutrients() const { return !_nutrients.isEmpty(); }

    /// Replaces the nutrients: a second load of the same recipe must not list them twice.
    void LoadDetails(const QList<Nutrient> &nutrients);

Q_SIGNALS:
    void HasNutrientsChanged();

private:
    Mvvm::BindableCollection<Nutrient> _nutrients;
};

} // namespace Orzola::ViewModels::Partials
