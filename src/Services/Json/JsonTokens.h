#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace Orzola {

/// Tolerant reading of a service answer's token tree. A token is a pointer into the tree;
/// nullptr is no token. Every failure throws nlohmann's type_error, which the readers catch
/// field by field.
class JsonTokens
{
public:
    using Json = nlohmann::ordered_json;

    JsonTokens() = delete;

    /// The member under key, matched exactly; no token when the object has none. Fails on
    /// anything but an object, no token included.
    static const Json *Member(const Json *token, std::string_view key);
    /// No text for no token or null; a string's value; a number's or Boolean's invariant text
    /// (a float in its shortest exact form, 2.0 as "2"). Fails for an object or an array.
    static QString Text(const Json *token);
    /// An object or an array with at least one child.
    static bool HasValues(const Json *token);
    /// An array's elements, or one entry per member of an object. An object's members have no
    /// keys of their own, so each is given as no token and fails every lookup.
    static std::vector<const Json *> Children(const Json &token);
    /// The text as a 32-bit integer: no text gives 0; blanks around and a sign are allowed;
    /// any other text fails.
    static int ToInt32(const QString &text);
    /// A Boolean, or the text "true" or "false" in any letter case.
    static bool ToBoolean(const Json *token);
};

} // namespace Orzola
