#include "Platform/BoundedJson.h"

#include <vector>

namespace Orzola::Platform {

namespace {

struct Level
{
    bool isObject;
    std::size_t members;
};

} // namespace

void BoundedJson::CheckBounds(std::string_view text)
{
    // The structure outside strings is what the parser will build, so counting it suffices.
    std::vector<Level> levels;
    levels.reserve(MaxDepth);
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (levels.size() >= MaxDepth)
                Refuse(i + 1, "the text nests too deeply");
            levels.push_back({c == '{', 1});
            break;
        case '}':
        case ']':
            if (!levels.empty())
                levels.pop_back();
            break;
        case ',':
            if (!levels.empty() && levels.back().isObject && ++levels.back().members > MaxMembers)
                Refuse(i + 1, "an object has too many members");
            break;
        default:
            break;
        }
    }
}

void BoundedJson::Refuse(std::size_t byte, const char *reason)
{
    throw nlohmann::json::parse_error::create(101, byte, reason, nullptr);
}

} // namespace Orzola::Platform
