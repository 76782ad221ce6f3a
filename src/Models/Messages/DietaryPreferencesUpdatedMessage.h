#pragma once

namespace Orzola {

/// Diets, allergies or disliked ingredients changed; the search takes them up.
struct DietaryPreferencesUpdatedMessage
{
};

} // namespace Orzola
