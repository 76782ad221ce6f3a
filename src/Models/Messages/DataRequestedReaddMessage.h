#pragma once

#include <QObject>

namespace Orzola {

/// The invitation was shared; screens offer their own share content again.
struct DataRequestedReaddMessage
{
    Q_GADGET
};

} // namespace Orzola
