#pragma once

#include "Platform/BackgroundTaskInstance.h"

#include <QCoroTask>

namespace Orzola::Platform {

/// A task that a timer runs as "orzola --run-task <entry point>", in a process of its own and
/// without a window.
class IBackgroundTask
{
public:
    virtual ~IBackgroundTask() = default;

    /// Does the task's work once; the process ends when it completes (its deferral).
    virtual QCoro::Task<> Run(BackgroundTaskInstance &taskInstance) = 0;
};

} // namespace Orzola::Platform
