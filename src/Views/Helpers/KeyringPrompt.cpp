#include "Views/Helpers/KeyringPrompt.h"

#include "Platform/KeyringWait.h"

namespace Orzola::Views::Helpers {

KeyringPrompt::KeyringPrompt(QObject *parent)
    : QObject(parent)
{
    Platform::KeyringWait &wait = Platform::KeyringWait::Instance();
    // The wait is marked on the thread that waits; connected before it is read, so that no
    // change is missed.
    connect(&wait, &Platform::KeyringWait::IsWaitingChanged, this, &KeyringPrompt::setAsking, Qt::QueuedConnection);
    m_isAsking = wait.IsWaiting();
}

void KeyringPrompt::setAsking(bool asking)
{
    if (m_isAsking == asking)
        return;
    m_isAsking = asking;
    Q_EMIT IsAskingChanged();
}

} // namespace Orzola::Views::Helpers
