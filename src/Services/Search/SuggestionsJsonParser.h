#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace Orzola {

/// Reads the suggestion endpoint's answer: query suggestions under "searches", ingredient
/// suggestions under "ingredients".
class SuggestionsJsonParser
{
public:
    using Json = nlohmann::ordered_json;

    SuggestionsJsonParser() = delete;

    /// The query suggestions (left out with `useOnlyIngredients`), then the ingredient
    /// suggestions, each in the answer's order. No text or an empty one gives an empty list;
    /// an answer that is not a JSON object, or whose non-empty lists are not lists of texts,
    /// fails with the JSON reader's own exception.
    static QStringList ParseSuggestions(const QString &jsonString, bool useOnlyIngredients);

private:
    static QStringList ParseSuggestionsForRootNode(const Json &jObject, std::string_view rootNode);
};

} // namespace Orzola
