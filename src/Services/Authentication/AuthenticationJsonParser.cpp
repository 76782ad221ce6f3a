/*
 * Reads the service's JSON answers strictly and turns them into results, codes and users. Each
 * operation runs inside AsJsonException, so the JSON library's failures and those raised by Fail
 * leave as one exception type. ReadObject parses the text, Required or Present finds a member, and
 * small converters turn it into text, a number or a joined list. The parser holds no state; its
 * one side effect is the Facebook id that ParseUser stores, which comes last, after the required
 * members have been read.
 */
#include "Services/Authentication/AuthenticationJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Platform/BoundedJson.h"
#include "Services/Json/JsonTokens.h"
#include "Settings/AppSettings.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <string_view>

namespace Orzola {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view answerAccessTokenKey = "access_token";
constexpr std::string_view expiresKey = "expires";
constexpr std::string_view errorCodeKey = "errorCode";
constexpr std::string_view emailKey = "email";
constexpr std::string_view firstNameKey = "firstName";
constexpr std::string_view lastNameKey = "lastName";
constexpr std::string_view pictureUrlKey = "pictureUrl";
constexpr std::string_view userNameKey = "userName";
constexpr std::string_view newUserKey = "newUser";
constexpr std::string_view dislikesKey = "dislikes";
constexpr std::string_view attributesKey = "attributes";
constexpr std::string_view dietPreferenceKey = "diet-preference";
constexpr std::string_view allergyPreferenceKey = "allergy-preference";
constexpr std::string_view identitiesKey = "identities";
constexpr std::string_view facebookKey = "fb";
constexpr std::string_view idKey = "id";

constexpr QLatin1StringView dietPrefix("diet-");
constexpr QLatin1StringView allergyPrefix("allergy-");
constexpr QLatin1StringView joinedListSeparator(",");

// Throws the library's own exception type, so that AsJsonException wraps these failures exactly as
// it wraps the library's.
[[noreturn]] void Fail(const std::string &message)
{
    throw Json::type_error::create(302, message, nullptr);
}

// Only Json exceptions are translated; anything else passes through unchanged. The result of read
// must not refer into the parsed document, which is gone once read returns.
template <typename Read>
auto AsJsonException(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const Json::exception &) {
        throw JsonException(JsonException::ParseMessage, std::current_exception());
    }
}

Json ReadObject(const QString &jsonResult)
{
    Json root = Platform::BoundedJson::Parse<Json>(jsonResult.toStdString());
    // Valid JSON such as [] or 12 is refused here. Without this check, find would simply come up
    // empty on it and the failure would be reported as a missing key.
    if (!root.is_object())
        Fail(std::string("the answer is ") + root.type_name() + ", not an object");
    return root;
}

// A null member counts as present, so each caller decides what null means. The reference points
// into object and is valid only as long as that document.
const Json &Required(const Json &object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end())
        Fail("the required key \"" + std::string(key) + "\" is missing");
    return *found;
}

/// The member under key, or none when it is missing or null.
const Json *Present(const Json &object, std::string_view key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

/// A string as it is, a number or Boolean as its JSON text (a float keeps its fraction, so it
/// never passes for a whole number), and the empty text for null.
QString TextOf(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("");
    // Empty text comes back as an empty but non-null QString, as it does for null.
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        return text.empty() ? QStringLiteral("") : QString::fromStdString(text);
    }
    // The number 12 gives "12", while 12.0 gives "12.0", which ToInt64 then refuses.
    if (value.is_primitive())
        return QString::fromStdString(value.dump());
    Fail(std::string("a text is needed, but the value is ") + value.type_name());
}

qint64 ToInt64(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are allowed: " 42 " gives 42. Empty text, "42.0" and values beyond 64
    // bits leave ok false and fail.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        Fail("not a 64-bit integer: " + text.toStdString());
    return value;
}

/// The items' texts, each with every occurrence of prefix removed, joined with ",".
QString JoinedItems(const Json &array, QLatin1StringView prefix = {})
{
    if (!array.is_array())
        Fail(std::string("a list is needed, but the value is ") + array.type_name());
    QStringList items;
    // With the prefix "diet-", the list ["diet-vegan", "diet-paleo"] becomes "vegan,paleo". A null
    // item adds an empty entry, and a nested list or object fails in TextOf.
    for (const Json &item : array) {
        QString text = TextOf(item);
        if (!prefix.isEmpty())
            text.remove(prefix);
        items.append(text);
    }
    return items.isEmpty() ? QStringLiteral("") : items.join(joinedListSeparator);
}

