#pragma once

#include <QObject>

namespace Orzola {

/// The shade beside the open filter panel was tapped.
struct FilterPanelCloseMessage
{
    Q_GADGET
};

} // namespace Orzola
