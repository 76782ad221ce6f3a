#pragma once

#include <QString>
#include <QVariantList>

namespace Orzola::ViewModels {

namespace Entities {
class RecipeViewModel;
}

/// What a recipe tile carries when it is dragged out of a recipe grid: one HTML table with
/// the name, source, picture, ingredients, time, servings and a link to the recipe's page.
/// Everything that comes from the service is escaped for HTML, so a recipe name shows
/// literally and cannot add markup or leave an attribute.
class RecipeDragContent
{
public:
    RecipeDragContent() = delete;

    /// The HTML for `recipe`; `webSite` is the service's web site (scheme and host).
    static QString Html(const Entities::RecipeViewModel &recipe, const QString &webSite);
    /// The HTML for the first dragged item, with its details loaded first when they are not
    /// yet; empty when the first item is not a recipe or its content cannot be built.
    static QString ForDraggedItems(const QVariantList &items);
};

} // namespace Orzola::ViewModels
