/*
 * Turns a search answer into a total count and a list of recipes. Both overloads give ParseAnswer
 * a loader that slices the JSON into a parsed root and the texts of the single matches.
 * ParseAnswer runs the loader, reads the count, has LoadRecipes build the recipes and turns
 * failures into JsonException. The slices are views, so the text they point into has to outlive
 * the call to ParseAnswer.
 */
#include "Services/Search/SearchRecipeJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Services/Json/JsonTokens.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Json/SlicedJson.h"
#include "Services/Json/Utf8Answer.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Orzola {

namespace {

using Json = SearchRecipeJsonParser::Json;

constexpr std::string_view totalMatchCountKey = "totalMatchCount";
constexpr std::string_view matchesKey = "matches";

// Each match's Json is its text in the answer when the answer holds the compact texts.
QList<Recipe> LoadRecipes(const Json &root, const std::vector<std::string_view> &texts)
{
    const Json *matches = JsonTokens::Member(&root, matchesKey);
    if (!matches || !matches->is_array())
        throw Json::type_error::create(302, "the answer needs a \"matches\" array", matches);
    // Texts and matches are paired by index, so they are used only if their numbers agree. With 20
    // matches and 20 texts, match 3 gets text 3; with 20 matches and no texts, each recipe is
    // loaded from its parsed value alone.
    const bool textsAtHand = texts.size() == matches->size();
    QList<Recipe> recipes;
    recipes.reserve(qsizetype(matches->size()));
    for (std::size_t i = 0; i < matches->size(); ++i) {
        const Json &match = (*matches)[i];
        recipes.append(textsAtHand ? RecipeJsonParser::LoadRecipeFromJToken(match, texts[i])
                                   : RecipeJsonParser::LoadRecipeFromJToken(match));
    }
    return recipes;
}

// Takes a callable instead of a parsed answer so that parsing, too, happens inside the try block
// and its errors are translated like those of the later steps.
template <typename Load>
SearchResult ParseAnswer(Load load)
{
    SearchResult result;
    try {
        const SlicedJson::Parsed answer = load();
        const Json &root = answer.Root;
        result.TotalMatchCount = JsonTokens::ToInt32(JsonTokens::Text(JsonTokens::Member(&root, totalMatchCountKey)));
        result.Recipes = LoadRecipes(root, answer.Elements);
    } catch (const JsonException &) {
        // Passed on unchanged and caught before the general handler, so that a JsonException is
        // not wrapped in a second one.
        throw;
    } catch (const std::exception &) {
        throw JsonException(JsonException::ParseMessage, std::current_exception());
    }
    return result;
}

} // namespace

SearchResult SearchRecipeJsonParser::ParseSearchResult(const QString &jsonString)
{
    // A named local, because the slices point into this string until the recipes are built.
    const std::string utf8 = jsonString.toStdString();
    return ParseAnswer([&] { return SlicedJson::Parse(utf8, matchesKey); });
}

SearchResult SearchRecipeJsonParser::ParseSearchResult(const QByteArray &utf8)
{
    // Declared outside the loader so that a text decoded into it still exists when ParseAnswer
    // uses the slices after the loader has returned.
    std::string decoded;
    return ParseAnswer([&] {
        return Utf8Answer::Read(utf8, decoded,
                                [](std::string_view text) { return SlicedJson::Parse(text, matchesKey); });
    });
}

} // namespace Orzola
