/*
 * Maps entry points to factories and runs one task to its end for a process exit code: 0 when it
 * finished, 1 when it could not be made or failed, 2 when the entry point is unknown. Factories
 * have to be registered before Run looks one up.
 */
#include "App/TaskRegistry.h"

#include <QCoroTask>
#include <QHash>
#include <QLoggingCategory>

#include <cstdio>
#include <exception>

namespace Orzola {

namespace {

Q_LOGGING_CATEGORY(lcTasks, "orzola.tasks")

QHash<QString, TaskRegistry::Factory> &Factories()
{
    // Built on first use, so registration does not depend on the initialization order of other
    // static objects.
    static QHash<QString, TaskRegistry::Factory> factories;
    return factories;
}

} // namespace

void TaskRegistry::Register(const QString &entryPoint, Factory factory)
{
    // A second registration under the same entry point replaces the first.
    Factories().insert(entryPoint, std::move(factory));
}

std::unique_ptr<Platform::IBackgroundTask> TaskRegistry::Create(const QString &entryPoint)
{
    // An unknown entry point yields an empty factory, which becomes a null task.
    const Factory factory = Factories().value(entryPoint);
    return factory ? factory() : nullptr;
}

int TaskRegistry::Run(const QString &entryPoint)
{
    std::unique_ptr<Platform::IBackgroundTask> task;
    try {
        task = Create(entryPoint);
    } catch (const std::exception &e) {
        qCWarning(lcTasks).noquote() << "The task" << entryPoint << "cannot be made:" << e.what();
        return 1;
    }
    if (!task) {
        std::fprintf(stderr, "orzola: no background task has the entry point \"%s\"\n", qPrintable(entryPoint));
        return 2;
    }
    try {
        QCoro::waitFor(task->Run());
    } catch (const std::exception &e) {
        qCWarning(lcTasks).noquote() << "The task" << entryPoint << "failed:" << e.what();
        return 1;
    } catch (...) {
        qCWarning(lcTasks).noquote() << "The task" << entryPoint << "failed";
        return 1;
    }
    return 0;
}

} // namespace Orzola
