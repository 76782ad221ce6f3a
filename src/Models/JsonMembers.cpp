/*
 * Reads model members out of parsed JSON and builds JSON values for writing them back. Each named
 * Read overload looks its member up through Find, converts the value and assigns the target last,
 * so neither a missing member nor a failed conversion changes the target. Values of the wrong kind
 * end in nlohmann's type_error, mostly through FailType. The From functions go the other way and
 * keep null apart from empty, as ToText does when reading. Nothing is held between calls.
 */
#include "Models/JsonMembers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace Orzola {

namespace {

using Json = JsonMembers::Json;

// Folds only A to Z, so "serverId" equals "ServerId" whatever the locale, and the bytes of
// non-ASCII UTF-8 characters are compared unchanged. Texts of different length are unequal.
bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right)
{
    const auto lower = [](char character) {
        return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    };
    return std::ranges::equal(left, right, [&](char a, char b) { return lower(a) == lower(b); });
}

// Being noreturn, it can end functions such as ToText that have no value left to return. 302 is
// the id nlohmann itself uses for a type mismatch.
[[noreturn]] void FailType(const Json &value, const std::string &expected)
{
    throw Json::type_error::create(302, "type must be " + expected + ", but is " + value.type_name(), &value);
}

} // namespace

const Json *JsonMembers::Find(const Json &object, std::string_view name)
{
    // Without this check an array or a null would pass for an object lacking the member, because
    // nlohmann's find returns end() for them.
    RequireObject(object);
    if (const auto exact = object.find(std::string(name)); exact != object.end())
        return &*exact;
    // Runs only when no exact name exists: asked for "Id", {"id":1,"Id":2} gives 2. Among several
    // inexact matches the first in document order wins, as ordered_json keeps insertion order. The
    // returned pointer leads into the object and must not outlive it or a change to it.
    for (const auto &[key, value] : object.items()) {
        if (EqualIgnoringAsciiCase(key, name))
            return &value;
    }
    return nullptr;
}

void JsonMembers::RequireObject(const Json &value)
{
    if (!value.is_object())
        FailType(value, "object");
}

void JsonMembers::RequireArray(const Json &value)
{
    if (!value.is_array())
        FailType(value, "array");
}

QString JsonMembers::ToText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        // An empty text is kept apart from null.
        return text.empty() ? QStringLiteral("") : QString::fromStdString(text);
    }
    // 12 becomes "12" and true becomes "true"; arrays and objects fall through to the failure.
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    FailType(value, "string");
}

void JsonMembers::Read(const Json &object, std::string_view name, QString &target)
{
    if (const Json *member = Find(object, name))
        target = ToText(*member);
}

void JsonMembers::Read(const Json &object, std::string_view name, QStringList &target)
{
    const Json *member = Find(object, name);
    if (!member)
        return;
    // Collected aside, so an element that fails in the middle leaves the target's old list intact.
    QStringList texts;
    if (!member->is_null()) {
        RequireArray(*member);
        for (const Json &item : *member)
            texts.append(ToText(item));
    }
    target = texts;
}

void JsonMembers::Read(const Json &object, std::string_view name, std::optional<QStringList> &target)
{
    const Json *member = Find(object, name);
    if (!member)
        return;
    if (member->is_null()) {
        target.reset();
        return;
    }
    // The member is present and not null here, so the list overload fills the texts or throws. An
    // empty array therefore gives a list with no entries, which differs from no list.
    QStringList texts;
    Read(object, name, texts);
    target = texts;
}

