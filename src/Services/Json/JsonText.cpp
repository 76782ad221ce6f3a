#include "Services/Json/JsonText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Orzola {

namespace {

using Json = JsonText::Json;

// The bytes a string cannot simply be copied over: controls, quote, backslash and non-ASCII.
constexpr std::array<bool, 256> specialBytes = [] {
    std::array<bool, 256> special{};
    for (std::size_t byte = 0; byte < special.size(); ++byte)
        special[byte] = byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
    return special;
}();

/// Thrown for what only the library writes as it does: text that is not UTF-8, binary values.
struct NeedsLibrary
{
};

// The library's compact dump, with plain strings copied whole instead of character by
// character: a recipe page spends a good part of its parse on its recipes' copies.
class Writer
{
public:
    explicit Writer(std::string &out)
        : m_out(out)
    {
    }

    void Write(const Json &token)
    {
        switch (token.type()) {
        case Json::value_t::object:
            WriteObject(token);
            return;
        case Json::value_t::array:
            WriteArray(token);
            return;
        case Json::value_t::string:
            WriteString(token.get_ref<const std::string &>());
            return;
        case Json::value_t::boolean:
            m_out += *token.get_ptr<const Json::boolean_t *>() ? "true" : "false";
            return;
        case Json::value_t::number_integer:
            WriteNumber(*token.get_ptr<const Json::number_integer_t *>());
            return;
        case Json::value_t::number_unsigned:
            WriteNumber(*token.get_ptr<const Json::number_unsigned_t *>());
            return;
        case Json::value_t::number_float:
            WriteFloat(*token.get_ptr<const Json::number_float_t *>());
            return;
        case Json::value_t::null:
            m_out += "null";
            return;
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
        }
        throw NeedsLibrary();
    }

private:
    // Whether none of eight bytes is special, tested at once; a false alarm only costs the
    // byte-by-byte test.
    static bool IsPlainWord(const char *bytes)
    {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = 0x8080808080808080;
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        const auto hasZeroByte = [](std::uint64_t value) { return (value - ones) & ~value & highs; };
        const std::uint64_t special = (word & highs) | ((word - ones * 0x20) & ~word & highs)
            | hasZeroByte(word ^ (ones * '"')) | hasZeroByte(word ^ (ones * '\\'));
        return special == 0;
    }

    void WriteObject(const Json &token)
    {
        m_out += '{';
        bool first = true;
        for (const auto &[key, value] : token.get_ref<const Json::object_t &>()) {
            if (!first)
                m_out += ',';
            first = false;
            WriteString(key);
            m_out += ':';
            Write(value);
        }
        m_out += '}';
    }

    void WriteArray(const Json &token)
    {
        m_out += '[';
        bool first = true;
        for (const Json &element : token.get_ref<const Json::array_t &>()) {
            if (!first)
                m_out += ',';
            first = false;
            Write(element);
        }
        m_out += ']';
    }

    // Valid UTF-8 is copied as it is; only quotes, backslashes and control characters are escaped.
    void WriteString(std::string_view text)
    {
        m_out += '"';
        std::size_t copied = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            if (i + sizeof(std::uint64_t) <= text.size() && IsPlainWord(text.data() + i)) {
                i += sizeof(std::uint64_t);
                continue;
            }
            const auto byte = static_cast<unsigned char>(text[i]);
            if (!specialBytes[byte]) {
                ++i;
                continue;
            }
            if (byte >= 0x80) {
                i += Utf8SequenceLength(text, i);
                continue;
            }
            m_out.append(text.substr(copied, i - copied));
            WriteEscape(byte);
            copied = ++i;
        }
        m_out.append(text.substr(copied));
        m_out += '"';
    }

    void WriteEscape(unsigned char byte)
    {
        switch (byte) {
        case '"': m_out += "\\\""; return;
        case '\\': m_out += "\\\\"; return;
        case '\b': m_out += "\\b"; return;
        case '\t': m_out += "\\t"; return;
        case '\n': m_out += "\\n"; return;
        case '\f': m_out += "\\f"; return;
        case '\r': m_out += "\\r"; return;
        default: break;
        }
        constexpr std::string_view hex = "0123456789abcdef";
        m_out += "\\u00";
        m_out += hex[byte >> 4];
        m_out += hex[byte & 0xF];
    }

    // The length of the well-formed sequence at i; anything else is left to the library.
    static std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
    {
        const auto at = [&](std::size_t offset) {
            return i + offset < text.size() ? static_cast<unsigned char>(text[i + offset]) : 0;
        };
        const unsigned char lead = at(0);
        const auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
        if (lead >= 0xC2 && lead <= 0xDF && continuation(at(1)))
            return 2;
        if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            if (at(1) >= low && at(1) <= high && continuation(at(2)))
                return 3;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            if (at(1) >= low && at(1) <= high && continuation(at(2)) && continuation(at(3)))
                return 4;
        }
        throw NeedsLibrary();
    }

    template <typename Integer>
    void WriteNumber(Integer value)
    {
        std::array<char, 24> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        m_out.append(buffer.data(), std::size_t(written.ptr - buffer.data()));
    }

    void WriteFloat(double value)
    {
        if (!std::isfinite(value)) {
            m_out += "null";
            return;
        }
        // The library's own shortest form, so "355.0" stays "355.0" and exponents look alike.
        std::array<char, 64> buffer{};
        const char *end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        m_out.append(buffer.data(), std::size_t(end - buffer.data()));
    }

    std::string &m_out;
};

} // namespace


QString JsonText::Compact(const Json &token)
{
    // One buffer per thread keeps its capacity from text to text.
    thread_local std::string text;
    text.clear();
    try {
        Writer(text).Write(token);
    } catch (const NeedsLibrary &) {
        text = token.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString JsonText::ForWarning(const Json &token)
{
    const QString compact = Compact(token);
    if (compact.size() > WarningLimit)
        return Capped(compact);
    return QString::fromStdString(token.dump(2, ' ', false, Json::error_handler_t::replace));
}

QString JsonText::Capped(const QString &json)
{
    if (json.size() <= WarningLimit)
        return json;
    return json.left(WarningLimit) + QStringLiteral("… (%1 characters in all)").arg(json.size());
}

} // namespace Orzola
