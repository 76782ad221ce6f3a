/*
 * Holds one run's trigger details and its cancel flag.
 */
#include "Platform/BackgroundTaskInstance.h"

namespace Orzola::Platform {

BackgroundTaskInstance::BackgroundTaskInstance(std::optional<AppServiceTriggerDetails> triggerDetails, QObject *parent)
    : QObject(parent)
    , m_triggerDetails(std::move(triggerDetails))
{
}

void BackgroundTaskInstance::Cancel()
{
    if (m_canceled)
        return;
    // Set before the signal, so slots that ask IsCanceled() already see true.
    m_canceled = true;
    Q_EMIT Canceled();
}

} // namespace Orzola::Platform
