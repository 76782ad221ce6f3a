/*
 * Sends synthetic mouse, touch and wheel events to a real window and checks when they become a
 * manipulation and when they stay taps or clicks. Before each test init builds a fresh scene, so
 * its counters start at zero, and attaches three spies to the processor's signals; cleanup takes
 * both down. The tests read the signal arguments by index: an update carries the step, the total
 * so far, the velocity and whether it comes from inertia, while the start carries a position and
 * the completion the total. Inertia runs after the release, so tests that expect it wait on the
 * event loop.
 */
#include "Views/Manipulations/ManipulationInputProcessor.h"

#include <QGuiApplication>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(Orzola_ViewsPlugin)

using Orzola::Views::ManipulationInputProcessor;

namespace {

// The processor fills the window with a tap handler of its own; inside it a plain area, a
// tap handler that holds its press and a mouse area.
const QByteArray scene = R"(
import QtQuick
import Orzola.Views

Window {
    width: 400; height: 400; visible: true
    property int ownTaps: 0
    property int childTaps: 0
    property int clicks: 0

    ManipulationInputProcessor {
        objectName: "processor"
        anchors.fill: parent
        TapHandler { onTapped: ownTaps++ }
        Rectangle {
            x: 0; y: 0; width: 200; height: 200
            TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: childTaps++ }
        }
        MouseArea {
            x: 200; y: 200; width: 200; height: 200
            onClicked: clicks++
        }
    }
}
)";

// The rectangle covers the top left quarter and the mouse area the bottom right one. This point is
// in the top right quarter, where neither lies, so just the processor and its own tap handler are
// under it. The other two points are the centres of their areas.
const QPoint plainArea(300, 100);
const QPoint childTapArea(100, 100);
const QPoint mouseArea(300, 300);

} // namespace

class ManipulationInputProcessorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QQmlComponent component(&engine);
        component.setData(scene, QUrl(QStringLiteral("qrc:/ManipulationScene.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The scene's root is the window, and the pointer takes ownership of it. The component may
        // go at the end of init, but the engine has to outlive the window.
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY(window);
        // Input is sent in window coordinates, so the window has to be on screen before the first
        // event.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        processor = window->findChild<ManipulationInputProcessor *>(QStringLiteral("processor"));
        QVERIFY(processor);
        // The spies are attached before any input, so a test can compare absolute counts instead
        // of differences.
        started = std::make_unique<QSignalSpy>(processor, &ManipulationInputProcessor::ManipulationStarted);
        updated = std::make_unique<QSignalSpy>(processor, &ManipulationInputProcessor::ManipulationUpdated);
        completed = std::make_unique<QSignalSpy>(processor, &ManipulationInputProcessor::ManipulationCompleted);
    }

    // The spies listen to the processor, which lives inside the window, so they are dropped before
    // it.
    void cleanup()
    {
        started.reset();
        updated.reset();
        completed.reset();
        window.reset();
    }

    void tapsReachTheirHandlers_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<int>("wobble"); // a move within the drag threshold before release
        QTest::addColumn<QString>("counter");
        // One pixel short of the platform's drag distance, for example 9 when that is 10. The
        // wobble is applied to both axes, and (9, 9) is about 12.7 pixels away in a straight line,
        // so these rows also require the threshold to be measured per axis.
        const int within = QGuiApplication::styleHints()->startDragDistance() - 1;
        QTest::newRow("the processor's own tap handler") << plainArea << 0 << "ownTaps";
        QTest::newRow("a child's tap handler") << childTapArea << 0 << "childTaps";
        QTest::newRow("a child mouse area") << mouseArea << 0 << "clicks";
        QTest::newRow("own, after a wobble") << plainArea << within << "ownTaps";
        QTest::newRow("child, after a wobble") << childTapArea << within << "childTaps";
        QTest::newRow("mouse area, after a wobble") << mouseArea << within << "clicks";
    }

    void tapsReachTheirHandlers()
    {
        QFETCH(QPoint, where);
        QFETCH(int, wobble);
        QFETCH(QString, counter);

        QTest::mousePress(window.get(), Qt::LeftButton, {}, where);
        if (wobble) {
            QTest::mouseMove(window.get(), where + QPoint(wobble, wobble));
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, where + QPoint(wobble, wobble));

        QCOMPARE(window->property(qPrintable(counter)).toInt(), 1);
        // The processor's own tap handler also lies beneath the child areas. The sum shows that a
        // tap on a child is not counted a second time by the handler below it.
        const int taps = window->property("ownTaps").toInt() + window->property("childTaps").toInt() +
                         window->property("clicks").toInt();
        QCOMPARE(taps, 1);
        QCOMPARE(started->size(), 0);
        QCOMPARE(updated->size(), 0);
        QCOMPARE(completed->size(), 0);
    }

    void aDragPastTheThresholdIsAManipulationAndNoTap_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QString>("counter");
        QTest::newRow("own area") << plainArea << "ownTaps";
        QTest::newRow("child tap handler") << childTapArea << "childTaps";
        QTest::newRow("child mouse area") << mouseArea << "clicks";
    }

    void aDragPastTheThresholdIsAManipulationAndNoTap()
    {
        QFETCH(QPoint, from);
        QFETCH(QString, counter);

        // Slowly upwards, then still for longer than counts towards the release velocity.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        QPoint at = from;
        // Six steps of 8 pixels give 48 in total, at 8 / 40 = 0.2 px/ms. The 300 ms before the
        // release let that velocity expire.
        for (int i = 0; i < 6; ++i) {
            at += QPoint(0, -8);
            QTest::mouseMove(window.get(), at, 40);
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at, 300);

        QCOMPARE(window->property(qPrintable(counter)).toInt(), 0);
        QCOMPARE(started->size(), 1);
        // The reported start is where the button went down, not where the drag crossed the
        // threshold.
        QCOMPARE(started->first().first().toPointF(), QPointF(from));
        QVERIFY(updated->size() >= 1);
        qreal sum = 0;
        // How many updates arrive is left open, since the first moves may still be below the
        // threshold. What is fixed is their direction, that none is marked as inertia, and their
        // sum.
        for (const auto &update : std::as_const(*updated)) {
            const QPointF delta = update.at(0).toPointF();
            QCOMPARE(delta.x(), 0.0);
            QVERIFY(delta.y() < 0);
            QVERIFY(!update.at(3).toBool());
            sum += delta.y();
        }
        // The steps add up to the full 48 pixels, so the distance covered before the threshold was
        // crossed is not lost. The running total and the completion must agree with it.
        QCOMPARE(sum, -48.0);
        QCOMPARE(updated->last().at(1).toPointF(), QPointF(0, -48));
        QCOMPARE(completed->size(), 1); // no velocity left: no inertia
        QCOMPARE(completed->first().first().toPointF(), QPointF(0, -48));
    }

    void aFlingGoesOnWithInertiaAfterRelease()
    {
        // The drag runs from x = 50 to x = 150 at y = 300, below the rectangle and left of the
        // mouse area, so no child competes for it.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(50, 300));
        QPoint at(50, 300);
        for (int i = 0; i < 5; ++i) {
            at += QPoint(20, 0);
            QTest::mouseMove(window.get(), at, 10); // 2 px/ms rightwards
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at, 1);
        // Updates from this index on were sent after the release and must be marked as inertia.
        const qsizetype whileHeld = updated->size();
        // With velocity left, the release does not complete the manipulation. The completion comes
        // later from the event loop, which the wait below keeps running.
        QCOMPARE(completed->size(), 0);

        QVERIFY(completed->wait());

        QVERIFY(updated->size() > whileHeld);
        for (qsizetype i = whileHeld; i < updated->size(); ++i) {
            const QList<QVariant> &update = updated->at(i);
            QVERIFY(update.at(3).toBool());
            QVERIFY(update.at(0).toPointF().x() > 0);
            QCOMPARE(update.at(0).toPointF().y(), 0.0);
        }
        // Slowing down from the release velocity, capped.
        const auto speed = [&](qsizetype i) { return updated->at(i).at(2).toPointF().x(); };
        QVERIFY(speed(whileHeld) <= ManipulationInputProcessor::MaximumVelocity);
        // Starts one past the first inertial update, because each speed is compared with the one
        // before it. Equal speeds would fail too.
        for (qsizetype i = whileHeld + 1; i < updated->size(); ++i) {
            QVERIFY(speed(i) < speed(i - 1));
        }
        // The drag itself covered 100 pixels, so a larger total shows that the inertial distance
        // is included.
        QVERIFY(completed->first().first().toPointF().x() > 100);
        QCOMPARE(started->size(), 1);
    }

    void aPressDuringInertiaEndsIt()
    {
        // Two moves of 40 pixels in 10 ms each leave 4 px/ms at the release, so the processor is
        // still manipulating when the second press comes.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(50, 300));
        QTest::mouseMove(window.get(), QPoint(90, 300), 10);
        QTest::mouseMove(window.get(), QPoint(130, 300), 10);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(130, 300), 1);
        QVERIFY(processor->IsManipulating());

        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(130, 300));

        // The press ends the inertia at once, without a turn of the event loop. The release that
        // follows adds no second completion, yet press and release still count as a tap.
        QCOMPARE(completed->size(), 1);
        QVERIFY(!processor->IsManipulating());
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(130, 300));
        QCOMPARE(completed->size(), 1);
        QCOMPARE(window->property("ownTaps").toInt(), 1);
    }

    void touchDrags()
    {
        // createTouchDevice hands over ownership, so the device is deleted when the test ends.
        std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
        // The temporary sequence sends its event when it is destroyed at the end of the statement,
        // so press, moves and release arrive as separate events.
        QTest::touchEvent(window.get(), screen.get()).press(0, mouseArea);
        QPoint at = mouseArea;
        // Four steps of 15 pixels go from x = 300 to x = 240, still inside the mouse area. Even
        // so, the release there must not count as a click.
        for (int i = 0; i < 4; ++i) {
            at += QPoint(-15, 0);
            QTest::touchEvent(window.get(), screen.get()).move(0, at);
        }
        QTest::touchEvent(window.get(), screen.get()).release(0, at);

        // Whether inertia follows depends on real timing here, so the completion is polled for,
        // and the total may go beyond -60 but not fall short of it.
        QTRY_COMPARE(completed->size(), 1);
        QCOMPARE(started->size(), 1);
        QVERIFY(!updated->isEmpty());
        QCOMPARE(updated->last().at(1).toPointF().y(), 0.0);
        QVERIFY(updated->last().at(1).toPointF().x() <= -60);
        QCOMPARE(window->property("clicks").toInt(), 0);
    }

    void touchpadScrollsAreSwipes()
    {
        const QPointingDevice touchpad(
            QStringLiteral("touchpad"), 4711, QInputDevice::DeviceType::TouchPad, QPointingDevice::PointerType::Finger,
            QInputDevice::Capability::Position | QInputDevice::Capability::PixelScroll, 2, 0);
        // The events are sent without pauses, so they carry timestamps of their own, 10 ms apart.
        // That makes 15 pixels per event a velocity of 15 / 10 = 1.5 px/ms, however fast the test
        // runs.
        ulong time = 1000;
        const auto scroll = [&](Qt::ScrollPhase phase, QPoint pixels) {
            QWheelEvent event(plainArea, window->mapToGlobal(plainArea), pixels, pixels, Qt::NoButton, Qt::NoModifier,
                              phase, false, Qt::MouseEventNotSynthesized, &touchpad);
            event.setTimestamp(time += 10);
            QCoreApplication::sendEvent(window.get(), &event);
        };
        // Not inverted: the view scrolls up over the content as the fingers move down.
        scroll(Qt::ScrollBegin, {});
        // A pixel delta of -15 is reported as a step of +15. Even the first scroll step gives an
        // update, with no drag threshold in between.
        for (int i = 0; i < 3; ++i) {
            scroll(Qt::ScrollUpdate, {0, -15});
        }
        QCOMPARE(started->size(), 1);
        QCOMPARE(updated->size(), 3);
        QCOMPARE(updated->first().first().toPointF(), QPointF(0, 15));
        scroll(Qt::ScrollEnd, {});

        QVERIFY(completed->wait()); // after the inertia of 1.5 px/ms
        QVERIFY(updated->last().at(3).toBool());
        // The three scroll steps make 45 pixels; anything above that was added by inertia.
        QVERIFY(completed->first().first().toPointF().y() > 45);
    }

    void aMouseWheelIsNoSwipe()
    {
        // A plain wheel notch: an angle delta of 120, no pixel delta, no scroll phase and no
        // touchpad as its device.
        QWheelEvent event(plainArea, window->mapToGlobal(plainArea), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &event);
        QCOMPARE(started->size(), 0);
        QCOMPARE(updated->size(), 0);
    }

    void aListInsideScrollsByItsOwnDrags()
    {
        // Builds a second window beside the one from init. Its processor needs a spy of its own,
        // as the members listen to the other scene.
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Orzola.Views

Window {
    width: 400; height: 400; visible: true
    property alias list: list
    ManipulationInputProcessor {
        objectName: "processor"
        anchors.fill: parent
        ListView {
            id: list
            anchors.fill: parent
            model: 100
            delegate: Rectangle {
                width: ListView.view.width; height: 40
                MouseArea { anchors.fill: parent }
            }
        }
    }
}
)",
                          QUrl(QStringLiteral("qrc:/ListScene.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickWindow> listWindow(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY(QTest::qWaitForWindowExposed(listWindow.get()));
        auto *listProcessor = listWindow->findChild<ManipulationInputProcessor *>(QStringLiteral("processor"));
        QSignalSpy listStarted(listProcessor, &ManipulationInputProcessor::ManipulationStarted);
        auto *list = listWindow->property("list").value<QQuickItem *>();

        QTest::mousePress(listWindow.get(), Qt::LeftButton, {}, QPoint(200, 300));
        // Ten moves of 20 pixels drag upwards from y = 300 to y = 100. The press lands on a
        // delegate's mouse area, and the list has to take the drag over from there, ahead of the
        // processor around it.
        for (int y = 280; y >= 100; y -= 20) {
            QTest::mouseMove(listWindow.get(), QPoint(200, y), 20);
        }
        QTest::mouseRelease(listWindow.get(), Qt::LeftButton, {}, QPoint(200, 100), 300);

        QVERIFY(list->property("contentY").toReal() > 0);
        QCOMPARE(listStarted.size(), 0);
    }

    void aRightButtonDragIsNoSwipe()
    {
        QTest::mousePress(window.get(), Qt::RightButton, {}, mouseArea);
        // 60 pixels is far more than the usual drag distance, so it is the button and not the
        // length that keeps this from being a swipe.
        QTest::mouseMove(window.get(), mouseArea + QPoint(-60, 0), 10);
        QTest::mouseRelease(window.get(), Qt::RightButton, {}, mouseArea + QPoint(-60, 0), 10);
        QCOMPARE(started->size(), 0);
    }

    void withoutSubscribersADragDoesNothingHarmful()
    {
        // The null arguments act as wildcards and cut every connection from the processor's
        // signals, the spies included. The test therefore looks at the processor's state instead
        // of counting signals.
        QObject::disconnect(processor, nullptr, nullptr, nullptr);
        QTest::mousePress(window.get(), Qt::LeftButton, {}, plainArea);
        QTest::mouseMove(window.get(), plainArea + QPoint(0, 60), 10);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, plainArea + QPoint(0, 60), 1);
        // 60 pixels in 10 ms may leave inertia running, so the end is polled for.
        QTRY_VERIFY(!processor->IsManipulating());
        QCOMPARE(window->property("ownTaps").toInt(), 0);
    }

private:
    // Members are destroyed in reverse order, so the engine, declared first, goes after the window
    // created with it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    // Not owned: it is a child of the window and valid as long as that is.
    ManipulationInputProcessor *processor = nullptr;
    std::unique_ptr<QSignalSpy> started;
    std::unique_ptr<QSignalSpy> updated;
    std::unique_ptr<QSignalSpy> completed;
};

QTEST_MAIN(ManipulationInputProcessorTest)
#include "ManipulationInputProcessorTest.moc"
