#pragma once

#include "Models/Entities/Course.h"
#include "Models/Entities/Cuisine.h"
#include "Models/Entities/Technique.h"

#include <QList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace Orzola {

/// The filter vocabulary of the search. A list the answer did not carry (or carried as
/// null) is absent, which differs from an empty list.
struct MetaData
{
    std::optional<QList<Course>> Courses;
    std::optional<QList<Cuisine>> Cuisines;
    std::optional<QList<Technique>> Techniques;
};

/// Courses from "course", Cuisines from "cuisine", Techniques from "technique".
void from_json(const nlohmann::ordered_json &json, MetaData &metaData);

} // namespace Orzola
