#pragma once

#include <QObject>

namespace Orzola {

/// Diets, allergies or disliked ingredients changed; the search takes them up.
struct DietaryPreferencesUpdatedMessage
{
    Q_GADGET
};

} // namespace Orzola
