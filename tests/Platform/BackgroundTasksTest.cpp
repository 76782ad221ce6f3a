/*
 * Runs BackgroundTasks against a fake systemd that notes each command and keeps a list of units,
 * so that no real timer is started. A test builds the fake, registers, removes or lists tasks, and
 * then compares the results with the exact command lines and the units left over. The fake must
 * exist before the first call, and its manager can be switched to offline or hanging in the middle
 * of a test. Failures show as a false or empty result together with a warning, so warnings are
 * part of what is checked.
 */
#include "Platform/BackgroundTasks.h"

#include "support/fake-systemd/FakeSystemd.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;
using Orzola::Platform::BackgroundAccessStatus;
using Orzola::Platform::BackgroundTasks;
using Orzola::Platform::TimeTrigger;
using Orzola::Testing::FakeSystemd;

namespace {

const QString reminderName = QStringLiteral("RecipeReminderTask");
const QString reminderEntryPoint = QStringLiteral("Orzola.BackgroundTasks.RecipeReminderTask");
const QString tileName = QStringLiteral("TileUpdateTask");
const QString tileEntryPoint = QStringLiteral("Orzola.BackgroundTasks.TileUpdateTask");
// An interval in minutes and whether the task runs only once: 1380 minutes are 23 hours, as a
// single run.
const TimeTrigger reminderTrigger{1380, true};
const TimeTrigger tileTrigger{15, false};

// Waits for the coroutine while events go on running. A new BackgroundTasks is made for each call,
// so whatever a later call knows about a task has to come from systemd and not from memory. The
// temporary lives until waitFor() returns.
bool Register(const QString &name, const QString &entryPoint, TimeTrigger trigger)
{
    return QCoro::waitFor(BackgroundTasks().RegisterAsync(name, entryPoint, trigger));
}

bool Unregister(const QString &name)
{
    return QCoro::waitFor(BackgroundTasks().UnregisterAsync(name));
}

QStringList AllTasks()
{
    return QCoro::waitFor(BackgroundTasks().AllTasksAsync());
}

// Must come before the call that warns. It covers one message, and the test fails if none matches
// the pattern.
void IgnoreWarning(const char *pattern)
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(pattern)));
}

} // namespace

class BackgroundTasksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The pattern matches any warning with text in it, so one that was not announced fails the
    // test. This also proves that the successful calls below are silent.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); }

    void accessIsGrantedOnlyWhereTheUserManagerAnswers_data()
    {
        QTest::addColumn<FakeSystemd::Manager>("manager");
        QTest::addColumn<BackgroundAccessStatus>("status");
        QTest::addColumn<int>("timeoutMs");

        // Only the hanging manager gets the short time-out: on a loaded machine the fake systemctl
        // can take longer than that just to start.
        QTest::newRow("answers") << FakeSystemd::Manager::Answers
                                 << BackgroundAccessStatus::AllowedMayUseActiveRealTimeConnectivity << 10000;
        QTest::newRow("no user manager") << FakeSystemd::Manager::Offline << BackgroundAccessStatus::Denied << 10000;
        // A manager that hangs counts as denied once the time is up, just like one that is
        // offline.
        QTest::newRow("no answer in time") << FakeSystemd::Manager::Hangs << BackgroundAccessStatus::Denied << 300;
    }

    void accessIsGrantedOnlyWhereTheUserManagerAnswers()
    {
        QFETCH(FakeSystemd::Manager, manager);
        QFETCH(BackgroundAccessStatus, status);
        QFETCH(int, timeoutMs);

        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        systemd.SetManager(manager);
        // The time-out belongs to the object, so each row can have its own.
        const BackgroundTasks tasks{std::chrono::milliseconds(timeoutMs)};
        QCOMPARE(QCoro::waitFor(tasks.RequestAccessAsync()), status);
        // A hanging systemctl may be stopped before it could even note its call.
        if (manager == FakeSystemd::Manager::Hangs)
            return;
        // One harmless query is enough to learn whether the manager answers; asking for access
        // must not start or change a unit.
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemctl")),
                 QList<QStringList>(
                     {{QStringLiteral("--user"), QStringLiteral("show"), QStringLiteral("--property=Version")}}));
    }

    void accessIsDeniedWithoutSystemctl()
    {
        // The list names the commands that the fake provides; here systemctl is left out.
        FakeSystemd systemd({QStringLiteral("systemd-run")});
        QVERIFY(systemd.IsValid());
        QCOMPARE(QCoro::waitFor(BackgroundTasks().RequestAccessAsync()), BackgroundAccessStatus::Denied);
    }

    void registrationStartsATimerThatRunsTheEntryPoint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<TimeTrigger>("trigger");
        QTest::addColumn<QStringList>("timerArguments");

        // A task that runs once gets only the first delay, counted from the moment the timer is
        // started.
        QTest::newRow("one-shot reminder") << reminderName << reminderEntryPoint << reminderTrigger
                                           << QStringList{QStringLiteral("--on-active=1380min")};
        // A repeating task needs a second setting, which counts from its last activation. With the
        // first alone it would run once after 15 minutes and then stop.
        QTest::newRow("periodic tile update")
            << tileName << tileEntryPoint << tileTrigger
            << QStringList{QStringLiteral("--on-active=15min"), QStringLiteral("--on-unit-active=15min")};
    }

    void registrationStartsATimerThatRunsTheEntryPoint()
    {
        QFETCH(QString, name);
        QFETCH(QString, entryPoint);
        QFETCH(TimeTrigger, trigger);
        QFETCH(QStringList, timerArguments);

        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        QVERIFY(Register(name, entryPoint, trigger));

        const QString unit = QStringLiteral("orzola-task-") + name;
        // The order matters: systemd-run reads its own options up to the program, and what follows
        // is passed to that program. So --run-task and the entry point reach the application,
        // which is started again to do the work.
        const QStringList expected =
            QStringList{QStringLiteral("--user"), QStringLiteral("--unit=") + unit, QStringLiteral("--collect")} +
            timerArguments +
            QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--run-task"), entryPoint};
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemd-run")), QList<QStringList>{expected});
        QCOMPARE(systemd.Units(), QStringList{unit + QStringLiteral(".timer")});
        // Listing gives the plain name back: the prefix "orzola-task-" and the suffix ".timer" are
        // taken off again.
        QCOMPARE(AllTasks(), QStringList{name});
    }

    void registeringAgainAfterUnregisteringLeavesOneRegistration()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        QVERIFY(Register(reminderName, reminderEntryPoint, reminderTrigger));
        QVERIFY(Unregister(reminderName));
        // This works only because the timer was really stopped; a unit name still in use would be
        // refused.
        QVERIFY(Register(reminderName, reminderEntryPoint, reminderTrigger));

        QCOMPARE(AllTasks(), QStringList{reminderName});
        QCOMPARE(systemd.Units(), QStringList{QStringLiteral("orzola-task-RecipeReminderTask.timer")});
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemd-run")).size(), 2);
        // The first systemctl call is the one that unregisters, since registering uses
        // systemd-run. It names the service too, because stopping a timer does not stop a run that
        // has already begun.
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemctl")).first(),
                 QStringList({QStringLiteral("--user"), QStringLiteral("stop"),
                              QStringLiteral("orzola-task-RecipeReminderTask.timer"),
                              QStringLiteral("orzola-task-RecipeReminderTask.service")}));
    }

    void registeringATaskThatIsRegisteredIsReported()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        QVERIFY(Register(tileName, tileEntryPoint, tileTrigger));

        // The refusal comes from systemd-run, whose exit code and message are passed on in the
        // warning.
        IgnoreWarning("cannot be registered: systemd-run exited with 1: .*already loaded");
        QVERIFY(!Register(tileName, tileEntryPoint, tileTrigger));
        // The failed second attempt leaves the first registration in place.
        QCOMPARE(AllTasks(), QStringList{tileName});
    }

    void enumerationListsEveryRegisteredTask()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        // No tasks is a normal answer: an empty list and no warning.
        QCOMPARE(AllTasks(), QStringList());

        QVERIFY(Register(tileName, tileEntryPoint, tileTrigger));
        QVERIFY(Register(reminderName, reminderEntryPoint, reminderTrigger));
        // The tile task was registered first but is listed second, so the result does not follow
        // the order of registration.
        QCOMPARE(AllTasks(), QStringList({reminderName, tileName}));
        // This is the call of the empty listing above. The pattern at the end limits the answer to
        // units with the prefix of the application, and --all includes inactive ones.
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemctl")).first(),
                 QStringList({QStringLiteral("--user"), QStringLiteral("list-units"), QStringLiteral("--all"),
                              QStringLiteral("--plain"), QStringLiteral("--no-legend"), QStringLiteral("--type=timer"),
                              QStringLiteral("orzola-task-*")}));

        QVERIFY(Unregister(tileName));
        QCOMPARE(AllTasks(), QStringList{reminderName});
    }

    void unregisteringWhatIsNotRegisteredSucceeds()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        // The wanted state is already there, so this counts as success and gives no warning,
        // although systemctl is still asked once.
        QVERIFY(Unregister(reminderName));
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemctl")).size(), 1);
    }

    void unsafeNamesNeverReachSystemd_data()
    {
        QTest::addColumn<QString>("name");

        QTest::newRow("empty") << QString();
        QTest::newRow("space") << QStringLiteral("Recipe Reminder");
        QTest::newRow("path") << QStringLiteral("../../escape");
        // A dot could turn the name into that of another kind of unit.
        QTest::newRow("unit suffix") << QStringLiteral("Task.service");
        // systemctl accepts patterns, so stopping "orzola-task-*.timer" would end every task and
        // not just one.
        QTest::newRow("glob") << QStringLiteral("*");
        // The text after the break looks like an option of its own.
        QTest::newRow("line break") << QStringLiteral("Task\n--on-active=1min");
        QTest::newRow("variable") << QStringLiteral("$HOME");
        // A letter to Unicode, but not an ASCII one, so a general letter test would let it
        // through.
        QTest::newRow("non-ASCII letter") << QStringLiteral("T\u00e4sk");
    }

    void unsafeNamesNeverReachSystemd()
    {
        QFETCH(QString, name);

        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        IgnoreWarning("name refused");
        QVERIFY(!Register(name, reminderEntryPoint, reminderTrigger));
        // The first announcement was used up by Register(), so Unregister() needs its own.
        IgnoreWarning("name refused");
        QVERIFY(!Unregister(name));
        // No command at all was run: the name is checked before any process starts.
        QCOMPARE(systemd.Calls(), QList<QStringList>());
    }

    void unsafeRegistrationsAreRefused_data()
    {
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<TimeTrigger>("trigger");
        QTest::addColumn<QString>("warning");

        QTest::newRow("empty entry point") << QString() << reminderTrigger << QStringLiteral("entry point refused");
        // The space would let a second word travel along with the entry point.
        QTest::newRow("entry point with an option")
            << QStringLiteral("Orzola.Task --help") << reminderTrigger << QStringLiteral("entry point refused");
        QTest::newRow("entry point with a variable")
            << QStringLiteral("${HOME}") << reminderTrigger << QStringLiteral("entry point refused");
        // A pattern ending in "$" also matches before a final line break, so this row demands a
        // check that reaches the true end of the text.
        QTest::newRow("entry point with a final line break")
            << QStringLiteral("Orzola.Task\n") << reminderTrigger << QStringLiteral("entry point refused");
        // Every character is allowed by itself, so this row shows that the parts between the dots
        // are checked too.
        QTest::newRow("entry point with an empty part")
            << QStringLiteral("Orzola..Task") << reminderTrigger << QStringLiteral("entry point refused");
        // The entry point is good here; zero minutes alone is the reason to refuse.
        QTest::newRow("no interval") << reminderEntryPoint << TimeTrigger{0, true} << QStringLiteral("no interval");
    }

    void unsafeRegistrationsAreRefused()
    {
        QFETCH(QString, entryPoint);
        QFETCH(TimeTrigger, trigger);
        QFETCH(QString, warning);

        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        // The warning differs from row to row, which proves that the refusal has the expected
        // cause.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(!Register(reminderName, entryPoint, trigger));
        QCOMPARE(systemd.Calls(), QList<QStringList>());
    }

    void missingSystemdRunIsAReportedFailure()
    {
        FakeSystemd systemd({QStringLiteral("systemctl")});
        QVERIFY(systemd.IsValid());
        // Access depends on systemctl alone, so it is granted here even though registering cannot
        // work. A caller must therefore still look at the result of RegisterAsync().
        QCOMPARE(QCoro::waitFor(BackgroundTasks().RequestAccessAsync()),
                 BackgroundAccessStatus::AllowedMayUseActiveRealTimeConnectivity);

        IgnoreWarning("cannot be registered: systemd-run is not on PATH");
        QVERIFY(!Register(reminderName, reminderEntryPoint, reminderTrigger));
        QCOMPARE(AllTasks(), QStringList());
    }

    void failingSystemctlIsReported()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        // Registered while the manager still answers, so that there is something to remove after
        // it goes offline.
        QVERIFY(Register(reminderName, reminderEntryPoint, reminderTrigger));
        systemd.SetManager(FakeSystemd::Manager::Offline);

        IgnoreWarning("cannot be unregistered: systemctl exited with 1: Failed to connect to bus");
        QVERIFY(!Unregister(reminderName));
        IgnoreWarning("cannot be listed: systemctl exited with 1");
        // A failed listing looks just like having no tasks; only the warning tells the two apart.
        QCOMPARE(AllTasks(), QStringList());
        // The fake's own list still holds the timer, so false from Unregister() truly means that
        // the task remains.
        QCOMPARE(systemd.Units(), QStringList{QStringLiteral("orzola-task-RecipeReminderTask.timer")});
    }

    void systemdThatDoesNotAnswerIsReported()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        systemd.SetManager(FakeSystemd::Manager::Hangs);
        // Each operation below has to run into the limit, so it is kept short; the 300 ms also
        // appear in the expected warnings.
        const BackgroundTasks tasks(300ms);

        IgnoreWarning("cannot be registered: systemd-run did not finish within 300 ms");
        QVERIFY(!QCoro::waitFor(tasks.RegisterAsync(reminderName, reminderEntryPoint, reminderTrigger)));
        IgnoreWarning("cannot be unregistered: systemctl did not finish within 300 ms");
        QVERIFY(!QCoro::waitFor(tasks.UnregisterAsync(reminderName)));
        IgnoreWarning("cannot be listed: systemctl did not finish within 300 ms");
        // A listing that runs out of time ends as an empty list, like any other failed one.
        QCOMPARE(QCoro::waitFor(tasks.AllTasksAsync()), QStringList());
    }
};

// No window is needed, but QCoro and the processes depend on the event loop of the core
// application that this main creates.
QTEST_GUILESS_MAIN(BackgroundTasksTest)
#include "BackgroundTasksTest.moc"
