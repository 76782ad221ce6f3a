#pragma once

#include <QObject>

namespace Orzola {

/// A new search started.
struct SearchNewMessage
{
    Q_GADGET
};

} // namespace Orzola
