#pragma once

namespace Orzola {

/// A new search started.
struct SearchNewMessage
{
};

} // namespace Orzola
