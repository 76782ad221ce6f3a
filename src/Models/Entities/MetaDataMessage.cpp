/*
 * Unwraps the metadata held under "en-US"; a missing key keeps the earlier Data, while an explicit
 * null clears it.
 */
#include "Models/Entities/MetaDataMessage.h"

#include "Models/JsonMembers.h"

namespace Orzola {

void from_json(const nlohmann::ordered_json &json, MetaDataMessage &message)
{
    const nlohmann::ordered_json *data = JsonMembers::Find(json, "en-US");
    if (!data)
        return;
    if (data->is_null()) {
        message.Data.reset();
        return;
    }
    // Starting from an empty MetaData keeps lists of an earlier read from surviving in the new
    // one.
    MetaData metaData;
    from_json(*data, metaData);
    message.Data = metaData;
}

} // namespace Orzola
