#pragma once

#include <QObject>

namespace Orzola {

/// The home screen was activated; the navigation shell refreshes its back navigation.
struct SystemNavBackRefreshMessage
{
    Q_GADGET
};

} // namespace Orzola
