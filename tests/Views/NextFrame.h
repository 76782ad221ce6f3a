#pragma once

#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

namespace Orzola::Tests {

/// Asks the window for a frame and waits until one is swapped; false when none came in time.
/// A threaded render loop swaps on its own thread, so the signal is taken queued, here: a
/// signal spy would be called there, and could be while it is being destroyed here.
inline bool AwaitNextFrame(QQuickWindow *window, int timeoutMilliseconds)
{
    QEventLoop loop;
    bool swapped = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &loop,
        [&loop, &swapped] {
            swapped = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(timeoutMilliseconds, &loop, &QEventLoop::quit);
    window->requestUpdate();
    loop.exec();
    return swapped;
}

} // namespace Orzola::Tests
