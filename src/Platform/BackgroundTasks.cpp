/*
 * Keeps background tasks as transient timers of the systemd user manager, which start this
 * executable again with the task's entry point. No list of tasks is held here: the unit name,
 * prefix plus task name, is the only link between registering, listing and unregistering, so
 * changing the prefix loses sight of timers already set. The public calls run systemctl or
 * systemd-run through RunAsync and turn its ProcessOutcome into a status, a list or a bool,
 * logging the reason for a failure.
 */
#include "Platform/BackgroundTasks.h"

#include "Platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace Orzola::Platform {

namespace {

const QString systemctl = QStringLiteral("systemctl");
const QString systemdRun = QStringLiteral("systemd-run");
const QString unitPrefix = QStringLiteral("orzola-task-");

struct ProcessOutcome
{
    bool Finished = false;
    int ExitCode = -1;
    QByteArray Output;
    QString Errors;
    /// Why the call did not succeed, for the log; empty when it did.
    QString Failure;

    bool Succeeded() const { return Finished && ExitCode == 0; }
};

// The timeout applies separately to the start, to the run and to the wait after a kill: with 5000
// ms a call can take about 15 s. The parameters are taken by value so that they live in the
// coroutine across its suspensions.
QCoro::Task<ProcessOutcome> RunAsync(QString program, QStringList arguments, std::chrono::milliseconds timeout)
{
    ProcessOutcome outcome;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        outcome.Failure = program + QStringLiteral(" is not on PATH");
        co_return outcome;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    if (!co_await qCoro(process).start(QIODevice::ReadOnly, timeout)) {
        outcome.Failure = program + QStringLiteral(" did not start: ") + process.errorString();
        co_return outcome;
    }
    if (!co_await qCoro(process).waitForFinished(timeout)) {
        process.kill();
        // Waits for the killed process to go, since destroying a QProcess that still runs blocks
        // the thread.
        co_await qCoro(process).waitForFinished(timeout);
        outcome.Failure = QStringLiteral("%1 did not finish within %2 ms").arg(program).arg(timeout.count());
        co_return outcome;
    }
    outcome.Output = process.readAllStandardOutput();
    outcome.Errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit) {
        outcome.Failure = program + QStringLiteral(" crashed");
        co_return outcome;
    }
    // Set only after a normal exit, so Finished tells a non-zero exit code from a missing program,
    // a timeout or a crash, where ExitCode stays -1.
    outcome.Finished = true;
    outcome.ExitCode = process.exitCode();
    if (outcome.ExitCode != 0)
        outcome.Failure =
            QStringLiteral("%1 exited with %2: %3").arg(program).arg(outcome.ExitCode).arg(outcome.Errors);
    co_return outcome;
}

// Characters of a task name, which becomes part of a unit name.
const QString namePattern = QStringLiteral("[A-Za-z0-9_-]+");

// The name is matched whole, so "sync_1" passes while "", "a.b" and "a*" do not. The "*" matters
// because systemctl stop takes patterns, and one call could then stop several tasks.
bool IsSafeTaskName(const QString &name)
{
    static const QRegularExpression safe(QRegularExpression::anchoredPattern(namePattern));
    if (safe.match(name).hasMatch())
        return true;
    qCWarning(lcBackgroundTasks) << "Background task name refused:" << name;
    return false;
}

// Accepts identifiers joined by dots, such as "Tasks.Refresh", but not "Tasks..Refresh" or "1st".
// The text ends up on a command line, where it can thus neither start with "-" nor hold a "$".
bool IsEntryPoint(const QString &entryPoint)
{
    static const QRegularExpression dottedName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*")));
    return dottedName.match(entryPoint).hasMatch();
}

QString UnitName(const QString &name)
{
    return unitPrefix + name;
}

// Stopping a timer and its service reports the one of them that is not loaded (a service that
// is not running, a timer that is gone already); only other complaints are failures.
bool OnlyNotLoaded(const QString &errors)
{
    const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // all_of is true for an empty list, so a failure without any message needs the separate test
    // to still count as one.
    return !lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.contains(QLatin1String("not loaded"));
    });
}

} // namespace

