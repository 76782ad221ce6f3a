#pragma once

#include "Models/Entities/MetaData.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace Orzola {

/// The envelope of the metadata endpoint's answer.
struct MetaDataMessage
{
    /// Absent when the answer has no "en-US" object (or holds null there).
    std::optional<MetaData> Data;
};

/// Data from "en-US".
void from_json(const nlohmann::ordered_json &json, MetaDataMessage &message);

} // namespace Orzola
