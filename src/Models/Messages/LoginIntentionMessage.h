#pragma once

#include <QObject>
#include <QString>

namespace Orzola {

/// The e-mail sign-in form asks to sign in (Enter in its password box).
struct LoginIntentionMessage
{
    Q_GADGET
    Q_PROPERTY(QString Intention MEMBER Intention)

public:
    explicit LoginIntentionMessage(const QString &intention)
        : Intention(intention)
    {
    }

    QString Intention;
};

} // namespace Orzola
