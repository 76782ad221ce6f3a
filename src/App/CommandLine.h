#pragma once

#include "Mvvm/ActivatedEventArgs.h"

#include <QString>
#include <QStringList>

namespace Orzola {

/// What one start of the executable asks for:
///     orzola                                   a launch
///     orzola orzola://recipe/<id>              a link
///     orzola --toast <argument>                a toast's default action
///     orzola --voice-command <name> --ingredient <text>
///     orzola --run-task <entry point>          a background task, without a window
/// A forwarded activation is read the same way, so both meet the same checks.
class CommandLine
{
public:
    enum class Mode { Activate, RunTask, Invalid };

    /// `arguments` begins with the program, as QCoreApplication::arguments() does.
    static CommandLine Parse(const QStringList &arguments);

    Mode GetMode() const { return m_mode; }
    /// For Activate: the activation, as a start that found nothing running sees it.
    const Mvvm::ActivatedEventArgs &Activation() const { return m_activation; }
    /// For RunTask.
    const QString &TaskEntryPoint() const { return m_taskEntryPoint; }
    /// For Invalid: why, for the user.
    const QString &Error() const { return m_error; }

private:
    static CommandLine Invalid(const QString &error);

    Mode m_mode = Mode::Invalid;
    Mvvm::ActivatedEventArgs m_activation;
    QString m_taskEntryPoint;
    QString m_error;
};

} // namespace Orzola
