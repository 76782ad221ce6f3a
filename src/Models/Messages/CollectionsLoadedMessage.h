#pragma once

#include <QObject>

namespace Orzola {

/// The recipe screen shows the recipe's collections.
struct CollectionsLoadedMessage
{
    Q_GADGET
};

} // namespace Orzola
