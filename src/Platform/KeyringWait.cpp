/*
 * Shares the state of a keyring wait between the waiting thread and the side that can end it. The
 * waiting side calls Enter, MarkWaiting once the wait grows long, and Leave at the end. The flags
 * are atomic; the mutex guards the cancel function.
 */
#include "Platform/KeyringWait.h"

#include "Platform/PlatformLogging.h"

namespace Orzola::Platform {

KeyringWait &KeyringWait::Instance()
{
    // Never deleted, so threads still running at exit can go on using it.
    static KeyringWait *instance = new KeyringWait;
    return *instance;
}

void KeyringWait::SetAnswerBounds(std::chrono::milliseconds attended, std::chrono::milliseconds unattended)
{
    m_attendedBoundMs = attended.count();
    m_unattendedBoundMs = unattended.count();
}

std::chrono::milliseconds KeyringWait::AnswerBound() const
{
    return std::chrono::milliseconds(m_attended ? m_attendedBoundMs : m_unattendedBoundMs);
}

void KeyringWait::GoOnWithout()
{
    qCInfo(lcProtection) << "The keyring is not waited for any longer";
    // Under the lock: the waiting side may be about to leave, and its way to end the wait with it.
    const std::lock_guard lock(m_mutex);
    // Stays set even when no wait is registered. Enter does not look at it, so a wait begun later
    // has to read IsGivenUp itself.
    m_givenUp = true;
    if (m_cancel)
        m_cancel();
}

void KeyringWait::Enter(std::function<void()> cancel)
{
    const std::lock_guard lock(m_mutex);
    m_cancel = std::move(cancel);
}

void KeyringWait::MarkWaiting()
{
    if (!m_waiting.exchange(true))
        Q_EMIT IsWaitingChanged(true);
}

void KeyringWait::Leave()
{
    {
        const std::lock_guard lock(m_mutex);
        // Once this is cleared under the lock, GoOnWithout cannot call into a wait that has ended.
        m_cancel = nullptr;
    }
    // A wait that was never marked ends without a signal.
    if (m_waiting.exchange(false))
        Q_EMIT IsWaitingChanged(false);
}

void KeyringWait::TellKeptForSessionOnly(const QString &reason)
{
    if (m_toldSessionOnly.exchange(true))
        return;
    Q_EMIT KeptForSessionOnly(QStringLiteral("Your sign-in will not be kept after Orzola closes: %1, so you "
                                             "will be asked to sign in again next time.")
                                  .arg(reason));
}

void KeyringWait::TellSignInLeftClosed(const QString &reason)
{
    if (m_toldLeftClosed.exchange(true))
        return;
    Q_EMIT SignInLeftClosed(QStringLiteral("Your sign-in is kept, but Orzola could not open it: %1. You are signed "
                                           "out until Orzola closes; the keyring is asked again the next time "
                                           "Orzola starts.")
                                .arg(reason));
}

} // namespace Orzola::Platform
