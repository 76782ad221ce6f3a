/*
 * Turns one recipe's JSON into Recipe fields in separate passes: LoadRecipe fills the basics and
 * stores the text in recipe.Json, and the ingredient, nutrient and direction passes can later read
 * that text back through TreeOf. Each pass collects bad fields in a FailedKeys, whose Guard
 * swallows a failed read so that the next one still runs, and ends with one Report. A read left
 * outside a Guard ends the whole pass, and AsJsonException turns what it throws into a
 * JsonException. The analytics service behind the warnings is static state shared by the passes.
 */
#include "Services/Json/RecipeJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Platform/BoundedJson.h"
#include "Services/Json/AnswerReading.h"
#include "Services/Json/HtmlEntityDecoder.h"
#include "Services/Json/JsonText.h"
#include "Services/Json/JsonTokens.h"
#include "Services/Json/Utf8Answer.h"
#include "Services/ServicesLogging.h"
#include "Settings/AppSettings.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace Orzola {

namespace {

using Json = RecipeJsonParser::Json;

constexpr std::string_view idKey = "id";
constexpr std::string_view collectionsKey = "collections";
constexpr std::string_view nameKey = "name";
constexpr std::string_view sourceKey = "source";
constexpr std::string_view imagesKey = "images";
constexpr std::string_view resizableImageUrlKey = "resizableImageUrl";
constexpr std::string_view zofsKey = "zofs";
constexpr std::string_view numberOfServingsKey = "numberOfServings";
constexpr std::string_view ingredientLinesKey = "ingredientLines";
constexpr std::string_view ingredientKey = "ingredient";
constexpr std::string_view wholeLineKey = "wholeLine";
constexpr std::string_view amountKey = "amount";
constexpr std::string_view quantityKey = "quantity";
constexpr std::string_view unitKey = "unit";
constexpr std::string_view nutritionEstimatesKey = "nutritionEstimates";
constexpr std::string_view attributeKey = "attribute";
constexpr std::string_view displayKey = "display";
constexpr std::string_view totalTimeInSecondsKey = "totalTimeInSeconds";

struct NutrientCode
{
    std::string_view code;
    QLatin1StringView name;
};

// Codes match exactly and by case, so "fat" finds nothing. The array size must equal the number of
// entries: a spare slot would hold an empty code, and an estimate without an attribute, whose code
// is also empty, would then match it.
constexpr std::array<NutrientCode, 16> nutrientCodes{{
    {"ENERC_KCAL", QLatin1StringView("Calories")},
    {"FAT_KCAL", QLatin1StringView("FatCalories")},
    {"FAT", QLatin1StringView("TotalFat")},
    {"FASAT", QLatin1StringView("SaturatedFat")},
    {"FATRN", QLatin1StringView("TransFat")},
    {"CHOLE", QLatin1StringView("Cholesterol")},
    {"NA", QLatin1StringView("Sodium")},
    {"K", QLatin1StringView("Potassium")},
    {"CHOCDF", QLatin1StringView("Carbohydrate")},
    {"FIBTG", QLatin1StringView("DietaryFiber")},
    {"SUGAR", QLatin1StringView("Sugar")},
    {"PROCNT", QLatin1StringView("Protein")},
    {"VITA_IU", QLatin1StringView("VitaminA")},
    {"VITC", QLatin1StringView("VitaminC")},
    {"CA", QLatin1StringView("Calcium")},
    {"FE", QLatin1StringView("Iron")},
}};

/// The keys of the fields that were not as expected, in the order their reads failed.
class FailedKeys
{
public:
    /// Runs one guarded read; a failure records the key and the caller goes on.
    template <typename Read>
    void Guard(std::string_view key, Read read)
    {
        // Nothing is rolled back on failure: what the read assigned before it threw stays in
        // place, so the order of assignments inside a guarded read decides what survives.
        try {
            read();
        } catch (const std::exception &) {
            Record(key);
        }
    }

    void Record(std::string_view key) { m_keys.append(QString::fromLatin1(key.data(), qsizetype(key.size()))); }

    /// One warning for the whole call, none when every read passed.
    void Report(const Json &root) const
    {
        if (!m_keys.isEmpty())
            RecipeJsonParser::LogUnexpectedJsonFormat(m_keys, JsonText::ForWarning(root));
    }

private:
    // Repeats are kept: two ingredient lines with a bad quantity put "quantity" in the list twice.
    QStringList m_keys;
};

// Failures that escape a call reach the caller as the one exception callers expect of a bad answer.
template <typename Operation>
auto AsJsonException(Operation operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const JsonException &) {
        // Passes on unchanged, so a failure from LoadJsonFromString inside another guarded
        // operation is not wrapped a second time.
        throw;
    } catch (const std::exception &) {
        throw JsonException(JsonException::ParseMessage, std::current_exception());
    }
}

