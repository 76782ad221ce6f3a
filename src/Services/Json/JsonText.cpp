#include "Services/Json/JsonText.h"

#include <algorithm>
#include <array>
#include <bit>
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

constexpr bool littleEndian = std::endian::native == std::endian::little;

/// Thrown for what only the library writes as it does: text that is not UTF-8, binary values.
struct NeedsLibrary
{
};

// The library's compact dump, with plain strings copied eight bytes at a time instead of
// character by character: a recipe page spends a good part of its parse on its recipes' copies.
// The text goes into a buffer that is sized before each piece, not checked byte by byte.
class Writer
{
public:
    explicit Writer(std::string &buffer)
        : m_buffer(buffer)
    {
        if (m_buffer.size() < minimumSize)
            m_buffer.resize(minimumSize);
        m_next = m_buffer.data();
        m_end = m_next + m_buffer.size();
    }

    std::string_view Written() const { return {m_buffer.data(), std::size_t(m_next - m_buffer.data())}; }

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
            WriteWord(*token.get_ptr<const Json::boolean_t *>() ? "true" : "false");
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
            WriteWord("null");
            return;
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
        }
        throw NeedsLibrary();
    }

private:
    static constexpr std::size_t minimumSize = 16 * 1024;
    // Most bytes one escaped input byte becomes: \u00XX.
    static constexpr std::size_t longestEscape = 6;

    // The special bytes among eight, one high bit each. The lowest bit set is always a real
    // one (only bytes after it can be false alarms), so it tells how many plain bytes lead.
    static std::uint64_t SpecialBytes(std::uint64_t word)
    {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = 0x8080808080808080;
        const auto zeroBytes = [](std::uint64_t value) { return (value - ones) & ~value & highs; };
        return (word & highs) | ((word - ones * 0x20) & ~word & highs) | zeroBytes(word ^ (ones * '"')) |
               zeroBytes(word ^ (ones * '\\'));
    }

    // Room for at least `bytes` more; the buffer keeps its size for the next text.
    void Reserve(std::size_t bytes)
    {
        if (std::size_t(m_end - m_next) < bytes)
            Grow(bytes);
    }

    void Grow(std::size_t bytes)
    {
        const std::size_t used = std::size_t(m_next - m_buffer.data());
        m_buffer.resize(std::max(m_buffer.size() * 2, used + bytes));
        m_next = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }

    void Put(char c)
    {
        Reserve(1);
        *m_next++ = c;
    }

    void WriteWord(std::string_view word)
    {
        Reserve(word.size());
        std::memcpy(m_next, word.data(), word.size());
        m_next += word.size();
    }

    void WriteObject(const Json &token)
    {
        Put('{');
        bool first = true;
        for (const auto &[key, value] : token.get_ref<const Json::object_t &>()) {
            if (!first)
                Put(',');
            first = false;
            WriteString(key);
            Put(':');
            Write(value);
        }
        Put('}');
    }

    void WriteArray(const Json &token)
    {
        Put('[');
        bool first = true;
        for (const Json &element : token.get_ref<const Json::array_t &>()) {
            if (!first)
                Put(',');
            first = false;
            Write(element);
        }
        Put(']');
    }

    // Valid UTF-8 is copied as it is; only quotes, backslashes and control characters are escaped.
    void WriteString(std::string_view text)
    {
        // Quotes, every byte escaped, and the eight a word store may write past the last.
        Reserve(text.size() * longestEscape + 2 + sizeof(std::uint64_t));
        char *out = m_next;
        *out++ = '"';
        const char *in = text.data();
        std::size_t i = 0;
        while (i < text.size()) {
            // Eight bytes are copied at once; only those before the first special one count.
            // The last few of a longer string are the end of its last eight, shifted down.
            if (littleEndian && text.size() >= sizeof(std::uint64_t)) {
                const std::size_t left = std::min(text.size() - i, sizeof(std::uint64_t));
                std::uint64_t word = 0;
                std::memcpy(&word, in + i + left - sizeof word, sizeof word);
                word >>= 8 * (sizeof word - left);
                std::memcpy(out, &word, sizeof word);
                const std::uint64_t special = SpecialBytes(word) & (~std::uint64_t(0) >> (8 * (sizeof word - left)));
                const std::size_t plain = special ? std::size_t(std::countr_zero(special)) / 8 : left;
                out += plain;
                i += plain;
                if (plain == left)
                    continue;
            }
            const auto byte = static_cast<unsigned char>(in[i]);
            if (!specialBytes[byte]) {
                *out++ = in[i++];
                continue;
            }
            if (byte >= 0x80) {
                const std::size_t length = Utf8SequenceLength(text, i);
                std::memcpy(out, in + i, length);
                out += length;
                i += length;
                continue;
            }
            out = WriteEscape(out, byte);
            ++i;
        }
        *out++ = '"';
        m_next = out;
    }

    static char *WriteEscape(char *out, unsigned char byte)
    {
        const auto two = [&](char second) {
            *out++ = '\\';
            *out++ = second;
            return out;
        };
        switch (byte) {
        case '"':
            return two('"');
        case '\\':
            return two('\\');
        case '\b':
            return two('b');
        case '\t':
            return two('t');
        case '\n':
            return two('n');
        case '\f':
            return two('f');
        case '\r':
            return two('r');
        default:
            break;
        }
        constexpr std::string_view hex = "0123456789abcdef";
        std::memcpy(out, "\\u00", 4);
        out[4] = hex[byte >> 4];
        out[5] = hex[byte & 0xF];
        return out + longestEscape;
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
        constexpr std::size_t longest = 24;
        Reserve(longest);
        m_next = std::to_chars(m_next, m_next + longest, value).ptr;
    }

    void WriteFloat(double value)
    {
        if (!std::isfinite(value)) {
            WriteWord("null");
            return;
        }
        // The library's own shortest form, so "355.0" stays "355.0" and exponents look alike.
        constexpr std::size_t longest = 64;
        Reserve(longest);
        m_next = nlohmann::detail::to_chars(m_next, m_next + longest, value);
    }

    std::string &m_buffer;
    char *m_next = nullptr;
    char *m_end = nullptr;
};

} // namespace

QString JsonText::Compact(const Json &token)
{
    // One buffer per thread keeps its capacity from text to text.
    thread_local std::string buffer;
    try {
        Writer writer(buffer);
        writer.Write(token);
        const std::string_view text = writer.Written();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    } catch (const NeedsLibrary &) {
        const std::string text = token.dump(-1, ' ', false, Json::error_handler_t::replace);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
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
