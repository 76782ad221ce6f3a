#pragma once

#include <QObject>

namespace Orzola {

/// The user signed out.
struct LogoutMessage
{
    Q_GADGET
};

} // namespace Orzola
