/*
 * Loads the sample recipes, filter vocabulary and starting collections from JSON files built into
 * the program, and reshapes them for the answers of the service. Load checks the basic shape once,
 * and later methods rely on it when they index a recipe's "id" and "name" or the "en-US" metadata
 * directly. Other recipe fields are optional and are read with defaults. The nutrient table at the
 * top is shared by the recipe answer and the nutrient lookups, so both convert units alike. The
 * loaded data is not changed afterwards; methods build new JSON or text from it.
 */
#include "SampleCatalogue.h"

#include "StandInToolLog.h"

#include <QFile>

#include <algorithm>

#include <cmath>
#include <string_view>

namespace Orzola::StandIn {

namespace {

constexpr auto sourceName = "Orzola Test Kitchen";

struct NutrientUnit
{
    // Matches the keys of a recipe's "nutrition" object.
    std::string_view Code;
    const char *Unit;
    /// The daily value in the display unit; 0 where there is none.
    double DailyValue;
    /// The service counts grams where the display shows milligrams.
    double ToServiceValue;
};

// Recipes state amounts in the display unit given here. Each code appears once, so an authored
// nutrient yields at most one estimate. A new milligram nutrient needs the factor 0.001 to reach
// the service in grams.
constexpr NutrientUnit nutrientUnits[] = {
    {"ENERC_KCAL", "kcal", 2000, 1}, {"FAT_KCAL", "kcal", 0, 1}, {"FAT", "g", 65, 1},
    {"FASAT", "g", 20, 1},           {"FATRN", "g", 0, 1},       {"CHOLE", "mg", 300, 0.001},
    {"NA", "mg", 2400, 0.001},       {"K", "mg", 3500, 0.001},   {"CHOCDF", "g", 300, 1},
    {"FIBTG", "g", 25, 1},           {"SUGAR", "g", 0, 1},       {"PROCNT", "g", 50, 1},
    {"VITA_IU", "IU", 5000, 1},      {"VITC", "mg", 60, 0.001},  {"CA", "mg", 1000, 0.001},
    {"FE", "mg", 18, 0.001},
};

std::optional<SampleCatalogue::Json> ReadFile(const QString &name)
{
    // The ":/" prefix addresses Qt's resource system, not the disk.
    QFile file(QStringLiteral(":/catalogue/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcStandInTool) << "cannot read the catalogue file" << name;
        return std::nullopt;
    }
    // The last argument turns exceptions off: malformed text yields a discarded value, which is
    // tested next.
    SampleCatalogue::Json json = SampleCatalogue::Json::parse(file.readAll().toStdString(), nullptr, false);
    if (json.is_discarded()) {
        qCCritical(lcStandInTool) << "the catalogue file" << name << "is not JSON";
        return std::nullopt;
    }
    return json;
}

bool IsRecipe(const SampleCatalogue::Json &recipe)
{
    // A missing key becomes null, which is not a string, so absent and wrongly typed fields both
    // fail. An empty string passes.
    return recipe.is_object() && recipe.value("id", SampleCatalogue::Json()).is_string() &&
           recipe.value("name", SampleCatalogue::Json()).is_string();
}

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

// Turns an authored triple of quantity, singular unit and plural unit into the service's amount;
// any other shape gives an empty object. "decimal" is set only for a metric amount with a unit, so
// a metric [2, "", ""], two pieces of something, stays false.
SampleCatalogue::Json Amount(const SampleCatalogue::Json &authored, bool metric)
{
    using Json = SampleCatalogue::Json;
    if (!authored.is_array() || authored.size() != 3)
        return Json::object();
    const bool hasUnit = !SampleCatalogue::Text(authored[1]).isEmpty();
    const Json unit = {{"name", authored[1]}, {"plural", authored[2]}, {"decimal", metric && hasUnit}};
    return Json{{"quantity", authored[0]}, {"unit", unit}};
}

SampleCatalogue::Json Nutrients(const SampleCatalogue::Json &authored)
{
    using Json = SampleCatalogue::Json;
    Json estimates = Json::array();
    if (!authored.is_object())
        return estimates;
    // Codes missing from the table and amounts that are not numbers are left out. For example,
    // "CHOLE": 90 is displayed as "90" mg with 30 percent of the daily 300, while its service
    // value is 0.09 g.
    for (const auto &[code, amount] : authored.items()) {
        for (const NutrientUnit &unit : nutrientUnits) {
            if (unit.Code != code || !amount.is_number())
                continue;
            const double shown = amount.get<double>();
            // QString::number keeps at most six significant digits by default, which affects only
            // the displayed text; the value below uses the full number.
            Json display = {{"value", Utf8(QString::number(shown))}, {"unit", unit.Unit}};
            // Without a daily value there is no share of it: "0%" beside 22 g of sugar would mislead.
            if (unit.DailyValue > 0)
                display["percentDailyValue"] = int(std::lround(shown / unit.DailyValue * 100));
            estimates.push_back({{"attribute", code}, {"value", shown * unit.ToServiceValue}, {"display", display}});
        }
    }
    return estimates;
}

} // namespace

std::optional<SampleCatalogue> SampleCatalogue::Load()
{
    // All three files are read before any result is tested, so one run logs each file that fails.
    std::optional<Json> recipes = ReadFile(QStringLiteral("recipes.json"));
    std::optional<Json> metadata = ReadFile(QStringLiteral("metadata.json"));
    std::optional<Json> collections = ReadFile(QStringLiteral("collections.json"));
    if (!recipes || !metadata || !collections)
        return std::nullopt;
    // The rest of the class indexes "id" and "name" without checking, which is sound only because
    // a single bad recipe rejects the whole catalogue here. An empty array passes.
    if (!recipes->is_array() || !std::all_of(recipes->begin(), recipes->end(), IsRecipe)) {
        qCCritical(lcStandInTool) << "the catalogue's recipes lack an identifier or a name";
        return std::nullopt;
    }
    // PreferenceId indexes "en-US" in constant JSON, where the key must exist.
    if (!metadata->contains("en-US") || !collections->is_array()) {
        qCCritical(lcStandInTool) << "the catalogue's metadata or collections are not of the expected shape";
        return std::nullopt;
    }
    SampleCatalogue catalogue;
    catalogue.m_recipes = std::move(*recipes);
    catalogue.m_metadata = std::move(*metadata);
    catalogue.m_collections = std::move(*collections);
    return catalogue;
}

const SampleCatalogue::Json *SampleCatalogue::Find(const QString &id) const
{
    const std::string wanted = Utf8(id);
    for (const Json &recipe : m_recipes) {
        // The pointer refers into the catalogue's own recipes, so it must not outlive them.
        if (recipe["id"] == wanted)
            return &recipe;
    }
    return nullptr;
}

SampleCatalogue::Json SampleCatalogue::ServiceRecipe(const Json &recipe, const QString &baseUrl,
                                                     const std::optional<QStringList> &collections) const
{
    const QString id = Text(recipe["id"]);
    // Membership of this one collection is what marks a recipe as saved by the user. It also adds
    // one to the authored count: 41 becomes 42 for that user and stays 41 for others.
    const bool zoffed = collections && collections->contains(QStringLiteral("all-zofs"));
    Json lines = Json::array();
    // Each line must be an object, since value() throws on other types. Its default covers a
    // missing key, not a value of the wrong type.
    for (const Json &line : recipe.value("ingredients", Json::array())) {
        lines.push_back({{"ingredient", line.value("name", "")},
                         {"wholeLine", line.value("line", "")},
                         {"amount",
                          {{"imperial", Amount(line.value("imperial", Json()), false)},
                           {"metric", Amount(line.value("metric", Json()), true)}}}});
    }
    // Missing fields get neutral values: one serving, no time and no saves. Authored minutes
    // become seconds, so 25 is sent as 1500. A recipe without pictures gets an empty image list,
    // not a missing one.
    Json answer = {
        {"id", recipe["id"]},
        {"name", recipe["name"]},
        {"source",
         {{"sourceDisplayName", Utf8(SourceName(recipe))},
          {"sourceRecipeUrl", Utf8(baseUrl + QStringLiteral("sources/") + id)}}},
        {"images",
         HasPictures(recipe) ? Json::array({{{"resizableImageUrl", Utf8(ImageUrl(baseUrl, id))}}}) : Json::array()},
        {"zofs", {{"count", recipe.value("zofs", 0) + (zoffed ? 1 : 0)}, {"this-user", zoffed ? "zoffed" : "none"}}},
        {"numberOfServings", recipe.value("servings", 1)},
        {"totalTimeInSeconds", recipe.value("minutes", 0) * 60},
        {"ingredientLines", lines},
        {"nutritionEstimates", Nutrients(recipe.value("nutrition", Json()))},
    };
    // Without a user the key is absent; a user who has not saved the recipe gets an empty list.
    if (collections) {
        Json names = Json::array();
        for (const QString &name : *collections)
            names.push_back(Utf8(name));
        answer["collections"] = names;
    }
    return answer;
}

SampleCatalogue::Json SampleCatalogue::Metadata() const
{
    // Works on a copy, so the ingredient list is rebuilt on each call and does not enter the
    // loaded vocabulary.
    Json metadata = m_metadata;
    Json ingredients = Json::array();
    for (const QString &name : IngredientNames()) {
        const std::string text = Utf8(name);
        ingredients.push_back({{"description", text},
                               {"id", "ingredient-" + text},
                               {"name", text},
                               {"searchValue", text},
                               {"type", "ingredient"}});
    }
    // Replaces an "ingredient" list if the file already has one.
    metadata["en-US"]["ingredient"] = ingredients;
    return metadata;
}

QString SampleCatalogue::PreferenceId(const char *type, const QString &searchValue) const
{
    const std::string wanted = Utf8(searchValue);
    // An unknown type gives an empty list and so an empty result. The search value must match
    // exactly, including case, and the first match wins.
    for (const Json &filter : m_metadata["en-US"].value(type, Json::array())) {
        if (filter.value("searchValue", "") == wanted)
            return Text(filter.value("id", Json()));
    }
    return {};
}

QStringList SampleCatalogue::IngredientNames() const
{
    QStringList names;
    for (const Json &recipe : m_recipes) {
        for (const Json &line : recipe.value("ingredients", Json::array())) {
            // The last entry is the plain food where the line has one, otherwise the full name.
            // LineFoods returns at least one entry, so taking the last is valid even for a line
            // without a name.
            const QString name = LineFoods(line).constLast();
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QString SampleCatalogue::ImageUrl(const QString &baseUrl, const QString &recipeId)
{
    return baseUrl + QStringLiteral("images/") + recipeId;
}

QByteArray SampleCatalogue::SourcePage(const Json &recipe)
{
    // The four values go in with one call, so a "%2" inside a recipe's name is not taken for a
    // marker. List items are filled separately and appended later for the same reason. Catalogue
    // text is escaped before it joins the markup.
    QString page =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
                       "<style>body{font-family:sans-serif;margin:24px;line-height:1.5;color:#212121}"
                       "h1{font-size:24px}.facts{color:#616161}li{margin-bottom:6px}</style></head>"
                       "<body><h1>%1</h1><p class=\"facts\">%2 · Serves %3 · %4 minutes</p><h2>Ingredients</h2><ul>")
            .arg(Text(recipe["name"]).toHtmlEscaped(), SourceName(recipe).toHtmlEscaped(),
                 QString::number(recipe.value("servings", 1)), QString::number(recipe.value("minutes", 0)));
    for (const Json &line : recipe.value("ingredients", Json::array()))
        page += QStringLiteral("<li>%1</li>").arg(Text(line.value("line", Json())).toHtmlEscaped());
    page += QStringLiteral("</ul><h2>Directions</h2><ol>");
    for (const Json &step : recipe.value("directions", Json::array()))
        page += QStringLiteral("<li>%1</li>").arg(Text(step).toHtmlEscaped());
    page += QStringLiteral("</ol></body></html>");
    return page.toUtf8();
}

std::optional<double> SampleCatalogue::NutrientAmount(const Json &recipe, const QString &code)
{
    const Json nutrition = recipe.value("nutrition", Json::object());
    const std::string wanted = Utf8(code);
    const auto unit = std::find_if(std::begin(nutrientUnits), std::end(nutrientUnits),
                                   [&wanted](const NutrientUnit &known) { return known.Code == wanted; });
    // The object test has to come first, because value() throws on anything else. A code outside
    // the table gives none even if the recipe has it, as its unit is unknown.
    if (!nutrition.is_object() || unit == std::end(nutrientUnits) || !nutrition.value(wanted, Json()).is_number())
        return std::nullopt;
    // Scaled as in the recipe answer: 600 mg under "NA" gives 0.6.
    return nutrition[wanted].get<double>() * unit->ToServiceValue;
}

bool SampleCatalogue::IsNutrient(const QString &code)
{
    const std::string wanted = Utf8(code);
    return std::any_of(std::begin(nutrientUnits), std::end(nutrientUnits),
                       [&wanted](const NutrientUnit &known) { return known.Code == wanted; });
}

std::optional<double> SampleCatalogue::Flavor(const Json &recipe, const QString &taste)
{
    const Json flavors = recipe.value("flavors", Json::object());
    const std::string wanted = Utf8(taste);
    // As in NutrientAmount, the object test guards the lookup after it. The number is returned as
    // authored, without scaling or clamping.
    if (!flavors.is_object() || !flavors.value(wanted, Json()).is_number())
        return std::nullopt;
    return flavors[wanted].get<double>();
}

QString SampleCatalogue::SourceName(const Json &recipe)
{
    // A missing or empty source falls back to the default name, so recipes need to state only a
    // different one.
    const QString source = Text(recipe.value("source", Json()));
    return source.isEmpty() ? QString::fromLatin1(sourceName) : source;
}

bool SampleCatalogue::HasPictures(const Json &recipe)
{
    const Json pictures = recipe.value("pictures", Json());
    // Only an explicit false means no pictures; a missing key or a value of another type counts as
    // having them.
    return !pictures.is_boolean() || pictures.get<bool>();
}

QStringList SampleCatalogue::LineFoods(const Json &line)
{
    // The name always takes the first place, even when empty, so callers may use the first and
    // last entries without a check. The plain food follows only if it adds something: "boneless
    // chicken thighs" and "chicken thighs" give two entries, equal texts give one.
    QStringList foods{Text(line.value("name", Json()))};
    const QString food = Text(line.value("food", Json()));
    if (!food.isEmpty() && food != foods.constFirst())
        foods.append(food);
    return foods;
}

// Numbers become their JSON text, so 3 gives "3" and 1.5 gives "1.5". Null, booleans, arrays and
// objects give an empty string, which lets callers pass a null default for a missing key.
QString SampleCatalogue::Text(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return {};
}

} // namespace Orzola::StandIn
