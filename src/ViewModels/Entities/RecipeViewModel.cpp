/*
 * Presents one recipe and keeps its flag, count, picture and detail tabs in step. Changes are made
 * on a copy and stored through SetEntity, which raises the Entity notification. SetIsZoffed then
 * announces IsZoffed, and the NotifyOfPropertyChange override answers that name by moving the
 * count. The detail loaders parse into the recipe first and then pass the results to their tab.
 */
#include "ViewModels/Entities/RecipeViewModel.h"

#include "Services/Json/RecipeJsonParser.h"
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"
#include "ViewModels/Partials/RecipeNutritionViewModel.h"
#include "ViewModels/StoredImages.h"

#include "ViewModels/WebAddress.h"

#include <QUrl>

namespace Orzola::ViewModels::Entities {

// _details copies the three tab pointers, so it must stay declared after them in the class.
RecipeViewModel::RecipeViewModel(const Recipe &recipe, double itemSize, QObject *parent)
    : EntityBaseViewModel<Recipe>(recipe, parent)
    , _itemSize(itemSize)
    , _ingredients(new Partials::RecipeIngredientsViewModel(this))
    , _nutrition(new Partials::RecipeNutritionViewModel(this))
    , _directions(new Partials::RecipeDirectionsViewModel(this))
    , _details{_ingredients, _nutrition, _directions}
{
}

RecipeViewModel::~RecipeViewModel() = default;

QString RecipeViewModel::SourceName() const
{
    return Entity().SourceName.isNull() ? QStringLiteral("") : Entity().SourceName.toUpper();
}

void RecipeViewModel::SetIsZoffed(std::optional<bool> value)
{
    // Without this stop, setting true twice would add two to the count.
    if (!value || *value == Entity().IsZoffed)
        return;
    // The flag must be stored before IsZoffed is announced, because the override reads it to
    // choose between adding and taking one.
    ChangeEntity([&value](Recipe &recipe) { recipe.IsZoffed = *value; });
    NotifyOfPropertyChange(QStringLiteral("IsZoffed"));
    NotifyOfPropertyChange(QStringLiteral("IsZoffedVisibility"));
    NotifyOfPropertyChange(QStringLiteral("IsNotZoffedVisibility"));
}

void RecipeViewModel::TakeKnownState(const Recipe &known)
{
    const bool zoffedChanged = known.IsZoffed != Entity().IsZoffed;
    Recipe changed = Entity();
    changed.IsZoffed = known.IsZoffed;
    changed.Zofs = known.Zofs;
    // A known recipe without collection data leaves the collections held here in place.
    if (known.Collections)
        changed.Collections = known.Collections;
    SetEntity(std::move(changed));
    // The base method is named outright to bypass the override: a known count of 5 with a newly
    // set flag would otherwise end up as 6.
    EntityBaseViewModel<Recipe>::NotifyOfPropertyChange(QStringLiteral("NumberOfZofs"));
    if (zoffedChanged) {
        EntityBaseViewModel<Recipe>::NotifyOfPropertyChange(QStringLiteral("IsZoffed"));
        EntityBaseViewModel<Recipe>::NotifyOfPropertyChange(QStringLiteral("IsZoffedVisibility"));
        EntityBaseViewModel<Recipe>::NotifyOfPropertyChange(QStringLiteral("IsNotZoffedVisibility"));
    }
}

QString RecipeViewModel::ImagePath() const
{
    const Recipe &recipe = Entity();
    if (recipe.ImagePath.isEmpty() || !IsWebAddress(recipe.ImagePath))
        return PlaceholderImagePath;
    if (recipe.ImageSize < 1)
        return recipe.ImagePath;
    return QStringLiteral("%1=s%2").arg(recipe.ImagePath).arg(recipe.ImageSize);
}

QUrl RecipeViewModel::Image() const
{
    // The bytes are stored on the first read that needs them, and later reads reuse the address.
    if (_image.isEmpty() && !Entity().ImageBytes.isEmpty())
        LoadImage();
    return _image;
}

void RecipeViewModel::LoadImage() const
{
    // The provider decodes the bytes when a view asks, with its own size limit.
    _image = StoredImages::Put(Entity().ImageBytes);
}

void RecipeViewModel::LoadDetails()
{
    // The order matters on failure: when one parser throws, the tabs after it are not loaded.
    LoadIngredientDetails();
    LoadNutrientDetails();
    LoadDirectionsDetails();
}

void RecipeViewModel::LoadIngredientDetails()
{
    // The parser works on a copy, so if it throws, the held recipe stays as it was.
    ChangeEntity([](Recipe &recipe) { RecipeJsonParser::ParseIngredients(recipe); });
    _ingredients->LoadDetails(Entity().Ingredients, Entity().OriginalNumberOfServings);
}

void RecipeViewModel::LoadNutrientDetails()
{
    ChangeEntity([](Recipe &recipe) { RecipeJsonParser::ParseNutrients(recipe); });
    _nutrition->LoadDetails(Entity().Nutrients);
}

void RecipeViewModel::LoadDirectionsDetails()
{
    ChangeEntity([](Recipe &recipe) { RecipeJsonParser::ParseDirections(recipe); });
    _directions->LoadDetails(Entity().TotalTimeInSeconds, Entity().SourceDisplayName, Entity().SourceRecipeUrl);
}

void RecipeViewModel::NotifyOfPropertyChange(const QString &propertyName)
{
    EntityBaseViewModel<Recipe>::NotifyOfPropertyChange(propertyName);
    if (propertyName != QLatin1String("IsZoffed"))
        return;
    // SetEntity calls back into this method with the name "Entity", which the test above turns
    // away, so the nesting ends there.
    ChangeEntity([](Recipe &recipe) {
        // A count the service reported too low must not turn negative when un-saved.
        recipe.Zofs = recipe.IsZoffed ? recipe.Zofs + 1 : std::max(0, recipe.Zofs - 1);
    });
    EntityBaseViewModel<Recipe>::NotifyOfPropertyChange(QStringLiteral("NumberOfZofs"));
}

// A new list is built because a QList of the tabs' base type does not convert to a QList of
// QObject pointers.
QList<QObject *> RecipeViewModel::DetailObjects() const
{
    return {_ingredients, _nutrition, _directions};
}

// Each call raises the Entity notification, even when the change altered nothing.
template <typename Change>
void RecipeViewModel::ChangeEntity(Change change)
{
    Recipe recipe = Entity();
    change(recipe);
    SetEntity(std::move(recipe));
}

} // namespace Orzola::ViewModels::Entities
