#pragma once

namespace Orzola {

/// The dietary-preferences page clears its allergy selection.
struct AllergiesClearMessage
{
};

} // namespace Orzola
