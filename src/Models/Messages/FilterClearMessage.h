#pragma once

#include "Settings/Enumerations.h"

namespace Orzola {

/// A kind of search filter was reset; the search page clears that selection.
struct FilterClearMessage
{
    FilterTypes Filter{};
};

} // namespace Orzola
