#pragma once

#include "Models/Entities/Filter.h"

#include <QObject>

namespace Orzola {

/// A course filter.
struct Course : Filter
{
    Q_GADGET
};

} // namespace Orzola
