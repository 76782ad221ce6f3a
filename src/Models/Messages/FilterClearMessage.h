#pragma once

#include "Settings/Enumerations.h"

#include <QObject>

namespace Orzola {

/// A kind of search filter was reset; the search page clears that selection.
struct FilterClearMessage
{
    Q_GADGET
    Q_PROPERTY(Orzola::Enumerations::FilterTypes Filter MEMBER Filter)

public:
    FilterTypes Filter{};
};

} // namespace Orzola
