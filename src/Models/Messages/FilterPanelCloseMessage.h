#pragma once

namespace Orzola {

/// The shade beside the open filter panel was tapped.
struct FilterPanelCloseMessage
{
};

} // namespace Orzola
