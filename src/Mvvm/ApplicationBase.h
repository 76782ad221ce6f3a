#pragma once

#include "Mvvm/ActivatedEventArgs.h"
#include "Mvvm/SuspendingOperation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <memory>

class QQuickWindow;

namespace Orzola::Mvvm {

class Frame;

/// Base of the application object: hands launches, activations and suspension to the
/// hooks, configures the application once before the first root view is displayed, and
/// owns the window with its root frame. Closing the window suspends, then quits.
class ApplicationBase : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds SuspensionDeadline{5000};

    explicit ApplicationBase(QObject *parent = nullptr);
    ~ApplicationBase() override;

    /// A launch goes to OnLaunched, every other kind to OnActivated.
    void Activate(const ActivatedEventArgs &args);

    /// Runs OnSuspending and completes when every deferral taken there is complete,
    /// or when `deadline` has passed.
    QCoro::Task<> SuspendAsync(std::chrono::milliseconds deadline = SuspensionDeadline);

    /// The engine of every view; import paths and modules are added to it before the
    /// first root view.
    QQmlEngine &Engine();
    QQuickWindow *Window() const;
    Frame *RootFrame() const;

protected:
    /// Runs once, at the first DisplayRootView, before any view exists.
    virtual void Configure();
    /// Runs once the window's root frame exists, before its first page.
    virtual void PrepareViewFirst(Frame *rootFrame);
    virtual void OnLaunched(const ActivatedEventArgs &args);
    virtual void OnActivated(const ActivatedEventArgs &args);
    virtual void OnSuspending(SuspendingOperation &operation);

    /// Shows `pageType` in the window's root frame, creating and showing the window first.
    void DisplayRootView(const QString &pageType, const QVariant &parameter = {});
    /// Creates and shows the window before anything is configured, its root frame empty and
    /// the view of `splashSource` filling it until the first root view; false when it cannot
    /// be created.
    bool ShowWindow(const QUrl &splashSource);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool CreateWindow();
    QCoro::Task<> SuspendThenQuitAsync();

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<Frame> m_rootFrame;
    bool m_configured = false;
    bool m_viewFirstPrepared = false;
};

} // namespace Orzola::Mvvm
