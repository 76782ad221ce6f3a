#pragma once

#include "Models/Entities/Filter.h"

namespace Orzola {

/// A cuisine filter.
struct Cuisine : Filter
{
};

} // namespace Orzola
