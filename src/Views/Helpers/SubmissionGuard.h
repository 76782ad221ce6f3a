#pragma once

#include <QDeadlineTimer>

#include <chrono>

namespace Orzola::Views::Helpers {

/// Holds for a short span after each submission of a search box: a second submission and the
/// text changes that a submission itself causes are dropped meanwhile.
class SubmissionGuard
{
public:
    static constexpr std::chrono::milliseconds DefaultSpan{300};

    explicit SubmissionGuard(std::chrono::milliseconds span = DefaultSpan);

    /// Starts holding and returns true, unless a submission is still being held.
    bool TryBegin();
    bool IsHolding() const;

private:
    std::chrono::milliseconds m_span;
    QDeadlineTimer m_until;
};

} // namespace Orzola::Views::Helpers
