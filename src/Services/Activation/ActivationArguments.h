#pragma once

#include <QLatin1StringView>
#include <QString>

namespace Orzola {

/// The checks of what an activation brings from outside (a link, a toast argument, a spoken
/// ingredient): each gives the value to use, or an empty text where there is none to use.
class ActivationArguments
{
public:
    ActivationArguments() = delete;

    /// The voice command that searches, and its property holding the ingredient.
    static constexpr QLatin1StringView SearchCommand{"searchRecipesWithIngredient"};
    static constexpr QLatin1StringView IngredientProperty{"ingredient"};

    static constexpr qsizetype MaxRecipeIdentifierLength = 128;
    static constexpr qsizetype MaxIngredientLength = 200;

    /// The recipe identifier of a link "orzola://recipe/<id>"; empty for any other link and
    /// for an identifier that fails IsRecipeIdentifier.
    static QString RecipePathFromLink(const QString &uri);
    /// The recipe identifier of a toast argument "recipe/<id>", checked the same way.
    static QString RecipePathFromToast(const QString &argument);
    /// Whether the link or toast argument names a recipe at all, by a usable identifier or not.
    static bool NamesRecipe(const QString &argument);
    /// Letters, digits, "-", "_" and "." only, at most MaxRecipeIdentifierLength of them; not
    /// "." alone and no "..".
    static bool IsRecipeIdentifier(const QString &identifier);
    /// The spoken ingredient without control characters, trimmed and capped.
    static QString VoiceIngredient(const QString &text);
};

} // namespace Orzola
