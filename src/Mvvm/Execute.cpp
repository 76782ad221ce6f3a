/*
 * Moves calls to the thread of a QObject and ends every detached failure in one place. Both
 * FireAndForget variants go through runDetached, which catches what the task throws and passes it
 * to deliver with the hook chosen by the variant. HandleFailure enters at deliver directly, for
 * code that has already caught its exception.
 */
#include "Mvvm/Execute.h"

#include "Mvvm/MvvmLogging.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace Orzola::Mvvm {

namespace {

Execute::FailureHook &failureHook()
{
    // Built on first use, so a hook can be set during static initialisation; it stays empty until
    // then.
    static Execute::FailureHook hook;
    return hook;
}

Execute::FailureHook &reportHook()
{
    static Execute::FailureHook hook;
    return hook;
}

QString describe(std::exception_ptr failure)
{
    try {
        // An exception_ptr shows nothing of its content, so it is thrown again to reach what().
        std::rethrow_exception(failure);
    } catch (const std::exception &exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}

// Nobody may be left to catch a failure here, so the hook must not throw either.
void deliver(const Execute::FailureHook &hook, std::exception_ptr failure, const char *what) noexcept
{
    // Without a hook the failure is logged rather than lost.
    if (!hook) {
        qCCritical(lcMvvm).noquote() << what << describe(failure);
        return;
    }
    try {
        hook(failure);
    } catch (...) {
        qCCritical(lcMvvm).noquote() << "The failure hook failed on" << describe(failure) << "with"
                                     << describe(std::current_exception());
    }
}

// `task` is taken by value: it then lives in this coroutine's frame across suspensions, after the
// caller has returned.
QCoro::Task<> runDetached(QCoro::Task<> task, bool reportOnly)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (reportOnly) {
            deliver(reportHook(), std::current_exception(), "Unobserved failure:");
        } else {
            deliver(failureHook(), std::current_exception(), "Unhandled failure:");
        }
    }
}

} // namespace

void Execute::OnUIThread(const std::function<void()> &action)
{
    auto *app = QCoreApplication::instance();
    if (!app) {
        // Without an application there is no event loop to post to, so the action runs on the
        // calling thread.
        action();
        return;
    }
    OnUIThread(app, action);
}

void Execute::OnUIThread(QObject *context, const std::function<void()> &action)
{
    // A blocking queued call to the caller's own thread would deadlock, hence the direct call.
    if (QThread::currentThread() == context->thread()) {
        action();
        return;
    }
    // The exception is carried back so that the caller sees it as if it ran here.
    std::exception_ptr failure;
    // Capturing by reference works because this thread blocks until the lambda has run or been
    // dropped with `context`; if dropped, `failure` stays null and the call returns normally.
    QMetaObject::invokeMethod(
        context,
        [&action, &failure] {
            try {
                action();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void Execute::FireAndForget(QCoro::Task<> task)
{
    runDetached(std::move(task), false);
}

void Execute::FireAndForgetReportOnly(QCoro::Task<> task)
{
    runDetached(std::move(task), true);
}

void Execute::SetFailureHook(FailureHook hook)
{
    failureHook() = std::move(hook);
}

void Execute::SetReportHook(FailureHook hook)
{
    reportHook() = std::move(hook);
}

void Execute::HandleFailure(std::exception_ptr failure) noexcept
{
    deliver(failureHook(), failure, "Unhandled failure:");
}

} // namespace Orzola::Mvvm