QString TextOf(const Json *token, std::string_view key)
{
    return JsonTokens::Text(JsonTokens::Member(token, key));
}

QStringList TextList(const Json &token)
{
    if (!token.is_array())
        throw Json::type_error::create(302, std::string("a list of texts needs an array, but is ") + token.type_name(),
                                       &token);
    QStringList texts;
    for (const Json &element : token)
        texts.append(JsonTokens::Text(&element));
    return texts;
}

void ReadAmount(const Json *line, std::string_view system, Ingredient &ingredient, FailedKeys &failed)
{
    // A missing amount makes the outer lookup fail here, and the caller records "amount". An
    // amount without the wanted system gives a null block instead, so both reads below fail and
    // "quantity" and "unit" are recorded.
    const Json *block = JsonTokens::Member(JsonTokens::Member(line, amountKey), system);
    failed.Guard(quantityKey, [&] {
        const QString quantity = TextOf(block, quantityKey);
        // Text that Decimal cannot parse becomes a default Decimal and is not recorded as a
        // failure.
        if (!quantity.isEmpty())
            ingredient.Quantity = Decimal::Parse(quantity).value_or(Decimal());
    });
    failed.Guard(unitKey, [&] {
        const Json *unit = JsonTokens::Member(block, unitKey);
        if (const QString name = TextOf(unit, "name"); !name.isEmpty())
            ingredient.Unit = name;
        if (const QString plural = TextOf(unit, "plural"); !plural.isEmpty())
            ingredient.UnitPlural = plural;
        // Read last, so a bad flag leaves the names already set. A number 1 has the text "1" but
        // is no Boolean: ToBoolean throws and "unit" is recorded.
        if (const Json *isDecimal = JsonTokens::Member(unit, "decimal"); !JsonTokens::Text(isDecimal).isEmpty())
            ingredient.IsDecimal = JsonTokens::ToBoolean(isDecimal);
    });
}

Ingredient ReadIngredient(const Json *line, std::string_view system, int numberOfServings, FailedKeys &failed)
{
    // Stays the name when the read fails, so the ingredient is still built and the list keeps one
    // entry per line.
    QString name = QStringLiteral("");
    failed.Guard(ingredientKey, [&] { name = TextOf(line, ingredientKey); });
    Ingredient ingredient(name);
    failed.Guard(wholeLineKey, [&] {
        try {
            ingredient.WholeLine = TextOf(line, wholeLineKey);
        } catch (...) {
            // Sets the fallback, then rethrows so that the surrounding Guard still records the
            // key.
            ingredient.WholeLine = QStringLiteral("");
            throw;
        }
    });
    ingredient.OriginalNumberOfServings = numberOfServings;
    failed.Guard(amountKey, [&] { ReadAmount(line, system, ingredient, failed); });
    return ingredient;
}

std::optional<Nutrient> ReadNutrient(const Json *estimate, FailedKeys &failed)
{
    // Most codes are strings: they are matched as they are, without a text of their own.
    const Json *attribute = JsonTokens::Member(estimate, attributeKey);
    // Declared outside the branch because code may be a view into it and is used in the search
    // below.
    std::string converted;
    std::string_view code;
    if (attribute && attribute->is_string()) {
        code = attribute->get_ref<const std::string &>();
    } else {
        converted = JsonTokens::Text(attribute).toStdString();
        code = converted;
    }
    const auto known = std::ranges::find(nutrientCodes, code, &NutrientCode::code);
    // An unknown code is skipped without a warning, and so is a missing attribute, whose text is
    // empty. An attribute that is an object or array throws from Text instead and is recorded by
    // the caller.
    if (known == nutrientCodes.end())
        return std::nullopt;
    Nutrient nutrient(known->name);
    // A failure here costs only the remaining display fields; the nutrient is still returned. With
    // a percentDailyValue of 12.5, for example, quantity and unit are kept, ToInt32 refuses
    // "12.5", and "display" is recorded.
    failed.Guard(displayKey, [&] {
        const Json *display = JsonTokens::Member(estimate, displayKey);
        if (const QString value = TextOf(display, "value"); !value.isEmpty())
            nutrient.SetDisplayQuantity(value);
        if (const QString unit = TextOf(display, "unit"); !unit.isEmpty())
            nutrient.Unit = unit;
        if (const QString percent = TextOf(display, "percentDailyValue"); !percent.isEmpty())
            nutrient.Percent = JsonTokens::ToInt32(percent);
    });
    // Nothing shows the numeric estimate, so one that is not a number is simply left out.
    if (const Json *value = JsonTokens::Member(estimate, "value"); value && value->is_number())
        nutrient.Quantity = value->get<float>();
    return nutrient;
}

