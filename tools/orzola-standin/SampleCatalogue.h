#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace Orzola::StandIn {

/// The sample recipes, filter vocabulary and starting collections that the stand-in serves,
/// read from the catalogue compiled into the program, and the service's JSON shapes of them.
class SampleCatalogue
{
public:
    using Json = nlohmann::ordered_json;

    /// None, with the reason logged, when a catalogue file cannot be read.
    static std::optional<SampleCatalogue> Load();

    /// The recipes in catalogue order, in their authored form.
    const Json &Recipes() const { return m_recipes; }
    /// The authored recipe of an identifier, or null.
    const Json *Find(const QString &id) const;

    /// A recipe as the service sends it. Its image and source page lie under the base address
    /// ("http://host:port/"); collections are the URL names of the signed-in user's collections
    /// holding it, none without a user.
    Json ServiceRecipe(const Json &recipe, const QString &baseUrl, const std::optional<QStringList> &collections) const;
    /// The filter vocabulary, with the ingredients of every recipe as an "ingredient" list.
    Json Metadata() const;
    /// The identifier of a diet or an allergy ("diet-vegan") sent as a search value ("386^Vegan"),
    /// empty for an unknown value.
    QString PreferenceId(const char *type, const QString &searchValue) const;
    /// The distinct foods of the ingredient lines ("chicken thighs" for "boneless chicken thighs"), in
    /// order of first use: the vocabulary of disliked ingredients.
    QStringList IngredientNames() const;
    /// The collections every account starts with.
    const Json &StartingCollections() const { return m_collections; }

    /// Where the stand-in serves a recipe's picture; a size suffix ("=s300") may follow.
    static QString ImageUrl(const QString &baseUrl, const QString &recipeId);
    /// A small HTML page with a recipe's ingredient lines and directions.
    static QByteArray SourcePage(const Json &recipe);
    static QString Text(const Json &value);

    /// A recipe's amount per serving of a nutrient ("CHOLE") in the service's units (grams where
    /// the recipe shows milligrams), none where the recipe does not say.
    static std::optional<double> NutrientAmount(const Json &recipe, const QString &code);
    /// Whether the service knows a nutrient code ("ENERC_KCAL").
    static bool IsNutrient(const QString &code);
    /// A recipe's strength of a taste ("salty", "meaty", "piquant"), 0 to 1, none where unknown.
    static std::optional<double> Flavor(const Json &recipe, const QString &taste);
    /// The title of the recipe's source, as the service shows it.
    static QString SourceName(const Json &recipe);
    static bool HasPictures(const Json &recipe);
    /// What an ingredient line names: its full ingredient and, where it differs, its plain food.
    static QStringList LineFoods(const Json &line);

private:
    Json m_recipes;
    Json m_metadata;
    Json m_collections;
};

} // namespace Orzola::StandIn
