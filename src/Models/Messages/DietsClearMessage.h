#pragma once

#include <QObject>

namespace Orzola {

/// The dietary-preferences page clears its diet selection.
struct DietsClearMessage
{
    Q_GADGET
};

} // namespace Orzola
