/*
 * Exercises the life cycle of ApplicationBase: showing a window, displaying root views, routing
 * activations and suspending. TestApplication overrides the hooks and notes in public fields what
 * each received, so a test drives its own instance and then compares those fields. Window tests
 * need the event loop for work that finishes later, and suspension tests need it to run deferrals
 * and deadlines. The failure hook of Execute is static and so shared between tests, which is why
 * cleanup() empties it after each one.
 */
#include "Mvvm/ApplicationBase.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"

#include "TestConventions.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>
#include <stdexcept>

using namespace Orzola::Mvvm;

namespace {

const QString rootPage = QStringLiteral("Orzola.NavigationRootPage");

// Records hook calls and can be told to fail or to hold a suspension open. The using declarations
// make DisplayRootView and ShowWindow callable from the tests.
class TestApplication : public ApplicationBase
{
    Q_OBJECT

public:
    using ApplicationBase::DisplayRootView;
    using ApplicationBase::ShowWindow;

    int configured = 0;
    // Sampled inside Configure, so a test can tell whether the window came before or after
    // configuration.
    bool windowExistedAtConfigure = false;
    Frame *preparedFrame = nullptr;
    bool preparedFrameWasEmpty = false;
    // Launches and other activations are kept apart, so a test sees which hook received the
    // arguments.
    QList<ActivatedEventArgs> launches;
    QList<ActivatedEventArgs> activations;
    bool failActivation = false;
    int suspensions = 0;
    bool failSuspending = false;
    // Where the suspension's deferral waits; null when it completes none.
    std::optional<SuspendingDeferral> *heldDeferral = nullptr;

protected:
    void Configure() override
    {
        ++configured;
        windowExistedAtConfigure = Window() != nullptr;
    }

    void PrepareViewFirst(Frame *rootFrame) override
    {
        preparedFrame = rootFrame;
        // The frame has to be looked at here: once DisplayRootView returns, the first page is
        // already in it.
        preparedFrameWasEmpty = rootFrame->Content() == nullptr;
        rootFrame->SetContentTransitions(false);
    }

    void OnLaunched(const ActivatedEventArgs &args) override { launches.append(args); }

    void OnActivated(const ActivatedEventArgs &args) override
    {
        // Recorded before the throw, so a failing activation still counts as delivered.
        activations.append(args);
        if (failActivation) {
            throw std::runtime_error("activation failed");
        }
    }

    void OnSuspending(SuspendingOperation &operation) override
    {
        ++suspensions;
        if (heldDeferral) {
            // Moves the deferral into the test's own variable, where it outlives this call. The
            // suspension then stays open until the test completes it or the deadline passes.
            heldDeferral->emplace(operation.GetDeferral());
        }
        // Comes after the deferral is taken, so a failing suspension can still have one
        // outstanding.
        if (failSuspending) {
            throw std::runtime_error("suspension failed");
        }
    }
};

} // namespace

class ApplicationBaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UseApplicationConventions(); }
    // The hooks set below capture a local counter by reference, so they must not stay installed
    // once their test is over.
    void cleanup() { Execute::SetFailureHook({}); }

    void windowShownFirstWaitsEmptyForTheFirstRootView()
    {
        QTemporaryDir folder;
        QFile splashFile(folder.filePath(QStringLiteral("Splash.qml")));
        QVERIFY(splashFile.open(QIODevice::WriteOnly));
        splashFile.write("import QtQuick\nRectangle { objectName: \"splash\" }\n");
        // Closing writes out the buffered text, so the QML engine reads the whole file in
        // ShowWindow.
        splashFile.close();
        TestApplication app;
        QVERIFY(app.ShowWindow(QUrl::fromLocalFile(splashFile.fileName())));
        QVERIFY(app.Window() && app.Window()->isVisible());
        QVERIFY(app.Window()->findChild<QQuickItem *>(QStringLiteral("splash")));
        // Showing the window alone neither configures the application nor prepares or fills the
        // root frame. All of that waits for DisplayRootView.
        QCOMPARE(app.configured, 0);
        QVERIFY(!app.preparedFrame);
        QVERIFY(!app.RootFrame()->Content());

        QQuickWindow *window = app.Window();
        app.DisplayRootView(rootPage);
        QCOMPARE(app.Window(), window);
        // Polled, because the splash item may be destroyed only after control returns to the event
        // loop.
        QTRY_VERIFY(!app.Window()->findChild<QQuickItem *>(QStringLiteral("splash")));
        QCOMPARE(app.configured, 1);
        QCOMPARE(app.preparedFrame, app.RootFrame());
        QVERIFY(app.preparedFrameWasEmpty);
        QCOMPARE(app.RootFrame()->SourcePageType(), rootPage);
    }

    void firstRootViewConfiguresOnceAndPreparesTheRootFrame()
    {
        TestApplication app;
        app.DisplayRootView(rootPage);
        QCOMPARE(app.configured, 1);
        QVERIFY(!app.windowExistedAtConfigure);
        QVERIFY(app.Window());
        QVERIFY(app.Window()->isVisible());
        QCOMPARE(app.preparedFrame, app.RootFrame());
        QVERIFY(app.preparedFrameWasEmpty);
        QCOMPARE(app.RootFrame()->SourcePageType(), rootPage);

        // A second root view navigates in the same frame: configuration stays at one run, and the
        // first page becomes the entry to go back to.
        app.DisplayRootView(QStringLiteral("Orzola.Views.TourPage"));
        QCOMPARE(app.configured, 1);
        QCOMPARE(app.RootFrame()->SourcePageType(), QStringLiteral("Orzola.Views.TourPage"));
        QVERIFY(app.RootFrame()->CanGoBack());
    }

    void launchAndActivationsReachTheirHooks()
    {
        TestApplication app;
        // Default arguments count as a launch, so this call lands in launches and the protocol one
        // below in activations.
        app.Activate({});
        ActivatedEventArgs protocol;
        protocol.Kind = ActivationKind::Protocol;
        protocol.PreviousExecutionState = ApplicationExecutionState::Running;
        protocol.Uri = QStringLiteral("orzola://recipe/7");
        app.Activate(protocol);

        QCOMPARE(app.launches.size(), 1);
        QCOMPARE(app.activations.size(), 1);
        QCOMPARE(app.activations.at(0).Uri, QStringLiteral("orzola://recipe/7"));
        QCOMPARE(app.activations.at(0).PreviousExecutionState, ApplicationExecutionState::Running);
        // Activation by itself does not configure; no root view was displayed here.
        QCOMPARE(app.configured, 0);
    }

    void failingActivationIsHandledNotThrown()
    {
        int failures = 0;
        Execute::SetFailureHook([&failures](std::exception_ptr) { ++failures; });
        TestApplication app;
        app.failActivation = true;
        ActivatedEventArgs toast;
        toast.Kind = ActivationKind::ToastNotification;
        // An exception leaving Activate would fail the test here, so reaching the count below
        // shows it was caught and handed to the hook once.
        app.Activate(toast);
        QCOMPARE(failures, 1);
    }

    void suspensionWaitsForItsDeferral()
    {
        TestApplication app;
        std::optional<SuspendingDeferral> deferral;
        app.heldDeferral = &deferral;
        bool completedFirst = false;
        // The timer can fire only when waitFor runs the event loop. By then OnSuspending must have
        // filled the optional, as the lambda dereferences it.
        QTimer::singleShot(0, &app, [&] {
            completedFirst = true;
            deferral->Complete();
        });
        QCoro::waitFor(app.SuspendAsync());
        QCOMPARE(app.suspensions, 1);
        QVERIFY(completedFirst);
    }

    void suspensionEndsAtItsDeadline()
    {
        TestApplication app;
        std::optional<SuspendingDeferral> deferral;
        app.heldDeferral = &deferral;
        // The test fails if this warning never arrives, so the line also proves that the deadline
        // ended the wait.
        QTest::ignoreMessage(QtWarningMsg, "Suspension ended by its deadline");
        QCoro::waitFor(app.SuspendAsync(std::chrono::milliseconds(1)));
        // Completing after the deadline is harmless.
        deferral->Complete();
    }

    void failingSuspensionIsHandledAndEndsAtItsDeadline()
    {
        int failures = 0;
        Execute::SetFailureHook([&failures](std::exception_ptr) { ++failures; });
        TestApplication app;
        std::optional<SuspendingDeferral> deferral;
        app.heldDeferral = &deferral;
        app.failSuspending = true;
        QTest::ignoreMessage(QtWarningMsg, "Suspension ended by its deadline");
        // The deferral was taken before the throw and nobody completes it. So the failure reaches
        // the hook, yet the suspension still runs to its 1 ms deadline.
        QCoro::waitFor(app.SuspendAsync(std::chrono::milliseconds(1)));
        QCOMPARE(failures, 1);
    }

    void closingTheWindowSuspends()
    {
        TestApplication app;
        app.DisplayRootView(rootPage);
        app.Window()->close();
        // Polled, so the suspension may start during close() or in a later turn of the event loop.
        QTRY_COMPARE(app.suspensions, 1);
    }
};

QTEST_MAIN(ApplicationBaseTest)
#include "ApplicationBaseTest.moc"
