#pragma once

#include "Models/Entities/Filter.h"

namespace Orzola {

/// A course filter.
struct Course : Filter
{
};

} // namespace Orzola
