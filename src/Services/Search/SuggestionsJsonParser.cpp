/*
 * Flattens the suggestion answer into one list by running the same helper over one or two root
 * names and joining the results.
 */
#include "Services/Search/SuggestionsJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Platform/BoundedJson.h"
#include "Services/Json/JsonTokens.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Orzola {

QStringList SuggestionsJsonParser::ParseSuggestions(const QString &jsonString, bool useOnlyIngredients)
{
    if (jsonString.isEmpty())
        return {};
    // The type_error thrown by the helper passes through this guard just as a failure of the parse
    // does.
    return JsonException::Guard([&] {
        const Json answer = Platform::BoundedJson::Parse<Json>(jsonString.toStdString());
        QStringList suggestions;
        if (!useOnlyIngredients)
            suggestions = ParseSuggestionsForRootNode(answer, "searches");
        // Duplicates stay: searches ["pie"] and ingredients ["apple", "pie"] give pie, apple, pie,
        // or apple, pie with useOnlyIngredients.
        suggestions.append(ParseSuggestionsForRootNode(answer, "ingredients"));
        return suggestions;
    });
}

QStringList SuggestionsJsonParser::ParseSuggestionsForRootNode(const Json &jObject, std::string_view rootNode)
{
    const Json *node = JsonTokens::Member(&jObject, rootNode);
    // A single value or an empty list suggests nothing; only a filled list is read.
    if (!JsonTokens::HasValues(node))
        return {};
    // Iterating a JSON object would yield its member values as if they were suggestions, so
    // whatever gets past the check above must be an array.
    if (!node->is_array())
        throw Json::type_error::create(302, std::string("suggestions need an array, but are ") + node->type_name(),
                                       node);
    QStringList texts;
    for (const Json &element : *node)
        texts.append(JsonTokens::Text(&element));
    return texts;
}

} // namespace Orzola
