#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

class QObject;

namespace Orzola::Mvvm {

/// Runs work on the UI thread and starts coroutines that nobody awaits.
/// A failure that nobody can catch any more goes to one of two hooks: the failure
/// hook (the user is told) or the report hook (it is only reported).
class Execute
{
public:
    using FailureHook = std::function<void(std::exception_ptr)>;

    /// Runs `action` at once on the UI thread, otherwise on the UI thread's event loop,
    /// and returns after it ran; an exception it throws reaches the caller.
    static void OnUIThread(const std::function<void()> &action);

    /// As above, on the thread of `context`; skipped when `context` is destroyed first.
    static void OnUIThread(QObject *context, const std::function<void()> &action);

    /// Starts `task`; an exception it throws, before or after its first suspension,
    /// goes to the failure hook.
    static void FireAndForget(QCoro::Task<> task);

    /// Starts `task`; an exception it throws goes to the report hook only.
    static void FireAndForgetReportOnly(QCoro::Task<> task);

    static void SetFailureHook(FailureHook hook);
    static void SetReportHook(FailureHook hook);

    /// Hands an exception caught at an event boundary (a Qt slot, a message delivery)
    /// to the failure hook; never throws.
    static void HandleFailure(std::exception_ptr failure) noexcept;
};

} // namespace Orzola::Mvvm
