#pragma once

#include "Platform/TimeTrigger.h"

#include <QCoroTask>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <chrono>

namespace Orzola::Platform {

/// What the desktop allows the application to do in the background.
enum class BackgroundAccessStatus {
    AllowedWithAlwaysOnRealTimeConnectivity = 1,
    AllowedMayUseActiveRealTimeConnectivity = 2,
    Denied = 3,
};

/// The application's background tasks: named time triggers kept as systemd user timers, each of
/// which runs this executable with "--run-task <entry point>". A task name becomes part of a
/// unit name, so it may hold only letters, digits, "_" and "-"; any other name is refused.
/// systemd-run and systemctl are looked up on PATH, and each call ends within the timeout.
class BackgroundTasks
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{3000};
    /// The option of the executable that runs a task, followed by its entry point.
    static constexpr QLatin1StringView RunTaskOption{"--run-task"};

    explicit BackgroundTasks(std::chrono::milliseconds timeout = DefaultTimeout);

    /// Allowed only where a user systemd manager answers; Denied otherwise, or when it does not
    /// answer in time.
    QCoro::Task<BackgroundAccessStatus> RequestAccessAsync() const;

    /// The names of the registered tasks; empty, with a warning, when they cannot be listed.
    QCoro::Task<QStringList> AllTasksAsync() const;

    /// Starts the task's timer. False, with a warning, when the name, entry point or trigger is
    /// refused, a task of that name is registered already, or systemd-run fails.
    QCoro::Task<bool> RegisterAsync(QString name, QString entryPoint, TimeTrigger trigger) const;

    /// Stops the task's timer and a running instance of the task. True also when no such task
    /// was registered; false, with a warning, when the name is refused or systemctl fails.
    QCoro::Task<bool> UnregisterAsync(QString name) const;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace Orzola::Platform
