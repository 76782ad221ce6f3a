#pragma once

namespace Orzola {

/// The recipe page clears its collections list (the collections header was clicked).
struct CollectionsClearMessage
{
};

} // namespace Orzola
