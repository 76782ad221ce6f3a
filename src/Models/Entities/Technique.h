#pragma once

#include "Models/Entities/Filter.h"

#include <QObject>

namespace Orzola {

/// A technique filter.
struct Technique : Filter
{
    Q_GADGET
};

} // namespace Orzola
