#pragma once

#include <QObject>

namespace Orzola {

/// The navigation shell is about to share an invitation; screens withdraw their own share content.
struct DataRequestedClearMessage
{
    Q_GADGET
};

} // namespace Orzola
