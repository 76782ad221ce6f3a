#pragma once

#include <QObject>

namespace Orzola {

/// The service failed a request; the active screen shows the server-error alert.
struct ServerErrorMessage
{
    Q_GADGET
};

} // namespace Orzola
