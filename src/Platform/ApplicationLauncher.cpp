#include "Platform/ApplicationLauncher.h"

#include "Platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QProcess>

namespace Orzola::Platform {

bool ApplicationLauncher::LaunchExecutable(const QStringList &arguments)
{
    // An argument list, never a shell: the arguments hold outside text.
    const bool started = QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
    if (!started)
        qCWarning(lcLauncher) << "The application cannot be started";
    return started;
}

} // namespace Orzola::Platform
