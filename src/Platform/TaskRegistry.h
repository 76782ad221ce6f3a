#pragma once

#include "Platform/IBackgroundTask.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Orzola {

/// The background tasks the executable can run, by entry point ("--run-task <entry point>").
class TaskRegistry
{
public:
    using Factory = std::function<std::unique_ptr<Platform::IBackgroundTask>()>;

    TaskRegistry() = delete;

    /// A later registration under the same entry point replaces the earlier one.
    static void Register(const QString &entryPoint, Factory factory);
    /// A new task for the entry point; null when none is registered under it.
    static std::unique_ptr<Platform::IBackgroundTask> Create(const QString &entryPoint);

    /// Runs the task of the entry point to its end and gives the process's exit code: 0 for a
    /// task that ran, whatever happened inside it (a failure is logged), 2 when no task has that
    /// entry point. The host cancels the task after cancelAfter, where one is given.
    static int Run(const QString &entryPoint,
                   std::optional<Platform::AppServiceTriggerDetails> triggerDetails = std::nullopt,
                   std::optional<std::chrono::milliseconds> cancelAfter = std::nullopt);
};

} // namespace Orzola
