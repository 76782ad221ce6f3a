/*
 * Reads the three filter lists independently, so an answer with only "cuisine" leaves the others
 * absent in a fresh MetaData.
 */
#include "Models/Entities/MetaData.h"

#include "Models/JsonMembers.h"

namespace Orzola {

void from_json(const nlohmann::ordered_json &json, MetaData &metaData)
{
    JsonMembers::Read(json, "course", metaData.Courses);
    JsonMembers::Read(json, "cuisine", metaData.Cuisines);
    JsonMembers::Read(json, "technique", metaData.Techniques);
}

} // namespace Orzola
