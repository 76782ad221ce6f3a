#include "Services/Json/SlicedJson.h"

#include "Platform/BoundedJson.h"
#include "Platform/OrderedMembers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace Orzola {

namespace {

using Json = SlicedJson::Json;
using Bounds = Platform::BoundedJson;

struct Level
{
    Json *container = nullptr;
    bool isArray = false;
    // The array whose elements are cut.
    bool isSliced = false;
    // Elements or members so far.
    std::size_t count = 0;
};

template <typename Integer>
std::size_t DumpedLength(Integer value)
{
    std::array<char, 24> digits{};
    return std::size_t(std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr - digits.data());
}

// Whether the library writes the float back as the answer wrote it.
bool DumpedAsWritten(double value, std::string_view written)
{
    if (!std::isfinite(value))
        return false;
    std::array<char, 64> text{};
    const char *end = nlohmann::detail::to_chars(text.data(), text.data() + text.size(), value);
    return std::string_view(text.data(), std::size_t(end - text.data())) == written;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Builds the tree as the library's own reader does, refusing what BoundedJson refuses, and
// counts the bytes of the tree's compact text as it goes. No piece of text is shorter than
// its compact form (a float is compared as it is), and only a piece that is its compact form
// is as short: so when the count equals the text's length, the text is the compact text and
// the counts at each sliced element's ends are where it lies.
class Builder
{
public:
    Builder(Json &root, std::string_view arrayKey)
        : m_root(root)
        , m_arrayKey(arrayKey)
    {
    }

    bool null() { return Scalar(nullptr, 4); }
    bool boolean(bool value) { return Scalar(value, value ? 4 : 5); }
    bool number_integer(Json::number_integer_t value) { return Scalar(value, DumpedLength(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Scalar(value, DumpedLength(value)); }

    bool number_float(Json::number_float_t value, const std::string &written)
    {
        if (!DumpedAsWritten(value, written))
            m_differs = true;
        return Scalar(value, written.size());
    }

    // A string needing escapes counts short, so any text with an escape is longer than the count.
    bool string(std::string &value) { return Scalar(value, value.size() + 2); }

    bool binary(Json::binary_t &) { return false; }

    bool start_object(std::size_t) { return Open(Json::value_t::object); }
    bool start_array(std::size_t) { return Open(Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string &key)
    {
        Level &level = m_levels[m_depth - 1];
        if (level.count++ > 0)
            ++m_length;
        if (level.count > Bounds::MaxMembers)
            return false;
        m_length += key.size() + 3;
        m_keyIsSliced = m_depth == 1 && key == m_arrayKey;
        m_member = &m_members[m_depth - 1].Add(std::move(key));
        return true;
    }

    template <typename Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &)
    {
        return false;
    }

    std::vector<std::string_view> Elements(std::string_view text) const
    {
        std::size_t lead = 0;
        while (lead < text.size() && IsBlank(text[lead]))
            ++lead;
        std::size_t end = text.size();
        while (end > lead && IsBlank(text[end - 1]))
            --end;
        std::vector<std::string_view> elements;
        if (m_differs || m_length != end - lead)
            return elements;
        elements.reserve(m_spans.size());
        for (const auto &[from, to] : m_spans)
            elements.push_back(text.substr(lead + from, to - from));
        return elements;
    }

private:
    // The comma before an array's element, and where a sliced element starts.
    Level *BeforeValue()
    {
        if (m_depth == 0)
            return nullptr;
        Level &level = m_levels[m_depth - 1];
        if (level.isArray && level.count++ > 0)
            ++m_length;
        if (level.isSliced)
            m_spans.emplace_back(m_length, m_length);
        return &level;
    }

    void AfterValue(const Level *level)
    {
        if (level && level->isSliced)
            m_spans.back().second = m_length;
    }

    template <typename Value>
    Json *Place(Level *level, Value &&value)
    {
        if (!level) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        if (level->isArray) {
            auto &array = *level->container->get_ptr<Json::array_t *>();
            array.emplace_back(std::forward<Value>(value));
            return &array.back();
        }
        *m_member = Json(std::forward<Value>(value));
        return m_member;
    }

    template <typename Value>
    bool Scalar(Value &&value, std::size_t length)
    {
        Level *level = BeforeValue();
        Place(level, std::forward<Value>(value));
        m_length += length;
        AfterValue(level);
        return true;
    }

    bool Open(Json::value_t type)
    {
        if (m_depth >= Bounds::MaxDepth)
            return false;
        const bool sliced = type == Json::value_t::array && m_depth == 1 && m_keyIsSliced;
        Level *parent = BeforeValue();
        Json *container = Place(parent, type);
        ++m_length;
        if (sliced)
            m_spans.clear();
        m_levels[m_depth++] = {container, type == Json::value_t::array, sliced, 0};
        return true;
    }

    bool Close()
    {
        ++m_length;
        --m_depth;
        if (!m_levels[m_depth].isArray) {
            // A repeated key keeps its first place and its last value, written once.
            if (m_members[m_depth].MoveInto(*m_levels[m_depth].container->get_ptr<Json::object_t *>()))
                m_differs = true;
        }
        AfterValue(m_depth > 0 ? &m_levels[m_depth - 1] : nullptr);
        return true;
    }

    Json &m_root;
    std::string_view m_arrayKey;
    std::array<Level, Bounds::MaxDepth> m_levels{};
    // The members of the object open at each depth, held until it closes.
    std::array<Platform::OrderedMembers, Bounds::MaxDepth> m_members;
    std::size_t m_depth = 0;
    Json *m_member = nullptr;
    bool m_keyIsSliced = false;
    // The bytes of the compact text so far.
    std::size_t m_length = 0;
    bool m_differs = false;
    std::vector<std::pair<std::size_t, std::size_t>> m_spans;
};

} // namespace

SlicedJson::Parsed SlicedJson::Parse(std::string_view text, std::string_view arrayKey)
{
    Parsed parsed;
    Builder builder(parsed.Root, arrayKey);
    if (!Json::sax_parse(text.data(), text.data() + text.size(), &builder))
        // Refused or malformed: the usual reader fails for it in its own words.
        return {Platform::BoundedJson::Parse<Json>(text), {}};
    parsed.Elements = builder.Elements(text);
    return parsed;
}

} // namespace Orzola
