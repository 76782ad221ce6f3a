#pragma once

#include <QPointer>

namespace Orzola::Mvvm {

class SuspendingOperation;

/// Holds a suspension open until Complete(); it moves into the coroutine doing the work.
class SuspendingDeferral
{
public:
    SuspendingDeferral(SuspendingDeferral &&other) noexcept;
    SuspendingDeferral &operator=(SuspendingDeferral &&other) noexcept;
    SuspendingDeferral(const SuspendingDeferral &) = delete;
    SuspendingDeferral &operator=(const SuspendingDeferral &) = delete;
    ~SuspendingDeferral();

    /// Only the first call counts; after the deadline it changes nothing.
    void Complete();

private:
    friend class SuspendingOperation;
    explicit SuspendingDeferral(SuspendingOperation *operation);

    QPointer<SuspendingOperation> m_operation;
};

} // namespace Orzola::Mvvm
