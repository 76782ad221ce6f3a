#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace Orzola::Platform {

/// The one way in for JSON text from outside the process (service answers, local files).
/// Its nesting and the members of each object are bounded before the text is parsed, since
/// deep nesting exhausts the stack; an ordered tree is built in time linear in the text, where
/// the library's own reader looks each key up among the members read so far. Failures carry
/// fixed texts and never an excerpt of the input, which may hold a secret.
class BoundedJson
{
public:
    static constexpr std::size_t MaxDepth = 64;
    static constexpr std::size_t MaxMembers = 4096;

    BoundedJson() = delete;

    /// Throws nlohmann's parse_error for malformed text and for text beyond the bounds.
    template <typename Json>
    static Json Parse(std::string_view text)
    {
        CheckBounds(text);
        if constexpr (std::is_same_v<Json, nlohmann::ordered_json>) {
            return ParseOrdered(text);
        } else {
            try {
                return Json::parse(text);
            } catch (const nlohmann::json::parse_error &failure) {
                Refuse(failure.byte, "the text is not valid JSON");
            }
        }
    }

    /// A discarded value where Parse throws.
    template <typename Json>
    static Json ParseOrDiscarded(std::string_view text) noexcept
    {
        try {
            CheckBounds(text);
            if constexpr (std::is_same_v<Json, nlohmann::ordered_json>)
                return ParseOrdered(text);
            else
                return Json::parse(text, nullptr, false);
        } catch (const nlohmann::json::exception &) {
            return Json(Json::value_t::discarded);
        } catch (const std::bad_alloc &) {
            return Json(Json::value_t::discarded);
        }
    }

    /// Throws parse_error when the text nests deeper than MaxDepth or an object of it has
    /// more than MaxMembers members; the text need not be valid JSON.
    static void CheckBounds(std::string_view text);

private:
    /// Parse for an ordered tree, of text within the bounds.
    static nlohmann::ordered_json ParseOrdered(std::string_view text);
    [[noreturn]] static void Refuse(std::size_t byte, const char *reason);
};

} // namespace Orzola::Platform
