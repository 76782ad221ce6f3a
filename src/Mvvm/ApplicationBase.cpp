/*
 * Drives the application from activation to quitting through virtual hooks that do nothing by
 * default. DisplayRootView configures, creates the window, prepares its frame and navigates, in
 * that order, while ShowWindow can create the window earlier; separate guards keep finished steps
 * from running again. A close event on the window starts the suspension, and the event loop is
 * ended only afterwards.
 */
#include "Mvvm/ApplicationBase.h"

#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/MvvmLogging.h"

#include <QCoroSignal>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>

namespace Orzola::Mvvm {

namespace {

const QUrl rootWindowUrl(QStringLiteral("qrc:/qt/qml/Orzola/Mvvm/RootWindow.qml"));

} // namespace

ApplicationBase::ApplicationBase(QObject *parent)
    : QObject(parent)
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Closing the window must not end the event loop before the suspension work ran.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

// Defined here because the header only forward-declares QQuickWindow, and deleting the window
// needs its full type. Members are destroyed in reverse order, so the window goes before the
// engine it was created with.
ApplicationBase::~ApplicationBase() = default;

void ApplicationBase::Activate(const ActivatedEventArgs &args)
{
    // An activation is an event: what it throws is handled, not passed to the caller.
    try {
        if (args.Kind == ActivationKind::Launch) {
            OnLaunched(args);
        } else {
            OnActivated(args);
        }
    } catch (...) {
        Execute::HandleFailure(std::current_exception());
    }
}

QCoro::Task<> ApplicationBase::SuspendAsync(std::chrono::milliseconds deadline)
{
    SuspendingOperation operation(QDateTime::currentDateTimeUtc().addMSecs(deadline.count()));
    // A failing hook is handled; the deadline still bounds the wait for its deferrals.
    try {
        OnSuspending(operation);
    } catch (...) {
        Execute::HandleFailure(std::current_exception());
    }
    // A complete operation is not awaited: a signal emitted before the wait began would be missed
    // and the full deadline would pass. The operation lives in the coroutine's frame and so
    // outlasts the wait.
    if (!operation.IsComplete()) {
        co_await qCoro(&operation, &SuspendingOperation::Completed, deadline);
    }
    if (!operation.IsComplete()) {
        qCWarning(lcMvvm) << "Suspension ended by its deadline";
    }
}

QQmlEngine &ApplicationBase::Engine()
{
    return m_engine;
}

QQuickWindow *ApplicationBase::Window() const
{
    return m_window.get();
}

Frame *ApplicationBase::RootFrame() const
{
    return m_rootFrame;
}

void ApplicationBase::Configure() {}

void ApplicationBase::PrepareViewFirst(Frame *) {}

void ApplicationBase::OnLaunched(const ActivatedEventArgs &) {}

void ApplicationBase::OnActivated(const ActivatedEventArgs &) {}

void ApplicationBase::OnSuspending(SuspendingOperation &) {}

void ApplicationBase::DisplayRootView(const QString &pageType, const QVariant &parameter)
{
    // The flag is set before the call, so a DisplayRootView made from within Configure does not
    // run it again.
    if (!m_configured) {
        m_configured = true;
        Configure();
    }
    if (!m_window && !CreateWindow()) {
        return;
    }
    // Has its own flag because the window may already exist from ShowWindow, which does not
    // prepare the frame.
    if (!m_viewFirstPrepared) {
        m_viewFirstPrepared = true;
        PrepareViewFirst(m_rootFrame);
    }
    m_rootFrame->Navigate(pageType, parameter);
    m_window->show();
    m_window->requestActivate();
}

bool ApplicationBase::ShowWindow(const QUrl &splashSource)
{
    if (!m_window && !CreateWindow()) {
        return false;
    }
    // Set before show(), so the splash view is in place when the window first appears.
    m_window->setProperty("splashSource", splashSource);
    m_window->show();
    m_window->requestActivate();
    return true;
}

bool ApplicationBase::CreateWindow()
{
    QQmlComponent component(&m_engine, rootWindowUrl);
    // Holds the new object until both the window and its rootFrame property are confirmed; on
    // failure it is destroyed and no member has changed, so a later call can try again.
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    auto *frame = root ? root->property("rootFrame").value<Frame *>() : nullptr;
    if (!window || !frame) {
        qCCritical(lcMvvm).noquote() << "Cannot create the window:" << component.errorString();
        return false;
    }
    // Root and window are the same object, so one owner must let go before the other takes it, or
    // it would be deleted twice.
    root.release();
    m_window.reset(window);
    m_rootFrame = frame;
    window->installEventFilter(this);
    return true;
}

bool ApplicationBase::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on, so the window closes while the suspension is still running.
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        Execute::FireAndForget(SuspendThenQuitAsync());
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> ApplicationBase::SuspendThenQuitAsync()
{
    QCoro::Task<> suspended = SuspendAsync();
    // Resumes when the deferrals are complete or the default deadline of 5000 ms ends the wait, so
    // a deferral that never completes cannot keep the process alive.
    co_await suspended;
    QCoreApplication::quit();
}

} // namespace Orzola::Mvvm
