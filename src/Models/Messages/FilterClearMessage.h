#pragma once

namespace Orzola {

// Defined with the settings' enumerations; this message only carries the value.
enum class FilterTypes;

/// A kind of search filter was reset; the search page clears that selection.
struct FilterClearMessage
{
    FilterTypes Filter{};
};

} // namespace Orzola
