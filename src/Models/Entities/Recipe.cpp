/*
 * Converts a whole recipe to and from JSON, with its ingredients, nutrients and collection names
 * nested inside. Both directions use the same keys, so a key renamed in one must be renamed in the
 * other or that member is lost on a round trip. Reading fills an existing recipe and starts new
 * list elements from the name constructors of Ingredient and Nutrient.
 */
#include "Models/Entities/Recipe.h"

#include "Models/JsonMembers.h"

namespace Orzola {

void to_json(nlohmann::ordered_json &json, const Recipe &recipe)
{
    // Begins with an empty object, so no earlier content of `json` survives; members come out in
    // the order assigned below.
    json = nlohmann::ordered_json::object();
    json["Id"] = recipe.Id;
    json["ServerId"] = JsonMembers::FromText(recipe.ServerId);
    json["Name"] = JsonMembers::FromText(recipe.Name);
    json["GroupName"] = JsonMembers::FromText(recipe.GroupName);
    json["SourceName"] = JsonMembers::FromText(recipe.SourceName);
    json["ImagePath"] = JsonMembers::FromText(recipe.ImagePath);
    json["ImageSize"] = recipe.ImageSize;
    json["Zofs"] = recipe.Zofs;
    json["IsZoffed"] = recipe.IsZoffed;
    // Json is a text member and is written as text like the names around it, not merged into this
    // object as nested members.
    json["Json"] = JsonMembers::FromText(recipe.Json);
    json["ImageBytes"] = JsonMembers::FromBytes(recipe.ImageBytes);
    json["Ingredients"] = JsonMembers::FromList(recipe.Ingredients);
    json["Nutrients"] = JsonMembers::FromList(recipe.Nutrients);
    json["Collections"] = JsonMembers::FromTextList(recipe.Collections);
    json["SourceDisplayName"] = JsonMembers::FromText(recipe.SourceDisplayName);
    json["SourceRecipeUrl"] = JsonMembers::FromText(recipe.SourceRecipeUrl);
    json["TotalTimeInSeconds"] = recipe.TotalTimeInSeconds;
    json["OriginalNumberOfServings"] = recipe.OriginalNumberOfServings;
}

void from_json(const nlohmann::ordered_json &json, Recipe &recipe)
{
    JsonMembers::Read(json, "Id", recipe.Id);
    JsonMembers::Read(json, "ServerId", recipe.ServerId);
    JsonMembers::Read(json, "Name", recipe.Name);
    JsonMembers::Read(json, "GroupName", recipe.GroupName);
    JsonMembers::Read(json, "SourceName", recipe.SourceName);
    JsonMembers::Read(json, "ImagePath", recipe.ImagePath);
    JsonMembers::Read(json, "ImageSize", recipe.ImageSize);
    JsonMembers::Read(json, "Zofs", recipe.Zofs);
    JsonMembers::Read(json, "IsZoffed", recipe.IsZoffed);
    JsonMembers::Read(json, "Json", recipe.Json);
    JsonMembers::Read(json, "ImageBytes", recipe.ImageBytes);
    // The factory passes a null name to the constructor that also sets Unit and UnitPlural. An
    // element without those keys then keeps the constructor's texts, where a default-constructed
    // one would have null units.
    JsonMembers::Read(json, "Ingredients", recipe.Ingredients, [] { return Ingredient(QString()); });
    // The same applies to Unit and the display text here; Percent starts at -1 with either
    // constructor, so an element without "Percent" stays marked as unread.
    JsonMembers::Read(json, "Nutrients", recipe.Nutrients, [] { return Nutrient(QString()); });
    JsonMembers::Read(json, "Collections", recipe.Collections);
    JsonMembers::Read(json, "SourceDisplayName", recipe.SourceDisplayName);
    JsonMembers::Read(json, "SourceRecipeUrl", recipe.SourceRecipeUrl);
    JsonMembers::Read(json, "TotalTimeInSeconds", recipe.TotalTimeInSeconds);
    JsonMembers::Read(json, "OriginalNumberOfServings", recipe.OriginalNumberOfServings);
}

} // namespace Orzola
