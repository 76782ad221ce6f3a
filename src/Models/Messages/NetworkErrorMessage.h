#pragma once

#include <QObject>

namespace Orzola {

/// A request failed for want of a network; the active screen shows the network-error alert.
struct NetworkErrorMessage
{
    Q_GADGET
};

} // namespace Orzola
