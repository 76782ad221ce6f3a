#pragma once

#include "Models/Decimal.h"
#include "Models/Entities/Ingredient.h"
#include "Mvvm/PropertyChangedBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Partials {

/// One ingredient line of the recipe screen, scaled to the chosen number of servings and
/// written the way a cook reads it.
class IngredientViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the ingredients tab")
    Q_PROPERTY(QString DisplayLine READ DisplayLine NOTIFY DisplayLineChanged FINAL)

public:
    explicit IngredientViewModel(const Orzola::Ingredient &ingredient, QObject *parent = nullptr);

    const Orzola::Ingredient &Ingredient() const { return _ingredient; }

    int NumberOfServings() const { return _numberOfServings; }
    /// Notifies DisplayLine, not NumberOfServings: nothing shows the number itself.
    void SetNumberOfServings(int value);

    /// Recomputed at every read, so a change of the measure unit shows at the next read.
    QString DisplayLine() const;

    /// A whole number and a kitchen fraction, or a two-decimal number for metric amounts
    /// that the service marks as decimal.
    QString TransformQuantity(const Decimal &value) const;

    void NotifyOfPropertyChange(const QString &propertyName = {}) override;

Q_SIGNALS:
    void DisplayLineChanged();

private:
    Orzola::Ingredient _ingredient;
    int _numberOfServings = 0;
};

} // namespace Orzola::ViewModels::Partials
