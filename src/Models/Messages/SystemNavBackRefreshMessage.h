#pragma once

namespace Orzola {

/// The home screen was activated; the navigation shell refreshes its back navigation.
struct SystemNavBackRefreshMessage
{
};

} // namespace Orzola
