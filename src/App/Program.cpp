#include "App/Program.h"

#include "App/App.h"
#include "App/AppIcon.h"
#include "App/AppLogging.h"
#include "App/CommandLine.h"
#include "App/GuardedApplication.h"
#include "Mvvm/ActivatedEventArgs.h"
#include "Platform/BackgroundTasks.h"
#include "Platform/SingleInstance.h"
#include "Platform/TaskRegistry.h"
#include "Platform/VoiceCommandDefinitionManager.h"
#include "Settings/Constants.h"

#include <QQuickWindow>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace Orzola {

namespace {

int signalPipe[2] = {-1, -1};

const QString instanceName = QStringLiteral("orzola.instance");
constexpr int usageExitCode = 2;
// As a platform's resource limit would, the host cancels a task that is still running by
// then; only a task waiting for its trigger (the voice service) is told so.
constexpr std::chrono::seconds taskCancelAfter{30};

void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

/// The desktop session ends the process with SIGTERM (a terminal with SIGINT, a closed
/// terminal with SIGHUP): each becomes an orderly close, so the suspension work still runs.
void closeOnTerminationSignals(App &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(lcProgram) << "Termination signals end the process without suspension";
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        app.Close();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

/// A background task runs without a display, so it is told apart before any GUI object exists.
bool AsksForATask(int argc, char *argv[])
{
    const QByteArray option =
        QByteArray(Platform::BackgroundTasks::RunTaskOption.data(), Platform::BackgroundTasks::RunTaskOption.size());
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == option || argument.startsWith(option + '=') || argument == option.mid(1) ||
            argument.startsWith(option.mid(1) + '='))
            return true;
    }
    return false;
}

void SetApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Orzola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORZOLA_VERSION));
}

int RunTask(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    SetApplicationNames();
    const CommandLine commandLine = CommandLine::Parse(QCoreApplication::arguments());
    if (commandLine.GetMode() != CommandLine::Mode::RunTask) {
        std::fprintf(stderr, "orzola: %s\n", qPrintable(commandLine.Error()));
        return usageExitCode;
    }
    return TaskRegistry::Run(commandLine.TaskEntryPoint(), std::nullopt, taskCancelAfter);
}

/// The service that the installed voice commands route this start's command to, if any: such a
/// command is answered by that service in the background, without a window.
std::optional<Platform::AppServiceTriggerDetails> BackgroundVoiceCommand(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = CommandLine::Parse(arguments);
    if (commandLine.GetMode() != CommandLine::Mode::Activate ||
        commandLine.Activation().Kind != Mvvm::ActivationKind::VoiceCommand)
        return std::nullopt;
    // The installed commands live in the local data folder, which the names locate.
    SetApplicationNames();
    const QString name = commandLine.Activation().CommandName;
    for (const Platform::VoiceCommand &command : Platform::VoiceCommandDefinitionManager::InstalledCommands()) {
        if (command.Name == name && !command.ServiceTarget.isEmpty())
            return Platform::AppServiceTriggerDetails{command.ServiceTarget, name};
    }
    return std::nullopt;
}

int RunVoiceService(int argc, char *argv[], Platform::AppServiceTriggerDetails triggerDetails)
{
    QCoreApplication application(argc, argv);
    SetApplicationNames();
    return TaskRegistry::Run(Constants::VOICE_SERVICE_ENTRY_POINT, std::move(triggerDetails), taskCancelAfter);
}

} // namespace

int Program::Main(int argc, char *argv[])
{
    if (AsksForATask(argc, argv))
        return RunTask(argc, argv);
    if (std::optional<Platform::AppServiceTriggerDetails> routed = BackgroundVoiceCommand(argc, argv))
        return RunVoiceService(argc, argv, std::move(*routed));

    // The web view shares its graphics context with the windows: set up before the application.
    // Its libraries load with the first view that imports it; linked into the program, they
    // cost every start a good part of its time to the first frame.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    GuardedApplication application(argc, argv);
    SetApplicationNames();
    GuardedApplication::setDesktopFileName(QStringLiteral("org.orzola.Orzola"));
    GuardedApplication::setWindowIcon(AppIcon::WindowIcon());

    // Qt's own options are gone from arguments() by now.
    const CommandLine commandLine = CommandLine::Parse(QCoreApplication::arguments());
    if (commandLine.GetMode() != CommandLine::Mode::Activate) {
        std::fprintf(stderr, "orzola: %s\n", qPrintable(commandLine.Error()));
        return usageExitCode;
    }

    Platform::SingleInstance instance(instanceName);
    switch (instance.Start(QCoreApplication::arguments().mid(1))) {
    case Platform::SingleInstance::Role::Forwarded:
        return 0;
    case Platform::SingleInstance::Role::Failed:
        std::fprintf(stderr, "orzola: Orzola is running but does not take this start\n");
        return 1;
    case Platform::SingleInstance::Role::Primary:
    case Platform::SingleInstance::Role::Alone:
        break;
    }

    App app;
    closeOnTerminationSignals(app);
    QObject::connect(&instance, &Platform::SingleInstance::MessageReceived, &app, &App::ActivateForwarded);
    app.Activate(commandLine.Activation());
    return GuardedApplication::exec();
}

} // namespace Orzola
