#pragma once

#include "Models/Entities/Filter.h"

#include <QObject>

namespace Orzola {

/// A cuisine filter.
struct Cuisine : Filter
{
    Q_GADGET
};

} // namespace Orzola
