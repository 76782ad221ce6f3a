#pragma once

namespace Orzola {

/// The dietary-preferences page clears its diet selection.
struct DietsClearMessage
{
};

} // namespace Orzola
