/*
 * Builds the HTML that travels with a dragged recipe tile. ForDraggedItems takes the first item,
 * has its details loaded if its ingredient list is empty, and passes it to Html with the
 * configured web site. Html appends the table to one string from top to bottom, sending the
 * recipe's texts through escaped() first. Nothing is kept between calls, and a failure inside
 * ForDraggedItems gives an empty string, not an exception.
 */
#include "ViewModels/RecipeDragContent.h"

#include "Platform/DeploymentSettings.h"
#include "Services/Server/UriEncoding.h"
#include "ViewModels/Entities/RecipeViewModel.h"
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"
#include "ViewModels/WebAddress.h"

#include <QObject>

namespace Orzola::ViewModels {

namespace {

const QString cellStyle = QStringLiteral("font-family:sans-serif; font-size:13px;color:#343434");

QString escaped(const QString &text)
{
    return UriEncoding::HtmlEncode(text);
}

} // namespace

QString RecipeDragContent::Html(const Entities::RecipeViewModel &recipe, const QString &webSite)
{
    const QString name = escaped(recipe.Name());
    // Only a web address becomes the picture; anything else would make the receiver fetch it.
    const QString image = IsWebAddress(recipe.Entity().ImagePath) ? escaped(recipe.Entity().ImagePath) : QString();
    // Every trailing slash goes, as the link below brings its own: a site ending in "//" still
    // gets a single slash before "recipe".
    QString site = webSite.trimmed();
    while (site.endsWith(u'/'))
        site.chop(1);

    QString html = QStringLiteral("<table><tbody>");
    // With several arguments arg() fills all places in one pass, so a recipe name that contains
    // "%3" stays literal; chained calls would replace inside it.
    html += QStringLiteral("<tr><td style=\"%1\"><br><br><b style=\"color:black\">%2</b><br>%3</td></tr>")
                .arg(cellStyle, name, escaped(recipe.SourceName()));
    html += QStringLiteral("<tr><td style=\"%1\"><img src=\"%2\" alt=\"%3\"><br><br>").arg(cellStyle, image, name);
    html += QStringLiteral("<b style=\"color:black\">Ingredients</b><ul style=\"%1\">").arg(cellStyle);
    for (const auto &ingredient : recipe.RecipeIngredientsViewModel()->Ingredients())
        html += QStringLiteral("<li>%1</li>").arg(escaped(ingredient->DisplayLine()));
    html += QStringLiteral("</ul><br>");
    const Partials::RecipeDirectionsViewModel *directions = recipe.RecipeDirectionsViewModel();
    html += QStringLiteral("Total Time %1 %2<br>").arg(escaped(directions->Value()), escaped(directions->Unit()));
    html += QStringLiteral("Servings %1<br><br>").arg(recipe.RecipeIngredientsViewModel()->NumberOfServings());
    html += QStringLiteral("<b>View Recipe on <a style=\"text-decoration:none;color:#e26434\" href=\"");
    html += escaped(site);
    // The identifier is one path segment, whatever it holds.
    html += QStringLiteral("/recipe/%1\">Orzola</a></b></td></tr>")
                .arg(escaped(QString::fromLatin1(UriEncoding::PercentEncode(recipe.ServerId()))));
    html += QStringLiteral("</tbody></table>");
    return html;
}

QString RecipeDragContent::ForDraggedItems(const QVariantList &items)
{
    if (items.isEmpty())
        return {};
    // An item that holds no QObject gives null here, and qobject_cast passes null on, so one check
    // covers both cases.
    auto *recipe = qobject_cast<Entities::RecipeViewModel *>(items.constFirst().value<QObject *>());
    if (!recipe)
        return {};
    try {
        // An empty ingredient list counts as details not loaded yet. This must come before Html,
        // which takes the recipe as const and loads nothing.
        if (recipe->RecipeIngredientsViewModel()->Ingredients().isEmpty())
            recipe->LoadDetails();
        return Html(*recipe, Platform::DeploymentSettings::Value(Platform::DeploymentKey::WEB_SITE_URL));
    } catch (...) {
        // A recipe whose details cannot be read is dragged without HTML.
        return {};
    }
}

} // namespace Orzola::ViewModels
