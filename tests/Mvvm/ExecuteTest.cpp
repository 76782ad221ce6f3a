/*
 * Checks where failures of unawaited coroutines go and how Execute runs work on the UI thread.
 * Small coroutines fail at once, fail after a suspension or succeed, and the hooks installed by
 * init() collect the messages of the failures. FireAndForget must use the failure hook and
 * FireAndForgetReportOnly the report hook, so each test can also look at the list that should stay
 * empty.
 */
#include "Mvvm/Execute.h"

#include <QCoroTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace Orzola::Mvvm;
using namespace std::chrono_literals;

namespace {

// An exception_ptr can be read only by rethrowing it. Anything not derived from std::exception
// would leave this function.
QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &exception) {
        return QString::fromLatin1(exception.what());
    }
}

// The flag is set just before the throw, with no suspension between them, so a test that sees it
// set from the event loop can expect the failure to be handled too.
QCoro::Task<> failAfterSuspension(bool *resumed)
{
    QTimer timer;
    timer.start(0ms);
    co_await timer;
    *resumed = true;
    throw std::runtime_error("after suspension");
}

QCoro::Task<> failAtOnce()
{
    throw std::runtime_error("at once");
    // Never reached, but it makes the function a coroutine. Without it, the exception would leave
    // the call itself rather than be stored in the task.
    co_return;
}

QCoro::Task<> succeed(bool *finished)
{
    QTimer timer;
    timer.start(0ms);
    co_await timer;
    *finished = true;
}

} // namespace

class ExecuteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        failures.clear();
        reports.clear();
        Execute::SetFailureHook([this](std::exception_ptr failure) { failures.append(messageOf(failure)); });
        Execute::SetReportHook([this](std::exception_ptr failure) { reports.append(messageOf(failure)); });
    }

    void cleanup()
    {
        Execute::SetFailureHook({});
        Execute::SetReportHook({});
    }

    void failureAfterFirstSuspensionReachesTheHookOnce()
    {
        bool resumed = false;
        Execute::FireAndForget(failAfterSuspension(&resumed));
        // The task is still waiting for its timer, so nothing can have failed yet.
        QVERIFY(failures.isEmpty());
        QTRY_VERIFY(resumed);
        QCOMPARE(failures, QStringList{QStringLiteral("after suspension")});
        QVERIFY(reports.isEmpty());

        // The event loop goes on, and the failure is not delivered again.
        bool finished = false;
        Execute::FireAndForget(succeed(&finished));
        QTRY_VERIFY(finished);
        QCOMPARE(failures.size(), 1);
    }

    void failureBeforeAnySuspensionReachesTheHook()
    {
        Execute::FireAndForget(failAtOnce());
        // Checked without running the event loop: the hook is called before FireAndForget returns.
        QCOMPARE(failures, QStringList{QStringLiteral("at once")});
    }

    void reportOnlyFailureGoesToTheReportHook()
    {
        bool resumed = false;
        Execute::FireAndForgetReportOnly(failAfterSuspension(&resumed));
        QTRY_VERIFY(resumed);
        QCOMPARE(reports, QStringList{QStringLiteral("after suspension")});
        QVERIFY(failures.isEmpty());
    }

    // Nobody is left to catch a failure of the hook: it is logged with the one it was given.
    void failingHookDoesNotThrow()
    {
        QStringList seen;
        // Replaces the hook from init() with one that records the failure it was given and then
        // throws its own.
        Execute::SetFailureHook([&seen](std::exception_ptr failure) {
            seen.append(messageOf(failure));
            throw std::runtime_error("hook");
        });
        // The log entry must name both failures, first the original and then the hook's; the test
        // fails if it never comes.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("failure hook failed.*original.*hook")));

        Execute::HandleFailure(std::make_exception_ptr(std::runtime_error("original")));

        QCOMPARE(seen, QStringList{QStringLiteral("original")});
    }

    void onUIThreadFromWorkerRunsThereAndReturnsAfterward()
    {
        QThread *ranOn = nullptr;
        bool ranBeforeReturn = false;
        QString rethrown;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            Execute::OnUIThread([&] { ranOn = QThread::currentThread(); });
            // Read straight after the call, so it is true only if OnUIThread waited for the
            // function to finish.
            ranBeforeReturn = ranOn != nullptr;
            try {
                Execute::OnUIThread([] { throw std::runtime_error("from the UI thread"); });
            } catch (const std::runtime_error &error) {
                rethrown = QString::fromLatin1(error.what());
            }
        }));
        worker->start();
        // The worker blocks until the UI thread has run its functions, so the event loop must keep
        // turning. A plain wait() here would leave both threads waiting for each other.
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(ranOn, QThread::currentThread());
        QVERIFY(ranBeforeReturn);
        QCOMPARE(rethrown, QStringLiteral("from the UI thread"));
    }

    void onUIThreadOnTheUIThreadRunsAtOnce()
    {
        bool ran = false;
        Execute::OnUIThread([&ran] { ran = true; });
        QVERIFY(ran);
    }

private:
    QStringList failures;
    QStringList reports;
};

QTEST_GUILESS_MAIN(ExecuteTest)
#include "ExecuteTest.moc"
