#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace Orzola {

/// The texts made of a service answer's token tree. Indentation grows with the nesting of
/// every line, so a recipe's own copy is compact and a warning's copy is capped.
class JsonText
{
public:
    using Json = nlohmann::ordered_json;

    /// Most characters of JSON that a warning carries.
    static constexpr qsizetype WarningLimit = 16 * 1024;

    JsonText() = delete;

    /// The token as compact JSON; invalid UTF-8 becomes replacement characters.
    static QString Compact(const Json &token);
    /// The token for a warning: indented while its compact text is within WarningLimit,
    /// else the compact text cut there.
    static QString ForWarning(const Json &token);
    /// The text cut to WarningLimit characters, marked where it was cut.
    static QString Capped(const QString &json);
};

} // namespace Orzola
