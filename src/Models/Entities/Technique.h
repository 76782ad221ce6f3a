#pragma once

#include "Models/Entities/Filter.h"

namespace Orzola {

/// A technique filter.
struct Technique : Filter
{
};

} // namespace Orzola
