#include "Services/Search/SearchRecipeJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Services/Json/JsonTokens.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Json/SlicedJson.h"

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
        throw;
    } catch (const std::exception &) {
        throw JsonException(JsonException::ParseMessage, std::current_exception());
    }
    return result;
}

} // namespace

SearchResult SearchRecipeJsonParser::ParseSearchResult(const QString &jsonString)
{
    const std::string utf8 = jsonString.toStdString();
    return ParseAnswer([&] { return SlicedJson::Parse(utf8, matchesKey); });
}

SearchResult SearchRecipeJsonParser::ParseSearchResult(const QByteArray &utf8)
{
    // Bytes that are no UTF-8 read as their decoded text does, with replacement characters;
    // they are only looked for when the parse fails, as the parse checks them anyway.
    std::string decoded;
    return ParseAnswer([&] {
        try {
            return SlicedJson::Parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), matchesKey);
        } catch (const Json::parse_error &) {
            if (utf8.isValidUtf8())
                throw;
        }
        decoded = QString::fromUtf8(utf8).toStdString();
        return SlicedJson::Parse(decoded, matchesKey);
    });
}

} // namespace Orzola