/// Service names of the preference list under key; none when the profile has no such list.
QString Preferences(const Json &attributes, std::string_view key, QLatin1StringView prefix)
{
    // A missing or null list gives a null QString, whereas an empty list gives an empty, non-null
    // one.
    const Json *preferences = Present(attributes, key);
    return preferences ? JoinedItems(*preferences, prefix) : QString();
}

/// The service sends some picture addresses without a scheme ("//host/picture"); they are
/// loaded over https, never over plain http.
QString WithScheme(const QString &pictureUrl)
{
    // An empty address is returned as it is; otherwise it would become a bare "https:".
    if (pictureUrl.isEmpty() || pictureUrl.startsWith(QLatin1StringView("http:"), Qt::CaseInsensitive) ||
        pictureUrl.startsWith(QLatin1StringView("https:"), Qt::CaseInsensitive))
        return pictureUrl;
    return QLatin1StringView("https:") + pictureUrl;
}

// The identity is optional: a missing or oddly shaped part ends the search quietly and leaves the
// earlier setting in place. A null id is stored as empty text, but an id that is a list or an
// object fails the whole profile.
void KeepFacebookId(const Json &profile)
{
    const Json *identities = Present(profile, identitiesKey);
    if (!identities || !identities->is_object())
        return;
    const Json *facebook = Present(*identities, facebookKey);
    if (!facebook || !facebook->is_object())
        return;
    const auto id = facebook->find(idKey);
    if (id != facebook->end())
        AppSettings::UserFacebookId = TextOf(*id);
}

} // namespace

AuthenticationResult AuthenticationJsonParser::ParseAuthenticationResult(const QString &jsonResult) const
{
    return AsJsonException([&] {
        const Json answer = ReadObject(jsonResult);
        const QString token = TextOf(Required(answer, answerAccessTokenKey));
        // A success without a token would sign the user in with nothing to authenticate by.
        if (token.isEmpty())
            Fail("the access token is empty");
        // Going through text accepts both 3600 and "3600". A null expiry becomes empty text and
        // fails.
        const qint64 expiry = ToInt64(TextOf(Required(answer, expiresKey)));
        return AuthenticationResult(token, expiry);
    });
}

QString AuthenticationJsonParser::ParseAuthError(const QString &jsonResult) const
{
    // The temporary document lives until the end of the full expression, long enough for TextOf to
    // copy the code out of it.
    return AsJsonException([&] { return TextOf(Required(ReadObject(jsonResult), errorCodeKey)); });
}

User AuthenticationJsonParser::ParseUser(const QString &jsonResult) const
{
    return AsJsonException([&] {
        const Json profile = ReadObject(jsonResult);
        User user;
        user.Email = TextOf(Required(profile, emailKey));
        user.FirstName = TextOf(Required(profile, firstNameKey));
        user.LastName = TextOf(Required(profile, lastNameKey));
        user.PictureUrl = WithScheme(TextOf(Required(profile, pictureUrlKey)));
        user.Username = TextOf(Required(profile, userNameKey));
        user.IsNewUser = JsonTokens::ToBoolean(&Required(profile, newUserKey));
        // The key must exist, but its value may be null, which counts as no dislikes.
        const Json &dislikes = Required(profile, dislikesKey);
        user.DislikedIngredients = dislikes.is_null() ? QStringLiteral("") : JoinedItems(dislikes);
        const Json &attributes = Required(profile, attributesKey);
        if (!attributes.is_object())
            Fail(std::string("the attributes are ") + attributes.type_name() + ", not an object");
        user.Diets = Preferences(attributes, dietPreferenceKey, dietPrefix);
        user.Allergies = Preferences(attributes, allergyPreferenceKey, allergyPrefix);
        // Kept for last, so a profile that fails on a required member leaves the stored Facebook
        // id unchanged.
        KeepFacebookId(profile);
        return user;
    });
}

} // namespace Orzola