// The tree of the Json text read last. A recipe's screen reads its ingredients, nutrients
// and directions one after the other, and each would otherwise parse the same text again.
const Json &TreeOf(const QString &json)
{
    thread_local QString text;
    thread_local std::optional<Json> tree;
    if (!tree || text != json) {
        // Emptied before the parse so that a throw leaves no tree paired with the old text; the
        // next call then parses again. The reset also ends every reference returned earlier on
        // this thread, so a caller must finish with one tree before asking for another text.
        tree.reset();
        tree = RecipeJsonParser::LoadJsonFromString(json);
        text = json;
    }
    return *tree;
}

// A recipe from its object; makeText gives its Json.
template <typename MakeText>
Recipe LoadRecipe(const Json &itemContent, MakeText makeText)
{
    return AsJsonException([&] {
        const Json *item = &itemContent;
        FailedKeys failed;
        Recipe recipe;
        failed.Guard(idKey, [&] { recipe.ServerId = HtmlEntityDecoder::Decode(TextOf(item, idKey)); });
        // Not guarded: an item that is no object, or collections of another shape than an array of
        // scalars or nulls, fails the whole recipe. Absent or null collections keep the default.
        if (const Json *collections = JsonTokens::Member(item, collectionsKey); collections && !collections->is_null())
            recipe.Collections = TextList(*collections);
        failed.Guard(nameKey, [&] { recipe.Name = HtmlEntityDecoder::Decode(TextOf(item, nameKey)); });
        failed.Guard(sourceKey, [&] {
            if (const Json *source = JsonTokens::Member(item, sourceKey); JsonTokens::HasValues(source))
                recipe.SourceName = HtmlEntityDecoder::Decode(TextOf(source, "sourceDisplayName"));
        });
        if (const Json *images = JsonTokens::Member(item, imagesKey); JsonTokens::HasValues(images)) {
            // HasValues makes front() valid here. If images is an object, its first child is null,
            // the lookup fails and "resizableImageUrl" is recorded.
            const Json *firstImage = JsonTokens::Children(*images).front();
            failed.Guard(resizableImageUrlKey, [&] {
                recipe.ImagePath = HtmlEntityDecoder::Decode(TextOf(firstImage, resizableImageUrlKey));
            });
        }
        failed.Guard(zofsKey, [&] {
            const Json *zofs = JsonTokens::Member(item, zofsKey);
            // Thrown only to reach the Guard, which records "zofs". A block that is null or empty
            // passes without a warning and keeps the defaults.
            if (!zofs)
                throw std::invalid_argument("the recipe has no zofs block");
            if (JsonTokens::HasValues(zofs)) {
                // A missing count has a null text and gives 0. A count that is no integer throws,
                // which also leaves IsZoffed at its default.
                recipe.Zofs = JsonTokens::ToInt32(TextOf(zofs, "count"));
                recipe.IsZoffed = TextOf(zofs, "this-user") != QLatin1StringView("none");
            }
        });
        recipe.Json = makeText();
        failed.Report(itemContent);
        return recipe;
    });
}

} // namespace

void RecipeJsonParser::SetAnalyticsServiceFactory(AnalyticsServiceFactory factory)
{
    _analyticsServiceFactory = std::move(factory);
    _analyticsService.reset();
}

Json RecipeJsonParser::LoadJsonFromString(const QString &jsonString)
{
    return AsJsonException([&] { return Platform::BoundedJson::Parse<Json>(jsonString.toStdString()); });
}

Json RecipeJsonParser::LoadJsonFromUtf8(const QByteArray &utf8)
{
    return AsJsonException([&] {
        std::string decoded;
        return Utf8Answer::Read(utf8, decoded,
                                [](std::string_view text) { return Platform::BoundedJson::Parse<Json>(text); });
    });
}

Recipe RecipeJsonParser::LoadRecipeFromJToken(const Json &itemContent)
{
    return LoadRecipe(itemContent, [&] { return JsonText::Compact(itemContent); });
}

Recipe RecipeJsonParser::LoadRecipeFromJToken(const Json &itemContent, std::string_view compactText)
{
    // The text is stored without comparing it to the tree, so the caller must pass the text of
    // this same object: the later passes read recipe.Json, not itemContent. It is copied, so the
    // view need only last for this call.
    return LoadRecipe(itemContent,
                      [&] { return QString::fromUtf8(compactText.data(), qsizetype(compactText.size())); });
}

void RecipeJsonParser::ParseIngredients(Recipe &recipe)
{
    // Cleared before TreeOf, which can throw, so unreadable JSON leaves an empty list instead of
    // the previous ingredients.
    recipe.Ingredients.clear();
    ParseIngredientsFromJToken(recipe, TreeOf(recipe.Json));
}

