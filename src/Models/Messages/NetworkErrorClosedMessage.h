#pragma once

#include <QObject>

namespace Orzola {

/// The network-error alert was closed.
struct NetworkErrorClosedMessage
{
    Q_GADGET
};

} // namespace Orzola
