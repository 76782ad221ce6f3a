/*
 * Keeps a process-wide table of factories keyed by entry point and runs one task from it to
 * completion. Register fills the table; Run has Create make a fresh task, then blocks in a local
 * event loop until its coroutine ends. What the task throws is logged in RunCatching and does not
 * reach the caller.
 */
#include "Platform/TaskRegistry.h"

#include "Platform/PlatformLogging.h"

#include <QCoroTask>
#include <QHash>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace Orzola {

namespace {

QHash<QString, TaskRegistry::Factory> &Factories()
{
    // Built on first use, so a Register call from another file's static initialiser finds a ready
    // table whatever the initialisation order.
    static QHash<QString, TaskRegistry::Factory> factories;
    return factories;
}

// waitFor never returns for a task that ends in an exception: it is caught inside.
QCoro::Task<> RunCatching(Platform::IBackgroundTask &task, Platform::BackgroundTaskInstance &instance,
                          const QString &entryPoint)
{
    try {
        QCoro::Task<> run = task.Run(instance);
        co_await run;
    } catch (const std::exception &e) {
        qCWarning(lcTasks).noquote() << "The task" << entryPoint << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcTasks).noquote() << "The task" << entryPoint << "failed";
    }
}

} // namespace

void TaskRegistry::Register(const QString &entryPoint, Factory factory)
{
    Factories().insert(entryPoint, std::move(factory));
}

std::unique_ptr<Platform::IBackgroundTask> TaskRegistry::Create(const QString &entryPoint)
{
    // value() gives an empty function for an unknown entry point, which tests false and leads to
    // null.
    const Factory factory = Factories().value(entryPoint);
    return factory ? factory() : nullptr;
}

int TaskRegistry::Run(const QString &entryPoint, std::optional<Platform::AppServiceTriggerDetails> triggerDetails,
                      std::optional<std::chrono::milliseconds> cancelAfter)
{
    std::unique_ptr<Platform::IBackgroundTask> task;
    try {
        task = Create(entryPoint);
    } catch (const std::exception &e) {
        qCWarning(lcTasks).noquote() << "The task" << entryPoint << "cannot be made:" << e.what();
        return 0;
    }
    if (!task) {
        std::fprintf(stderr, "orzola: no background task has the entry point \"%s\"\n", qPrintable(entryPoint));
        return 2;
    }
    Platform::BackgroundTaskInstance instance(std::move(triggerDetails));
    // Declared after instance and so destroyed before it: a task that ends in 3 s under a 10 s
    // limit takes the unfired timer with it. The timer fires from the event loop that waitFor
    // spins.
    QTimer deadline;
    if (cancelAfter) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &instance, &Platform::BackgroundTaskInstance::Cancel);
        deadline.start(*cancelAfter);
    }
    // The timer that ran the task only sees the exit code: a failure inside is the task's own.
    QCoro::waitFor(RunCatching(*task, instance, entryPoint));
    return 0;
}

} // namespace Orzola
