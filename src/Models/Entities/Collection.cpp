/*
 * Copies a JSON object into an existing collection member by member, so reading a second, partial
 * object into the same collection lays it over the first.
 */
#include "Models/Entities/Collection.h"

#include "Models/JsonMembers.h"

namespace Orzola {

void from_json(const nlohmann::ordered_json &json, Collection &collection)
{
    JsonMembers::Read(json, "Description", collection.Description);
    JsonMembers::Read(json, "Name", collection.Name);
    JsonMembers::Read(json, "recipes", collection.RecipeImages);
    JsonMembers::Read(json, "TotalCount", collection.TotalCount);
    JsonMembers::Read(json, "Type", collection.Type);
    JsonMembers::Read(json, "UrlName", collection.UrlName);
}

} // namespace Orzola
