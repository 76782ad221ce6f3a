#pragma once

#include "Services/Search/SearchResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace Orzola {

/// Reads the search endpoint's answer into a `SearchResult`.
class SearchRecipeJsonParser
{
public:
    using Json = nlohmann::ordered_json;

    SearchRecipeJsonParser() = delete;

    /// The whole page or a `JsonException`: text that is not JSON, a root that is not an object,
    /// no "matches" array or a "totalMatchCount" that is not a 32-bit integer (missing or null
    /// counts as 0). Recipes whose fields are not as expected are kept and reported as warnings.
    static SearchResult ParseSearchResult(const QString &jsonString);
    /// ParseSearchResult of the answer's body as it came, UTF-8.
    static SearchResult ParseSearchResult(const QByteArray &utf8);
};

} // namespace Orzola
