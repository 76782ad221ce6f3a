#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>

namespace Orzola::Platform {

/// The wait for the Secret Service while it may be asking the person for something (to unlock
/// the keyring, to make a new one). Where someone can answer, the wait has no fixed end; the
/// window says that it waits and lets the person go on without the keyring instead.
class KeyringWait : public QObject
{
    Q_OBJECT

public:
    static KeyringWait &Instance();

    /// Set by a process with a window: a person may answer the keyring's prompt, so it is not
    /// cut off after a fixed time. Processes without one keep the fixed limit.
    void SetAttended(bool attended) { m_attended = attended; }
    bool IsAttended() const { return m_attended; }

    /// Whether the keyring has kept the start waiting long enough to be asking the person.
    bool IsWaiting() const { return m_waiting; }

    bool IsGivenUp() const { return m_givenUp; }

    /// For the waiting side, on whichever thread it waits: names the way to end the wait early
    /// (called under a lock, so it only posts), marks it as waiting for the person; Leave clears
    /// both.
    void Enter(std::function<void()> cancel);
    void MarkWaiting();
    void Leave();

public Q_SLOTS:
    /// Ends the wait now and for the rest of the process: the keyring gives no key.
    void GoOnWithout();

Q_SIGNALS:
    /// Emitted on the waiting thread; connect with a queued or automatic connection.
    void IsWaitingChanged(bool waiting);

private:
    KeyringWait() = default;

    std::atomic<bool> m_attended = false;
    std::atomic<bool> m_waiting = false;
    std::atomic<bool> m_givenUp = false;
    std::mutex m_mutex;
    std::function<void()> m_cancel;
};

} // namespace Orzola::Platform
