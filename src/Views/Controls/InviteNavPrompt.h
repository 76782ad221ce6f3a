#pragma once

#include <QObject>

namespace Orzola::Views::Controls {

/// Marks the menu entry that invites friends: it shares instead of opening a page.
struct InviteNavPrompt
{
    Q_GADGET
};

} // namespace Orzola::Views::Controls
