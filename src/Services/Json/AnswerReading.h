#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Orzola {

/// Reads a service answer without holding up the window: an answer large enough that its
/// reading could take a frame's time is read on a worker thread, a smaller one at once, since
/// the trip to a worker costs more than reading it.
class AnswerReading
{
public:
    AnswerReading() = delete;

    /// Answers of this many bytes and more are read on a worker thread.
    static constexpr qsizetype WorkerFrom = 128 * 1024;

    /// read() for an answer of `bytes` bytes: its result, or its exception, on the awaiting
    /// thread. For a large answer read runs on a worker, so it owns what it reads (captures by
    /// value) and touches nothing that the UI thread changes.
    template <typename Read>
    static QCoro::Task<std::invoke_result_t<Read &>> ReadAsync(qsizetype bytes, Read read)
    {
        using Result = std::invoke_result_t<Read &>;
        if (bytes < WorkerFrom)
            co_return read();
        const QFuture<Result> future = OnWorker(std::move(read));
        if constexpr (std::is_void_v<Result>) {
            co_await future;
        } else {
            const Result result = co_await future;
            co_return result;
        }
    }

    /// For what a reader does that belongs to the UI thread (its warnings): false on the UI
    /// thread, where the caller does it at once; elsewhere work is posted there.
    static bool PostedToUiThread(std::function<void()> work)
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application || QThread::currentThread() == application->thread())
            return false;
        QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
        return true;
    }

private:
    template <typename Read>
    static QFuture<std::invoke_result_t<Read &>> OnWorker(Read read)
    {
        using Result = std::invoke_result_t<Read &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        // Shared, as the pool takes only a work item that can be copied.
        auto work = std::make_shared<Read>(std::move(read));
        QThreadPool::globalInstance()->start([promise, work] {
            try {
                if constexpr (std::is_void_v<Result>)
                    (*work)();
                else
                    promise->addResult((*work)());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }
};

} // namespace Orzola
