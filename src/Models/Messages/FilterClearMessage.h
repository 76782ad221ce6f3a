#pragma once

#include <QtGlobal>

namespace Orzola {

// Defined with the settings' enumerations (Settings/Enumerations.h); this message only
// carries the value, so the declaration suffices here.
namespace Enumerations {
enum class FilterTypes : qint32;
}
using Enumerations::FilterTypes;

/// A kind of search filter was reset; the search page clears that selection.
struct FilterClearMessage
{
    FilterTypes Filter{};
};

} // namespace Orzola
