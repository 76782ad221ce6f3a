#include "Platform/BoundedJson.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace Orzola::Platform {

namespace {

struct Level
{
    bool isObject;
    std::size_t members;
};

constexpr bool littleEndian = std::endian::native == std::endian::little;

// The quotes and backslashes among eight bytes, one high bit each. The lowest bit set is always
// a real one (only bytes after it can be false alarms), so it tells where the first one is.
std::uint64_t QuotesAndBackslashes(const char *bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    const auto zeroBytes = [](std::uint64_t value) { return (value - ones) & ~value & highs; };
    return zeroBytes(word ^ (ones * '"')) | zeroBytes(word ^ (ones * '\\'));
}

} // namespace

void BoundedJson::CheckBounds(std::string_view text)
{
    // The structure outside strings is what the parser will build, so counting it suffices.
    std::array<Level, MaxDepth> levels{};
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (inString) {
            // Most of an answer is strings, and only a quote or a backslash matters in them.
            while (littleEndian && i + sizeof(std::uint64_t) <= text.size()) {
                if (const std::uint64_t found = QuotesAndBackslashes(text.data() + i)) {
                    i += std::size_t(std::countr_zero(found)) / 8;
                    break;
                }
                i += sizeof(std::uint64_t);
            }
            if (i >= text.size())
                break;
            const char c = text[i];
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        const char c = text[i];
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (depth >= MaxDepth)
                Refuse(i + 1, "the text nests too deeply");
            levels[depth++] = {c == '{', 1};
            break;
        case '}':
        case ']':
            if (depth > 0)
                --depth;
            break;
        case ',':
            if (depth > 0 && levels[depth - 1].isObject && ++levels[depth - 1].members > MaxMembers)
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
