#pragma once

#include <QObject>

namespace Orzola {

/// The recipe page clears its collections list (the collections header was clicked).
struct CollectionsClearMessage
{
    Q_GADGET
};

} // namespace Orzola
