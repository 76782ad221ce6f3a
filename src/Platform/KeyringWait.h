#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace Orzola::Platform {

/// The wait for the Secret Service while it may be asking the person for something (to unlock
/// the keyring, to make a new one). Where someone can answer, a keyring that answers and then
/// prompts is waited for as long as they take, and the splash says that it waits and lets the
/// person go on without the keyring. A service that never answers is waited for up to a bound,
/// and leaves the sign-in to this session.
class KeyringWait : public QObject
{
    Q_OBJECT

public:
    static KeyringWait &Instance();

    /// Set by a process with a window: a person may answer the keyring's prompt, so it gets the
    /// longer limit. Processes without one keep the short one.
    void SetAttended(bool attended) { m_attended = attended; }
    bool IsAttended() const { return m_attended; }

    /// How long a Secret Service that does not answer is waited for: the longer bound where a
    /// person may answer, the shorter one elsewhere. A keyring that answers and then asks the
    /// person is waited for without a bound where someone can answer it.
    void SetAnswerBounds(std::chrono::milliseconds attended, std::chrono::milliseconds unattended);
    std::chrono::milliseconds AnswerBound() const;

    /// Whether the keyring has kept the start waiting long enough to be asking the person.
    bool IsWaiting() const { return m_waiting; }

    bool IsGivenUp() const { return m_givenUp; }

    /// For the waiting side, on whichever thread it waits: names the way to end the wait early
    /// (called under a lock, so it only posts), marks it as waiting for the person; Leave clears
    /// both.
    void Enter(std::function<void()> cancel);
    void MarkWaiting();
    void Leave();

    /// A sign-in is kept with a key of this session only, for reason: said once per process.
    void TellKeptForSessionOnly(const QString &reason);
    /// The stored sign-in stays closed in this session, its key not at hand for reason (it is
    /// kept, and the next start asks again): said once per process.
    void TellSignInLeftClosed(const QString &reason);

public Q_SLOTS:
    /// Ends the wait now and for the rest of the process: the keyring gives no key.
    void GoOnWithout();

Q_SIGNALS:
    /// Emitted on the waiting thread; connect with a queued or automatic connection.
    void IsWaitingChanged(bool waiting);
    /// What to tell the person: the sign-in ends with the process. Emitted on the thread that
    /// stored it; connect with a queued or automatic connection.
    void KeptForSessionOnly(const QString &message);
    /// What to tell the person: the stored sign-in is kept but not opened in this session.
    /// Connect with a queued or automatic connection.
    void SignInLeftClosed(const QString &message);

private:
    KeyringWait() = default;

    std::atomic<bool> m_attended = false;
    std::atomic<std::chrono::milliseconds::rep> m_attendedBoundMs = 20000;
    std::atomic<std::chrono::milliseconds::rep> m_unattendedBoundMs = 10000;
    std::atomic<bool> m_waiting = false;
    std::atomic<bool> m_givenUp = false;
    std::atomic<bool> m_toldSessionOnly = false;
    std::atomic<bool> m_toldLeftClosed = false;
    std::mutex m_mutex;
    std::function<void()> m_cancel;
};

} // namespace Orzola::Platform
