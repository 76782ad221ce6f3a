/*
 * Reads single values out of a parsed JSON tree through pointers that may be null. Member finds a
 * token, Text turns a scalar into a string, and ToInt32 parses such a string, so a whole number
 * and its quoted form give the same result. Null passes through Text as a null string but makes a
 * lookup fail, so a missing leaf is harmless while a missing parent throws.
 */
#include "Services/Json/JsonTokens.h"

#include <array>
#include <charconv>

namespace Orzola {

namespace {

using Json = JsonTokens::Json;

[[noreturn]] void Fail(const std::string &message, const Json *token)
{
    if (token)
        throw Json::type_error::create(302, message + ", but is " + token->type_name(), token);
    throw Json::type_error::create(302, message + ", but there is no token", nullptr);
}

QString ShortestText(double value)
{
    // The shortest round-trip form of a double takes at most 24 characters, so 32 are enough. 4.0
    // gives "4", which ToInt32 accepts; 4.5 gives "4.5", which it refuses.
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
}

} // namespace

const Json *JsonTokens::Member(const Json *token, std::string_view key)
{
    if (!token || !token->is_object())
        Fail("a key can only be looked up on an object", token);
    const auto found = token->find(key);
    return found == token->end() ? nullptr : &*found;
}

QString JsonTokens::Text(const Json *token)
{
    if (!token || token->is_null())
        return QString();
    if (token->is_string()) {
        const auto &text = token->get_ref<const std::string &>();
        // An empty text is kept apart from no text.
        return text.empty() ? QStringLiteral("") : QString::fromStdString(text);
    }
    if (token->is_number_float())
        return ShortestText(token->get<double>());
    if (token->is_number() || token->is_boolean())
        return QString::fromStdString(token->dump());
    Fail("a text needs a value", token);
}

bool JsonTokens::HasValues(const Json *token)
{
    return token && (token->is_object() || token->is_array()) && !token->empty();
}

// The pointers lead into the given tree, so they are valid only while it lives unchanged.
std::vector<const Json *> JsonTokens::Children(const Json &token)
{
    std::vector<const Json *> children;
    if (token.is_array()) {
        for (const Json &element : token)
            children.push_back(&element);
    } else if (token.is_object()) {
        children.assign(token.size(), nullptr);
    }
    return children;
}

int JsonTokens::ToInt32(const QString &text)
{
    // Only a null text counts as absent; an empty one goes on to toInt and fails.
    if (text.isNull())
        return 0;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw Json::type_error::create(302, "not a 32-bit integer: " + text.toStdString(), nullptr);
    return value;
}

bool JsonTokens::ToBoolean(const Json *token)
{
    if (token && token->is_boolean())
        return token->get<bool>();
    if (token && token->is_string()) {
        const QString text = Text(token).trimmed();
        if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    Fail("a Boolean is needed", token);
}

} // namespace Orzola