void RecipeJsonParser::ParseIngredientsFromJToken(Recipe &recipe, const Json &root)
{
    recipe.Ingredients.clear();
    AsJsonException([&] {
        FailedKeys failed;
        // Read before the lines, because each ingredient takes a copy of the number. Absent or
        // empty servings keep the recipe's earlier value; "4.5" sets 0 and is recorded; an object
        // or array throws outside the Guard and ends the pass.
        if (const QString servings = TextOf(&root, numberOfServingsKey); !servings.isEmpty()) {
            failed.Guard(numberOfServingsKey, [&] {
                try {
                    recipe.OriginalNumberOfServings = JsonTokens::ToInt32(servings);
                } catch (...) {
                    recipe.OriginalNumberOfServings = 0;
                    throw;
                }
            });
        }
        const Json *lines = JsonTokens::Member(&root, ingredientLinesKey);
        if (JsonTokens::HasValues(lines)) {
            // Read once, not per line: each read of a setting reads the settings file.
            const std::string_view system =
                AppSettings::MeasureUnit() == MeasureUnits::Imperial ? "imperial" : "metric";
            // When the lines are an object, each child is null: the ingredient is still appended,
            // with "ingredient", "wholeLine" and "amount" recorded for it.
            for (const Json *line : JsonTokens::Children(*lines))
                recipe.Ingredients.append(ReadIngredient(line, system, recipe.OriginalNumberOfServings, failed));
        } else {
            failed.Record(ingredientLinesKey);
        }
        failed.Report(root);
    });
}

void RecipeJsonParser::ParseNutrients(Recipe &recipe)
{
    recipe.Nutrients.clear();
    ParseNutrientsFromJToken(recipe, TreeOf(recipe.Json));
}

void RecipeJsonParser::ParseNutrientsFromJToken(Recipe &recipe, const Json &root)
{
    recipe.Nutrients.clear();
    AsJsonException([&] {
        FailedKeys failed;
        const Json *estimates = JsonTokens::Member(&root, nutritionEstimatesKey);
        if (JsonTokens::HasValues(estimates)) {
            for (const Json *estimate : JsonTokens::Children(*estimates)) {
                // Guarded per estimate, so one bad entry is dropped and the rest are still read.
                failed.Guard(attributeKey, [&] {
                    if (std::optional<Nutrient> nutrient = ReadNutrient(estimate, failed))
                        recipe.Nutrients.append(std::move(*nutrient));
                });
            }
        } else {
            failed.Record(nutritionEstimatesKey);
        }
        failed.Report(root);
    });
}

void RecipeJsonParser::ParseDirections(Recipe &recipe)
{
    ParseDirectionsFromJToken(recipe, TreeOf(recipe.Json));
}

void RecipeJsonParser::ParseDirectionsFromJToken(Recipe &recipe, const Json &root)
{
    // Every field read here is guarded, so no AsJsonException is needed around them: a root that
    // is no object just records "source" and "totalTimeInSeconds".
    FailedKeys failed;
    failed.Guard(sourceKey, [&] {
        if (const Json *source = JsonTokens::Member(&root, sourceKey); JsonTokens::HasValues(source)) {
            recipe.SourceDisplayName = TextOf(source, "sourceDisplayName");
            recipe.SourceRecipeUrl = TextOf(source, "sourceRecipeUrl");
        }
    });
    failed.Guard(totalTimeInSecondsKey, [&] {
        const QString totalTime = TextOf(&root, totalTimeInSecondsKey);
        // An absent time resets the field to 0, while an unreadable one leaves its previous value.
        recipe.TotalTimeInSeconds = totalTime.isEmpty() ? 0 : JsonTokens::ToInt32(totalTime);
    });
    failed.Report(root);
}

void RecipeJsonParser::LogUnexpectedJsonFormat(const QStringList &jsonUnexpected, const QString &json)
{
    // The lambda copies both arguments because it may run after the caller has returned. The
    // posted call enters this function again, and the service is created and used only where
    // PostedToUiThread returns false.
    if (AnswerReading::PostedToUiThread([jsonUnexpected, json] { LogUnexpectedJsonFormat(jsonUnexpected, json); }))
        return;
    // A factory that returns null leaves the service unset, so this warning goes to the log and
    // the next one tries the factory again.
    if (!_analyticsService && _analyticsServiceFactory)
        _analyticsService = _analyticsServiceFactory();
    if (!_analyticsService) {
        // The JSON can hold addresses with queries, so only the keys go to the log.
        qCWarning(lcJson) << "Recipe JSON not as expected in" << jsonUnexpected.join(u',');
        return;
    }
    // Capped here as well, since a caller can pass text of any length and the indented form can
    // outgrow a limit measured on compact text.
    _analyticsService->SendWarning(QStringLiteral("RecipeJsonParser - unexpected json format. [") +
                                   jsonUnexpected.join(u',') + QStringLiteral("] \r\n json: \r\n") +
                                   JsonText::Capped(json));
}

} // namespace Orzola
