#pragma once

#include <QObject>

namespace Orzola {

/// A sign-in ended without the user signing out; the active screen tells the user once.
struct SessionEndedMessage
{
    Q_GADGET
};

} // namespace Orzola
