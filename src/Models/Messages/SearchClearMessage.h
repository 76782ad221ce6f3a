#pragma once

namespace Orzola {

/// The search box was emptied.
struct SearchClearMessage
{
};

} // namespace Orzola
