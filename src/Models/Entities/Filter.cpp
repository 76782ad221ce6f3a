#include "Models/Entities/Filter.h"

#include "Models/JsonMembers.h"

namespace Orzola {

void from_json(const nlohmann::ordered_json& json, Filter& filter)
{
    JsonMembers::Read(json, "Description", filter.Description);
    JsonMembers::Read(json, "Id", filter.Id);
    JsonMembers::Read(json, "Name", filter.Name);
    JsonMembers::Read(json, "SearchValue", filter.SearchValue);
    JsonMembers::Read(json, "Type", filter.Type);
}

} // namespace Orzola
