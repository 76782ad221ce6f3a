#pragma once

#include <QStringList>

#include <functional>

namespace Orzola::Platform {

/// Starts the application as the desktop would, from a process that is not the application
/// (a background task): a running instance takes the start over.
class ApplicationLauncher
{
public:
    using Launch = std::function<bool(const QStringList &arguments)>;

    ApplicationLauncher() = delete;

    /// Runs this executable with arguments, detached; false when it cannot be started.
    static bool LaunchExecutable(const QStringList &arguments);
};

} // namespace Orzola::Platform
