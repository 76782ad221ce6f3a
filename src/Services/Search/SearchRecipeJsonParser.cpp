#include "Services/Search/SearchRecipeJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Services/Json/JsonTokens.h"
#include "Services/Json/RecipeJsonParser.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string_view>

namespace Orzola {

namespace {

constexpr std::string_view totalMatchCountKey = "totalMatchCount";
constexpr std::string_view matchesKey = "matches";

} // namespace

SearchResult SearchRecipeJsonParser::ParseSearchResult(const QString &jsonString)
{
    return ParseSearchResult([&] { return RecipeJsonParser::LoadJsonFromString(jsonString); });
}

SearchResult SearchRecipeJsonParser::ParseSearchResult(const QByteArray &utf8)
{
    return ParseSearchResult([&] { return RecipeJsonParser::LoadJsonFromUtf8(utf8); });
}

SearchResult SearchRecipeJsonParser::ParseSearchResult(const std::function<Json()> &load)
{
    SearchResult result;
    try {
        const Json root = load();
        result.TotalMatchCount = JsonTokens::ToInt32(JsonTokens::Text(JsonTokens::Member(&root, totalMatchCountKey)));
        result.Recipes = LoadRecipesFromJToken(root);
    } catch (const JsonException &) {
        throw;
    } catch (const std::exception &) {
        throw JsonException(JsonException::ParseMessage, std::current_exception());
    }
    return result;
}

QList<Recipe> SearchRecipeJsonParser::LoadRecipesFromJToken(const Json &jsonRoot)
{
    const Json *matches = JsonTokens::Member(&jsonRoot, matchesKey);
    if (!matches || !matches->is_array())
        throw Json::type_error::create(302, "the answer needs a \"matches\" array", matches);
    QList<Recipe> recipes;
    recipes.reserve(qsizetype(matches->size()));
    for (const Json &match : *matches)
        recipes.append(RecipeJsonParser::LoadRecipeFromJToken(match));
    return recipes;
}

} // namespace Orzola
