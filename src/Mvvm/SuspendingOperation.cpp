/*
 * Counts the deferrals handed out and emits Completed() when the last of them is completed.
 */
#include "Mvvm/SuspendingOperation.h"

namespace Orzola::Mvvm {

SuspendingOperation::SuspendingOperation(const QDateTime &deadline, QObject *parent)
    : QObject(parent)
    , m_deadline(deadline)
{
}

QDateTime SuspendingOperation::Deadline() const
{
    return m_deadline;
}

SuspendingDeferral SuspendingOperation::GetDeferral()
{
    ++m_pendingDeferrals;
    return SuspendingDeferral(this);
}

bool SuspendingOperation::IsComplete() const
{
    // Also true before the first GetDeferral(), although Completed() has not been emitted then.
    return m_pendingDeferrals == 0;
}

void SuspendingOperation::CompleteDeferral()
{
    if (--m_pendingDeferrals == 0) {
        Q_EMIT Completed();
    }
}

} // namespace Orzola::Mvvm
