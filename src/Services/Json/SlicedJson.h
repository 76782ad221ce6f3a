#pragma once

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace Orzola {

/// A service answer read as Platform::BoundedJson reads it (the same tree, bounds and
/// failures), with the compact text of each element of one array of its root object cut from
/// the answer itself when the answer is exactly its tree's compact text, as a compact answer
/// is: writing a page's recipes again took a good part of reading the page.
class SlicedJson
{
public:
    using Json = nlohmann::ordered_json;

    struct Parsed
    {
        Json Root;
        /// Views into the text, one per element of the array, in order; none when the text
        /// differs from the tree's compact text (blanks, escapes, numbers written otherwise,
        /// repeated keys) or has no such array.
        std::vector<std::string_view> Elements;
    };

    SlicedJson() = delete;

    /// The tree of the text, or BoundedJson::Parse's failure for it; arrayKey names the root
    /// object's member whose elements are cut.
    static Parsed Parse(std::string_view text, std::string_view arrayKey);
};

} // namespace Orzola
