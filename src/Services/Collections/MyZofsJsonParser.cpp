/*
 * Turns the collection endpoints' JSON text into recipes, collections or a success flag. Each
 * method parses the text, checks the shape of the root before reading from it, and builds its
 * result in a local variable, so a failure part way through hands the caller no partial result.
 * The parser holds no state between calls.
 */
#include "Services/Collections/MyZofsJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Platform/BoundedJson.h"
#include "Services/Json/JsonTokens.h"
#include "Services/Json/RecipeJsonParser.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <string_view>

namespace Orzola {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view collectionItemsKey = "collection-items";
constexpr std::string_view successKey = "success";

// Raises the library's own type error, so a wrong shape found here takes the same catch path as
// one found by nlohmann itself. The actual type is appended, as in "the collections need an array,
// but is object".
[[noreturn]] void Fail(const std::string &message, const Json &token)
{
    throw Json::type_error::create(302, message + ", but is " + token.type_name(), &token);
}

} // namespace

QList<Recipe> MyZofsJsonParser::ParseMyZofs(const QString &jsonString) const
{
    try {
        const Json root = RecipeJsonParser::LoadJsonFromString(jsonString);
        const Json *items = JsonTokens::Member(&root, collectionItemsKey);
        if (!items)
            throw Json::type_error::create(302, "the answer has no \"collection-items\"", &root);
        if (!items->is_array())
            Fail("\"collection-items\" needs an array", *items);
        QList<Recipe> recipes;
        // One unreadable item ends the loop by exception and drops the recipes read before it; an
        // empty array gives an empty list.
        for (const Json &item : *items)
            recipes.append(RecipeJsonParser::LoadRecipeFromJToken(item));
        return recipes;
    } catch (const JsonException &) {
        // Has to stand before the std::exception handler, so that an error already in the promised
        // type passes unchanged instead of being wrapped again.
        throw;
    } catch (const std::exception &) {
        // Keeps the original exception inside the new one, so its detail is not lost behind the
        // general message.
        throw JsonException(JsonException::ParseMessage, std::current_exception());
    }
}

QList<Collection> MyZofsJsonParser::ParseCollections(const QString &jsonString) const
{
    return JsonException::Guard([&] {
        const Json root = Platform::BoundedJson::Parse<Json>(jsonString.toStdString());
        if (!root.is_array())
            Fail("the collections need an array", root);
        QList<Collection> collections;
        for (const Json &element : root) {
            if (!element.is_object())
                Fail("a collection needs an object", element);
            collections.append(element.get<Collection>());
        }
        return collections;
    });
}

bool MyZofsJsonParser::ParseSuccess(const QString &jsonString) const
{
    return JsonException::Guard([&] {
        const Json root = Platform::BoundedJson::Parse<Json>(jsonString.toStdString());
        if (!root.is_object())
            Fail("the answer needs an object", root);
        // Stays empty when the object has no "success", and the comparison below then gives false.
        QString success;
        for (const auto &[key, value] : root.items()) {
            // Every member is read as a text, so a nested value fails the whole answer.
            const QString text = JsonTokens::Text(&value);
            if (key == successKey)
                success = text;
        }
        // " True " counts as success, while "yes" or "1" does not.
        return success.trimmed().compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
    });
}

} // namespace Orzola
