#pragma once

#include <QString>

namespace Orzola {

/// The e-mail sign-in form asks to sign in (Enter in its password box).
struct LoginIntentionMessage
{
    explicit LoginIntentionMessage(const QString& intention)
        : Intention(intention)
    {
    }

    QString Intention;
};

} // namespace Orzola
