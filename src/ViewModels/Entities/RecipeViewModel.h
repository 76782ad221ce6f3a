#pragma once

#include "Models/Entities/Recipe.h"
#include "ViewModels/EntityBaseViewModel.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The tabs are partials, which use the entities: only the meta-object code sees their headers.
Q_MOC_INCLUDE("ViewModels/Partials/RecipeDirectionsViewModel.h")
Q_MOC_INCLUDE("ViewModels/Partials/RecipeIngredientsViewModel.h")
Q_MOC_INCLUDE("ViewModels/Partials/RecipeNutritionViewModel.h")

namespace Orzola::ViewModels::Partials {
class RecipeDetailBaseViewModel;
class RecipeDirectionsViewModel;
class RecipeIngredientsViewModel;
class RecipeNutritionViewModel;
} // namespace Orzola::ViewModels::Partials

namespace Orzola::ViewModels::Entities {

/// One recipe for a tile of a recipe list and for the recipe screen, with the three tabs of
/// its details. Lists own their items through shared pointers; a view hands back the bare
/// item, whose owner shared_from_this() finds again.
// The template adds no meta-object of its own: moc is shown the QObject base, so that the QML
// tools see the chain of inherited members.
#ifdef Q_MOC_RUN
class RecipeViewModel : public Orzola::ViewModels::EntityBaseViewModelBase
#else
class RecipeViewModel : public EntityBaseViewModel<Recipe>, public std::enable_shared_from_this<RecipeViewModel>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the recipe lists and the recipe screen")
    Q_PROPERTY(int Id READ Id NOTIFY EntityChanged FINAL)
    Q_PROPERTY(QString ServerId READ ServerId NOTIFY EntityChanged FINAL)
    Q_PROPERTY(QString Name READ Name NOTIFY EntityChanged FINAL)
    Q_PROPERTY(QString GroupName READ GroupName NOTIFY EntityChanged FINAL)
    Q_PROPERTY(QString SourceName READ SourceName NOTIFY EntityChanged FINAL)
    Q_PROPERTY(int NumberOfZofs READ NumberOfZofs NOTIFY NumberOfZofsChanged FINAL)
    Q_PROPERTY(bool IsZoffed READ IsZoffedValue WRITE SetIsZoffedValue NOTIFY IsZoffedChanged FINAL)
    Q_PROPERTY(bool IsZoffedVisibility READ IsZoffedVisibility NOTIFY IsZoffedVisibilityChanged FINAL)
    Q_PROPERTY(bool IsNotZoffedVisibility READ IsNotZoffedVisibility NOTIFY IsNotZoffedVisibilityChanged FINAL)
    Q_PROPERTY(double ItemSize READ ItemSize WRITE SetItemSize NOTIFY ItemSizeChanged FINAL)
    Q_PROPERTY(QString ImagePath READ ImagePath NOTIFY EntityChanged FINAL)
    Q_PROPERTY(QUrl Image READ Image NOTIFY EntityChanged FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::RecipeIngredientsViewModel *RecipeIngredientsViewModel READ
                   RecipeIngredientsViewModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::RecipeNutritionViewModel *RecipeNutritionViewModel READ
                   RecipeNutritionViewModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::RecipeDirectionsViewModel *RecipeDirectionsViewModel READ
                   RecipeDirectionsViewModel CONSTANT FINAL)
    Q_PROPERTY(QList<QObject *> Details READ DetailObjects CONSTANT FINAL)

public:
    /// What a recipe without a usable image address shows: our own picture.
    static inline const QString PlaceholderImagePath =
        QStringLiteral("qrc:/qt/qml/Orzola/Views/Assets/recipe-placeholder.svg");

    RecipeViewModel(const Recipe &recipe, double itemSize, QObject *parent = nullptr);
    ~RecipeViewModel() override;

    int Id() const { return Entity().Id; }
    QString ServerId() const { return Entity().ServerId; }
    QString Name() const { return Entity().Name; }
    QString GroupName() const { return Entity().GroupName; }
    /// Upper case, as the tiles show it; empty when the recipe names no source.
    QString SourceName() const;
    int NumberOfZofs() const { return Entity().Zofs; }

    std::optional<bool> IsZoffed() const { return Entity().IsZoffed; }
    /// A change moves the Zof count with it, by one, never below zero.
    void SetIsZoffed(std::optional<bool> value);
    /// Shows the Zof state, the count and the collections of `known`, the recipe as the service
    /// holds it now: the count as it says, not moved as a tap moves it.
    void TakeKnownState(const Recipe &known);
    bool IsZoffedVisibility() const { return Entity().IsZoffed; }
    bool IsNotZoffedVisibility() const { return !Entity().IsZoffed; }

    double ItemSize() const { return _itemSize; }
    void SetItemSize(double value) { Set(_itemSize, value, QStringLiteral("ItemSize")); }

    /// The service's address with its size suffix, or the placeholder for a recipe without
    /// an absolute http(s) address.
    QString ImagePath() const;
    /// The stored image bytes through the image provider; empty without bytes.
    QUrl Image() const;
    void LoadImage() const;

    Partials::RecipeIngredientsViewModel *RecipeIngredientsViewModel() const { return _ingredients; }
    Partials::RecipeNutritionViewModel *RecipeNutritionViewModel() const { return _nutrition; }
    Partials::RecipeDirectionsViewModel *RecipeDirectionsViewModel() const { return _directions; }
    /// Ingredients, nutrition and directions, in this order.
    QList<Partials::RecipeDetailBaseViewModel *> Details() const { return _details; }

    /// Parses the recipe's JSON into the three tabs; a recipe without readable JSON throws.
    void LoadDetails();
    void LoadIngredientDetails();
    void LoadNutrientDetails();
    void LoadDirectionsDetails();

    void NotifyOfPropertyChange(const QString &propertyName = {}) override;

Q_SIGNALS:
    void NumberOfZofsChanged();
    void IsZoffedChanged();
    void IsZoffedVisibilityChanged();
    void IsNotZoffedVisibilityChanged();
    void ItemSizeChanged();

private:
    bool IsZoffedValue() const { return Entity().IsZoffed; }
    void SetIsZoffedValue(bool value) { SetIsZoffed(value); }
    QList<QObject *> DetailObjects() const;
    template <typename Change>
    void ChangeEntity(Change change);

    double _itemSize;
    mutable QUrl _image;
    Partials::RecipeIngredientsViewModel *_ingredients;
    Partials::RecipeNutritionViewModel *_nutrition;
    Partials::RecipeDirectionsViewModel *_directions;
    QList<Partials::RecipeDetailBaseViewModel *> _details;
};

} // namespace Orzola::ViewModels::Entities
