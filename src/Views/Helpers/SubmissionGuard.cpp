/*
 * One deadline is the whole changing state: it starts out expired, TryBegin() sets it m_span
 * ahead, and it runs out without a timer or a release call.
 */
#include "Views/Helpers/SubmissionGuard.h"

namespace Orzola::Views::Helpers {

SubmissionGuard::SubmissionGuard(std::chrono::milliseconds span)
    : m_span(span)
{
}

bool SubmissionGuard::TryBegin()
{
    if (IsHolding()) {
        return false;
    }
    m_until.setRemainingTime(m_span);
    return true;
}

bool SubmissionGuard::IsHolding() const
{
    return !m_until.hasExpired();
}

} // namespace Orzola::Views::Helpers
