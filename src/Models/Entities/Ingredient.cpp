/*
 * Converts an ingredient to and from JSON under the same keys in both directions, so what is
 * written can be read back.
 */
#include "Models/Entities/Ingredient.h"

#include "Models/JsonMembers.h"

namespace Orzola {

// Sets both unit texts, while WholeLine stays null and the numbers keep their defaults. Recipe
// reading starts its list elements from this constructor.
Ingredient::Ingredient(const QString &name)
    : Name(name)
    , Unit(QStringLiteral(""))
    , UnitPlural(QStringLiteral(""))
{
}

void to_json(nlohmann::ordered_json &json, const Ingredient &ingredient)
{
    // Drops whatever `json` held before. The object keeps insertion order, so the order of the
    // assignments below is the order of the output.
    json = nlohmann::ordered_json::object();
    json["Name"] = JsonMembers::FromText(ingredient.Name);
    json["WholeLine"] = JsonMembers::FromText(ingredient.WholeLine);
    json["Quantity"] = JsonMembers::FromDecimal(ingredient.Quantity);
    json["Unit"] = JsonMembers::FromText(ingredient.Unit);
    json["UnitPlural"] = JsonMembers::FromText(ingredient.UnitPlural);
    json["OriginalNumberOfServings"] = ingredient.OriginalNumberOfServings;
    json["IsDecimal"] = ingredient.IsDecimal;
}

void from_json(const nlohmann::ordered_json &json, Ingredient &ingredient)
{
    JsonMembers::Read(json, "Name", ingredient.Name);
    JsonMembers::Read(json, "WholeLine", ingredient.WholeLine);
    // Quantity is a Decimal, so its scale matters to its text: 1.50 and 1.5 are equal but print
    // differently.
    JsonMembers::Read(json, "Quantity", ingredient.Quantity);
    JsonMembers::Read(json, "Unit", ingredient.Unit);
    JsonMembers::Read(json, "UnitPlural", ingredient.UnitPlural);
    JsonMembers::Read(json, "OriginalNumberOfServings", ingredient.OriginalNumberOfServings);
    JsonMembers::Read(json, "IsDecimal", ingredient.IsDecimal);
}

} // namespace Orzola
