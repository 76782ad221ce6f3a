/*
 * Compares the next offset with the one kept from the last call, 0 at first, and stores it before
 * emitting, so a slot that calls back in compares with the new offset.
 */
#include "Views/Controls/ScrollDirectionTracker.h"

namespace Orzola::Views::Controls {

void ScrollDirectionTracker::ViewChanging(double nextVerticalOffset)
{
    if (nextVerticalOffset == _previousVerticalOffset)
        return;
    const Data::ScrollDirection direction =
        _previousVerticalOffset > nextVerticalOffset ? Data::ScrollDirection::Up : Data::ScrollDirection::Down;
    _previousVerticalOffset = nextVerticalOffset;
    Q_EMIT scrollChanged(Data::ScrollChangedEventArgs(direction));
}

} // namespace Orzola::Views::Controls
