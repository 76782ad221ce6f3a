#pragma once

namespace Orzola {

/// The page header's filter button opened or closed the filter panel.
struct FilterPanelToggleMessage
{
    bool IsVisible = false;
};

} // namespace Orzola
