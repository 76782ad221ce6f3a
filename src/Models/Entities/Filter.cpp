/*
 * Toggles filters in a list and reads them from JSON; the Id read here is what the toggle later
 * compares.
 */
#include "Models/Entities/Filter.h"

#include "Models/JsonMembers.h"

#include <algorithm>

namespace Orzola {

void ToggleFilter(QList<Filter> &filters, const Filter &filter)
{
    // Id alone decides the match, whatever the other members hold. From Ids a, b, toggling a
    // leaves b, and toggling a again gives b, a, because a returning filter goes to the end.
    const auto stored = std::find_if(filters.cbegin(), filters.cend(),
                                     [&filter](const Filter &allowed) { return allowed.Id == filter.Id; });
    if (stored == filters.cend())
        filters.append(filter);
    else
        filters.erase(stored);
}

void from_json(const nlohmann::ordered_json &json, Filter &filter)
{
    JsonMembers::Read(json, "Description", filter.Description);
    JsonMembers::Read(json, "Id", filter.Id);
    JsonMembers::Read(json, "Name", filter.Name);
    JsonMembers::Read(json, "SearchValue", filter.SearchValue);
    JsonMembers::Read(json, "Type", filter.Type);
}

} // namespace Orzola
