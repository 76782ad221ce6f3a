#pragma once

namespace Orzola {

/// The recipe screen shows the recipe's collections.
struct CollectionsLoadedMessage
{
};

} // namespace Orzola
