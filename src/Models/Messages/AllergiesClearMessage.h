#pragma once

#include <QObject>

namespace Orzola {

/// The dietary-preferences page clears its allergy selection.
struct AllergiesClearMessage
{
    Q_GADGET
};

} // namespace Orzola