BackgroundTasks::BackgroundTasks(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

QCoro::Task<BackgroundAccessStatus> BackgroundTasks::RequestAccessAsync() const
{
    // Reading a property of the manager changes nothing and fails when no manager answers.
    const QStringList arguments{QStringLiteral("--user"), QStringLiteral("show"), QStringLiteral("--property=Version")};
    QCoro::Task<ProcessOutcome> run = RunAsync(systemctl, arguments, m_timeout);
    const ProcessOutcome outcome = co_await run;
    if (!outcome.Succeeded()) {
        qCInfo(lcBackgroundTasks).noquote()
            << "Background tasks are denied: no user systemd manager answers:" << outcome.Failure;
        co_return BackgroundAccessStatus::Denied;
    }
    co_return BackgroundAccessStatus::AllowedMayUseActiveRealTimeConnectivity;
}

QCoro::Task<QStringList> BackgroundTasks::AllTasksAsync() const
{
    const QStringList arguments{QStringLiteral("--user"),      QStringLiteral("list-units"),
                                QStringLiteral("--all"),       QStringLiteral("--plain"),
                                QStringLiteral("--no-legend"), QStringLiteral("--type=timer"),
                                unitPrefix + QLatin1Char('*')};
    QCoro::Task<ProcessOutcome> run = RunAsync(systemctl, arguments, m_timeout);
    const ProcessOutcome outcome = co_await run;
    if (!outcome.Succeeded()) {
        qCWarning(lcBackgroundTasks).noquote() << "Background tasks cannot be listed:" << outcome.Failure;
        // An empty list therefore also stands for a failed query, not only for no tasks.
        co_return QStringList();
    }
    static const QRegularExpression timerUnit(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(unitPrefix) + QLatin1Char('(') + namePattern + QStringLiteral(")\\.timer")));
    QStringList names;
    for (const QString &line : QString::fromUtf8(outcome.Output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The first column holds the unit: "orzola-task-sync.timer loaded active" gives "sync".
        // The glob also lets through names with other characters, which the pattern drops.
        const QRegularExpressionMatch match = timerUnit.match(line.trimmed().section(QLatin1Char(' '), 0, 0));
        if (match.hasMatch())
            names.append(match.captured(1));
    }
    names.removeDuplicates();
    co_return names;
}

QCoro::Task<bool> BackgroundTasks::RegisterAsync(QString name, QString entryPoint, TimeTrigger trigger) const
{
    if (!IsSafeTaskName(name))
        co_return false;
    if (!IsEntryPoint(entryPoint)) {
        qCWarning(lcBackgroundTasks) << "Background task entry point refused:" << entryPoint;
        co_return false;
    }
    if (trigger.FreshnessTime == 0) {
        qCWarning(lcBackgroundTasks) << "Background task" << name << "refused: its trigger has no interval";
        co_return false;
    }
    const QString executable = QCoreApplication::applicationFilePath();
    // The service manager expands "$" in a command, which would change the program it runs.
    if (executable.isEmpty() || executable.contains(QLatin1Char('$'))) {
        qCWarning(lcBackgroundTasks) << "Background task" << name
                                     << "refused: the executable path cannot be passed on:" << executable;
        co_return false;
    }

    const QString interval = QString::number(trigger.FreshnessTime) + QStringLiteral("min");
    // Collected also after a failed run, so that the name can be registered again.
    QStringList arguments{QStringLiteral("--user"), QStringLiteral("--unit=") + UnitName(name),
                          QStringLiteral("--collect"), QStringLiteral("--on-active=") + interval};
    // An interval of 15 gives --on-active=15min for the first run; --on-unit-active repeats it 15
    // minutes after each start of the service, so a one-shot trigger goes without.
    if (!trigger.OneShot)
        arguments.append(QStringLiteral("--on-unit-active=") + interval);
    // The command must come last: systemd-run takes what follows its first non-option as the
    // command's own arguments.
    arguments << executable << RunTaskOption << entryPoint;

    QCoro::Task<ProcessOutcome> run = RunAsync(systemdRun, arguments, m_timeout);
    const ProcessOutcome outcome = co_await run;
    if (!outcome.Succeeded()) {
        qCWarning(lcBackgroundTasks).noquote()
            << "Background task" << name << "cannot be registered:" << outcome.Failure;
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> BackgroundTasks::UnregisterAsync(QString name) const
{
    if (!IsSafeTaskName(name))
        co_return false;
    const QString unit = UnitName(name);
    const QStringList arguments{QStringLiteral("--user"), QStringLiteral("stop"), unit + QStringLiteral(".timer"),
                                unit + QStringLiteral(".service")};
    QCoro::Task<ProcessOutcome> run = RunAsync(systemctl, arguments, m_timeout);
    const ProcessOutcome outcome = co_await run;
    // systemctl reports failure when either unit is not loaded, so that counts as success here; a
    // name never registered gives true too. Finished is required because a crashed call also fills
    // Errors.
    if (outcome.Succeeded() || (outcome.Finished && OnlyNotLoaded(outcome.Errors)))
        co_return true;
    qCWarning(lcBackgroundTasks).noquote() << "Background task" << name << "cannot be unregistered:" << outcome.Failure;
    co_return false;
}

} // namespace Orzola::Platform
