#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace Orzola {

/// A token tree as indented text: the text of nlohmann's dump(2, ' ', false, replace), made
/// without its character-by-character escaping, which costs a recipe page about a third of
/// its parse.
class IndentedJson
{
public:
    using Json = nlohmann::ordered_json;

    IndentedJson() = delete;

    static QString Text(const Json &token);
};

} // namespace Orzola
