#pragma once

// What the tests of the whole running application share: the process they run in and a wait
// for an item to come to rest.

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointF>
#include <QQuickItem>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace Orzola::Tests {

// Until the item has stopped sliding: the same place over three frames' time.
inline void WaitUntilStill(QQuickItem *item)
{
    QPointF last(-1e9, -1e9);
    int still = 0;
    QDeadlineTimer deadline(5000);
    while (item && still < 3 && !deadline.hasExpired()) {
        QTest::qWait(20);
        const QPointF now = item->mapToScene(QPointF(0, 0));
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// The test's main: the web engine set up before the application, as the program does, and
// accessibility on, so that the controls' names can be read.
template <typename TestObject>
int RunInApplication(int argc, char *argv[])
{
    // The web view's sandbox refuses to run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Orzola"));
    QAccessible::setActive(true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace Orzola::Tests
