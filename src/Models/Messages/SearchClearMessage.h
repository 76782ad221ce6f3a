#pragma once

#include <QObject>

namespace Orzola {

/// The search box was emptied.
struct SearchClearMessage
{
    Q_GADGET
};

} // namespace Orzola
