/*
 * Hands one pending count of a SuspendingOperation from owner to owner; only Complete() gives it
 * back, while destruction leaves it pending.
 */
#include "Mvvm/SuspendingDeferral.h"

#include "Mvvm/SuspendingOperation.h"

#include <utility>

namespace Orzola::Mvvm {

SuspendingDeferral::SuspendingDeferral(SuspendingOperation *operation)
    : m_operation(operation)
{
}

SuspendingDeferral::SuspendingDeferral(SuspendingDeferral &&other) noexcept
    : m_operation(std::exchange(other.m_operation, nullptr))
{
}

SuspendingDeferral &SuspendingDeferral::operator=(SuspendingDeferral &&other) noexcept
{
    m_operation = std::exchange(other.m_operation, nullptr);
    return *this;
}

SuspendingDeferral::~SuspendingDeferral() = default;

void SuspendingDeferral::Complete()
{
    // Emptied before the call, so a second Complete() does nothing; the QPointer is also null once
    // the operation is deleted.
    if (const QPointer<SuspendingOperation> operation = std::exchange(m_operation, nullptr)) {
        operation->CompleteDeferral();
    }
}

} // namespace Orzola::Mvvm
