/*
 * Runs scripted tasks through TaskRegistry and checks the exit code: zero for a registered name,
 * even if the task throws, is canceled or cannot be made, and 2 for an unregistered one. A slot
 * registers a factory under a name and then calls Run with that name. ScriptedTask stores the
 * trigger details it is given in a variable of the slot, which proves that the task ran and what
 * reached it.
 */
#include "Platform/TaskRegistry.h"

#include <QCoroSignal>
#include <QTest>

#include <stdexcept>

using namespace Orzola;
using Orzola::Platform::BackgroundTaskInstance;

namespace {

enum class Behaviour { Completes, Throws, WaitsForCancellation };

class ScriptedTask : public Platform::IBackgroundTask
{
public:
    ScriptedTask(Behaviour behaviour, std::optional<Platform::AppServiceTriggerDetails> &seen)
        : m_behaviour(behaviour)
        , m_seen(seen)
    {
    }

    QCoro::Task<> Run(BackgroundTaskInstance &taskInstance) override
    {
        // Stored before the task throws or waits, so the slot can check the details for every
        // behaviour.
        m_seen = taskInstance.TriggerDetails();
        if (m_behaviour == Behaviour::Throws)
            throw std::runtime_error("inside the task");
        // Looks at the flag first: a Canceled signal emitted earlier does not come again, and
        // waiting for it would not end.
        if (m_behaviour == Behaviour::WaitsForCancellation && !taskInstance.IsCanceled())
            co_await qCoro(&taskInstance, &BackgroundTaskInstance::Canceled);
    }

private:
    Behaviour m_behaviour;
    // A reference to the slot's variable, which therefore has to outlive the task.
    std::optional<Platform::AppServiceTriggerDetails> &m_seen;
};

} // namespace

class TaskRegistryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aKnownTaskEndsWithZeroWhateverHappensInside_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::newRow("completes") << Behaviour::Completes;
        QTest::newRow("throws") << Behaviour::Throws;
        QTest::newRow("cancelled by the host") << Behaviour::WaitsForCancellation;
    }

    void aKnownTaskEndsWithZeroWhateverHappensInside()
    {
        QFETCH(Behaviour, behaviour);
        std::optional<Platform::AppServiceTriggerDetails> seen;
        // Each row registers the same name again and has to replace the earlier factory. The
        // lambda refers to locals of this call, so Run must happen before the slot returns.
        TaskRegistry::Register(QStringLiteral("Test.Task"),
                               [&] { return std::make_unique<ScriptedTask>(behaviour, seen); });

        if (behaviour == Behaviour::Throws)
            QTest::ignoreMessage(QtWarningMsg, "The task Test.Task failed: inside the task");
        // The 10 ms limit is what ends the waiting row, since nothing in this slot cancels the
        // task directly.
        const int exitCode =
            TaskRegistry::Run(QStringLiteral("Test.Task"),
                              Platform::AppServiceTriggerDetails{QStringLiteral("Service"), QStringLiteral("cmd")},
                              std::chrono::milliseconds(10));

        QCOMPARE(exitCode, 0);
        QVERIFY(seen);
        QCOMPARE(seen->Name, QStringLiteral("Service"));
        QCOMPARE(seen->CommandName, QStringLiteral("cmd"));
    }

    void aTaskThatCannotBeMadeEndsWithZero()
    {
        // The return type is spelled out because the body just throws, and void would be deduced.
        TaskRegistry::Register(QStringLiteral("Test.Broken"), []() -> std::unique_ptr<Platform::IBackgroundTask> {
            throw std::runtime_error("no parts");
        });
        QTest::ignoreMessage(QtWarningMsg, "The task Test.Broken cannot be made: no parts");

        QCOMPARE(TaskRegistry::Run(QStringLiteral("Test.Broken")), 0);
    }

    void anUnknownEntryPointIsRefused() { QCOMPARE(TaskRegistry::Run(QStringLiteral("Test.Nothing")), 2); }
};

QTEST_GUILESS_MAIN(TaskRegistryTest)
#include "TaskRegistryTest.moc"