void JsonMembers::Read(const Json &object, std::string_view name, int &target)
{
    const Json *member = Find(object, name);
    if (!member)
        return;
    if (member->is_number_integer()) {
        // Unsigned values need their own comparison: read as qint64, 18446744073709551615 would
        // turn into -1 and pass. 3000000000 is above 2147483647 and is refused rather than cut
        // down.
        const bool inRange = member->is_number_unsigned()
                                 ? member->get<quint64>() <= quint64(std::numeric_limits<int>::max())
                                 : member->get<qint64>() >= std::numeric_limits<int>::min() &&
                                       member->get<qint64>() <= std::numeric_limits<int>::max();
        if (!inRange)
            throw Json::type_error::create(302, "number out of the 32-bit range", member);
        target = member->get<int>();
        return;
    }
    // "42" reads as 42, while "4.2", an empty text or a number too large for int leaves ok false
    // and fails below. A JSON 5.0 fails too, since it is stored as a floating-point number, and so
    // does null.
    if (member->is_string()) {
        bool ok = false;
        const int value = QString::fromStdString(member->get<std::string>()).toInt(&ok);
        if (ok) {
            target = value;
            return;
        }
    }
    FailType(*member, "an integer");
}

void JsonMembers::Read(const Json &object, std::string_view name, bool &target)
{
    // get does the type check itself: null, numbers and texts such as "true" throw type_error.
    if (const Json *member = Find(object, name))
        target = member->get<bool>();
}

void JsonMembers::Read(const Json &object, std::string_view name, float &target)
{
    const Json *member = Find(object, name);
    if (!member)
        return;
    // Integers are accepted and converted, but number texts are not, unlike for int and Decimal.
    if (!member->is_number())
        FailType(*member, "number");
    target = static_cast<float>(member->get<double>());
}

void JsonMembers::Read(const Json &object, std::string_view name, Decimal &target)
{
    const Json *member = Find(object, name);
    if (!member)
        return;
    // The overflow is rethrown as type_error, so callers have one kind of exception to expect for
    // an unusable value.
    if (member->is_number_float()) {
        try {
            target = Decimal::FromDouble(member->get<double>());
        } catch (const std::overflow_error &) {
            throw Json::type_error::create(302, "number out of the decimal range", member);
        }
        return;
    }
    // Integers go through their text rather than double, which would round 9007199254740993 to
    // 9007199254740992.
    if (member->is_number() || member->is_string()) {
        const std::string text = member->is_string() ? member->get<std::string>() : member->dump();
        if (const std::optional<Decimal> value = Decimal::Parse(QString::fromStdString(text))) {
            target = *value;
            return;
        }
    }
    FailType(*member, "a decimal number");
}

void JsonMembers::Read(const Json &object, std::string_view name, QByteArray &target)
{
    const Json *member = Find(object, name);
    if (!member)
        return;
    if (member->is_null()) {
        target = QByteArray();
        return;
    }
    if (!member->is_string())
        FailType(*member, "string");
    // With this option a character outside the Base64 alphabet makes the result false; by default
    // it would be skipped and the damaged text decoded anyway.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(member->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        FailType(*member, "Base64 text");
    target = *decoded;
}

Json JsonMembers::FromText(const QString &text)
{
    if (text.isNull())
        return nullptr;
    return text.toStdString();
}

Json JsonMembers::FromTextList(const QStringList &texts)
{
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(FromText(text));
    return array;
}

Json JsonMembers::FromTextList(const std::optional<QStringList> &texts)
{
    return texts ? FromTextList(*texts) : Json();
}

Json JsonMembers::FromFloat(float value)
{
    // The float's shortest text, so 0.1f is written as 0.1 rather than 0.10000000149011612.
    std::array<char, 32> buffer{};
    // to_chars writes no terminator, so written.ptr marks where the text ends for from_chars.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    double wide = value;
    std::from_chars(buffer.data(), written.ptr, wide);
    return wide;
}

// A whole number written this way is read back by the Decimal overload through its text branch,
// one with decimals through its double branch.
Json JsonMembers::FromDecimal(const Decimal &value)
{
    // Parsing the invariant text gives an integer where the value has no decimals.
    return Json::parse(value.ToString().toStdString());
}

Json JsonMembers::FromBytes(const QByteArray &bytes)
{
    // An empty array that is not null is written as an empty text instead.
    if (bytes.isNull())
        return nullptr;
    return bytes.toBase64().toStdString();
}

} // namespace Orzola
