// Loaded into a program under measurement with LD_PRELOAD: reports, on standard error, the
// monotonic time at which the application object is made, of the first frame any Qt Quick
// window swaps, and of the first frame that shows an item of a class named in
// ORZOLA_PROBE_ROOT_ITEM (names separated by commas), and which renderer drew the first frame.
// With ORZOLA_PROBE_EXIT set the process ends once everything asked for was reported. In the
// frame that first shows such an item it also reports the objects of the first one found and
// of the window's content item.

#include "ObjectCount.h"

#include <QCoreApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

long long MonotonicNanoseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void Report(const char *what)
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "probe %s %lld\n", what, MonotonicNanoseconds());
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::size_t(length));
}

void ReportRenderer(QQuickWindow *window)
{
    QByteArray name;
    if (QOpenGLContext *context = QOpenGLContext::currentContext())
        name = "OpenGL " + QByteArray(reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER)));
    else if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        name = "software";
    else
        name = "interface " + QByteArray::number(int(window->rendererInterface()->graphicsApi()));
    const QByteArray line = "probe renderer " + name + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), std::size_t(line.size()));
}

// The first item under `item` (or itself) of one of the classes.
QQuickItem *Shown(QQuickItem *item, const QList<QByteArray> &classNames)
{
    const QByteArray className(item->metaObject()->className());
    for (const QByteArray &name : classNames) {
        if (className.startsWith(name))
            return item;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *shown = Shown(child, classNames))
            return shown;
    }
    return nullptr;
}

void ReportObjects(QQuickItem *shown, QQuickItem *content)
{
    const OrzolaBench::ObjectCount item = OrzolaBench::CountObjects(shown);
    const OrzolaBench::ObjectCount window = OrzolaBench::CountObjects(content);
    char line[96];
    const int length = std::snprintf(line, sizeof line, "probe objects %d %d %d %d\n", item.Objects, item.Items,
                                     window.Objects, window.Items);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::size_t(length));
}

class FrameProbe : public QObject
{
public:
    explicit FrameProbe(QObject *parent)
        : QObject(parent)
        , m_rootItems(qgetenv("ORZOLA_PROBE_ROOT_ITEM").split(','))
        , m_exit(qEnvironmentVariableIsSet("ORZOLA_PROBE_EXIT"))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched); window && !m_window)
                Watch(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Watch(QQuickWindow *window)
    {
        m_window = window;
        // Synchronising runs while the scene stands still, so its items can be walked there;
        // the frame it prepares is the next one swapped.
        connect(
            window, &QQuickWindow::beforeSynchronizing, this,
            [this, window] {
                // The UI thread waits while the scene synchronises: its objects hold still.
                if (!m_rootItems.constFirst().isEmpty() && !m_rootSynced) {
                    if (QQuickItem *shown = Shown(window->contentItem(), m_rootItems)) {
                        ReportObjects(shown, window->contentItem());
                        m_rootSynced = true;
                    }
                }
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::beforeRendering, this,
            [this, window] {
                if (!m_rendererReported.exchange(true))
                    ReportRenderer(window);
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (!m_firstReported.exchange(true))
                    Report("first-frame");
                if (m_rootSynced && !m_rootReported.exchange(true))
                    Report("root-view");
                if (m_exit && (m_rootItems.constFirst().isEmpty() || m_rootReported))
                    ::_exit(0);
            },
            Qt::DirectConnection);
    }

    const QList<QByteArray> m_rootItems;
    const bool m_exit;
    QPointer<QQuickWindow> m_window;
    std::atomic<bool> m_rootSynced = false;
    std::atomic<bool> m_firstReported = false;
    std::atomic<bool> m_rendererReported = false;
    std::atomic<bool> m_rootReported = false;
};

void InstallProbe()
{
    Report("application");
    QCoreApplication::instance()->installEventFilter(new FrameProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
