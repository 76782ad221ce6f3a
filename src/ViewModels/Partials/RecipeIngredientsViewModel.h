/*
 * Holds a recipe's ingredient lines beside two serving counts: the one the recipe came with and
 * the one now shown. LoadDetails sets both, while ChangeServings moves only the shown one. The
 * lines follow the shown count by way of the PropertyChanged handler.
 */
#pragma once

#include "Models/Entities/Ingredient.h"
#include "Mvvm/BindableCollection.h"
#include "ViewModels/Partials/IngredientViewModel.h"
#include "ViewModels/Partials/RecipeDetailBaseViewModel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Orzola::ViewModels::Partials {

/// The ingredients tab: the lines scaled to the chosen number of servings.
class RecipeIngredientsViewModel : public Orzola::ViewModels::Partials::RecipeDetailBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its recipe")
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Ingredients READ IngredientsModel CONSTANT FINAL)
    Q_PROPERTY(
        int NumberOfServings READ NumberOfServings WRITE SetNumberOfServings NOTIFY NumberOfServingsChanged FINAL)
    Q_PROPERTY(QString ServingsText READ ServingsText NOTIFY ServingsTextChanged FINAL)

public:
    using IngredientCollection = Mvvm::BindableCollection<std::shared_ptr<IngredientViewModel>>;

    explicit RecipeIngredientsViewModel(QObject *parent = nullptr);

    const IngredientCollection &Ingredients() const { return _ingredients; }
    // Points at a member, so it is valid only as long as this object; the collection stays the
    // same object while loads replace its contents.
    Mvvm::BindableCollectionBase *IngredientsModel() { return &_ingredients; }
    int NumberOfServings() const { return _numberOfServings; }
    // Stores the value without a range check. Writing the field directly would skip the
    // notification that rescales the lines.
    void SetNumberOfServings(int value) { Set(_numberOfServings, value, QStringLiteral("NumberOfServings")); }
    /// Null until the number of servings first changes.
    QString ServingsText() const { return _servingsText; }
    void SetServingsText(const QString &value) { Set(_servingsText, value, QStringLiteral("ServingsText")); }
    int OriginalNumberOfServings() const { return _originalNumberOfServings; }

    // Replaces the lines of an earlier load; an empty list gives the headline "0".
    void LoadDetails(const QList<Ingredient> &ingredients, int originalNumberOfServings);

    /// Asks for the number of servings; bound to the servings control.
    Q_INVOKABLE void ChangeServings();

Q_SIGNALS:
    void NumberOfServingsChanged();
    void ServingsTextChanged();

private:
    void OnPropertyChanged(const QString &propertyName);
    QCoro::Task<> ChangeServingsAsync();

    // Zero until the first load, then kept unchanged by the alert so that a reset can return to
    // it.
    int _originalNumberOfServings = 0;
    IngredientCollection _ingredients;
    int _numberOfServings = 0;
    QString _servingsText;
};

} // namespace Orzola::ViewModels::Partials
