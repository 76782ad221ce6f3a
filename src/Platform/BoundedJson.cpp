#include "Platform/BoundedJson.h"

#include "Platform/OrderedMembers.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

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

// The library's own tree, built as its reader builds it but with the members of each object
// gathered first and placed at once.
class OrderedTreeBuilder
{
public:
    using Json = nlohmann::ordered_json;

    explicit OrderedTreeBuilder(Json &root)
        : m_root(root)
    {
    }

    bool null() { return Place(nullptr); }
    bool boolean(bool value) { return Place(value); }
    bool number_integer(Json::number_integer_t value) { return Place(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Place(value); }
    bool number_float(Json::number_float_t value, const std::string &) { return Place(value); }
    bool string(std::string &value) { return Place(std::move(value)); }
    bool binary(Json::binary_t &) { return false; }

    bool start_object(std::size_t) { return Open(Json::value_t::object); }
    bool start_array(std::size_t) { return Open(Json::value_t::array); }

    bool key(std::string &key)
    {
        m_slot = &m_members[m_depth - 1].Add(std::move(key));
        return true;
    }

    bool end_object()
    {
        --m_depth;
        m_members[m_depth].MoveInto(*m_containers[m_depth]->get_ptr<Json::object_t *>());
        return true;
    }

    bool end_array()
    {
        --m_depth;
        return true;
    }

    template <typename Exception>
    bool parse_error(std::size_t position, const std::string &, const Exception &)
    {
        m_errorByte = position;
        return false;
    }

    std::size_t ErrorByte() const { return m_errorByte; }

private:
    template <typename Value>
    Json *Store(Value &&value)
    {
        if (m_depth == 0) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json &container = *m_containers[m_depth - 1];
        if (container.is_array()) {
            auto &array = *container.get_ptr<Json::array_t *>();
            return &array.emplace_back(std::forward<Value>(value));
        }
        *m_slot = Json(std::forward<Value>(value));
        return m_slot;
    }

    template <typename Value>
    bool Place(Value &&value)
    {
        Store(std::forward<Value>(value));
        return true;
    }

    bool Open(Json::value_t type)
    {
        // The bounds were checked before; this only keeps the arrays in range.
        if (m_depth >= BoundedJson::MaxDepth)
            return false;
        Json *container = Store(type);
        m_containers[m_depth++] = container;
        return true;
    }

    Json &m_root;
    // The containers open at each depth; none moves while a deeper one is open.
    std::array<Json *, BoundedJson::MaxDepth> m_containers{};
    std::array<OrderedMembers, BoundedJson::MaxDepth> m_members;
    std::size_t m_depth = 0;
    Json *m_slot = nullptr;
    std::size_t m_errorByte = 0;
};

} // namespace

nlohmann::ordered_json BoundedJson::ParseOrdered(std::string_view text)
{
    nlohmann::ordered_json root;
    OrderedTreeBuilder builder(root);
    if (!nlohmann::ordered_json::sax_parse(text.data(), text.data() + text.size(), &builder))
        Refuse(builder.ErrorByte(), "the text is not valid JSON");
    return root;
}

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
