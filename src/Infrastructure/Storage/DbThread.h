#pragma once

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace Orzola {

/// The one thread on which every database statement runs, in the order posted: a Qt Sql
/// connection belongs to the thread that opened it. It keeps one connection per database file.
class DbThread : public QThread
{
public:
    static DbThread &Instance();

    /// Runs work on the database thread. Awaiting the future gives its result, or throws its
    /// exception, on the awaiting coroutine's own thread.
    template <typename Work>
    auto RunAsync(Work work) -> QFuture<std::invoke_result_t<Work &>>
    {
        using Result = std::invoke_result_t<Work &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        Post([work = std::move(work), promise]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    work();
                else
                    promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    /// Database thread only: the shared connection to path, opened on first use. Without
    /// create a missing file fails the opening and no file is made.
    QSqlDatabase Open(const QString &path, bool create);
    /// Database thread only: closes the connection to path, if one is open.
    void Close(const QString &path);

    /// Runs what was posted, closes the connections and ends the thread; nothing posted later
    /// runs. Happens by itself when the application object goes, while Qt Sql still exists.
    void Stop();

protected:
    void run() override;

private:
    DbThread() = default;
    ~DbThread() override;

    void Post(std::function<void()> job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;

    // Used on the database thread only.
    QHash<QString, QString> m_connectionNames;
    int m_connectionCount = 0;
};

} // namespace Orzola
