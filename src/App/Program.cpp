#include "App/Program.h"

#include "App/App.h"
#include "App/GuardedApplication.h"
#include "Mvvm/ActivatedEventArgs.h"

#include <QIcon>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Orzola {

namespace {

Q_LOGGING_CATEGORY(lcProgram, "orzola.app")

int signalPipe[2] = {-1, -1};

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

} // namespace

int Program::Main(int argc, char *argv[])
{
    // The web view shares its graphics context with the windows: set up before the application.
    QtWebEngineQuick::initialize();
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    GuardedApplication::setApplicationVersion(QStringLiteral(ORZOLA_VERSION));
    GuardedApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Orzola/Views/Assets/orzola.svg")));

    App app;
    closeOnTerminationSignals(app);
    app.Activate(Mvvm::ActivatedEventArgs{});
    return GuardedApplication::exec();
}

} // namespace Orzola
