#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QPointerEvent;
class QEventPoint;

namespace Orzola::Views {

/// Turns the pointer input over its area (mouse, touch, a touchpad's pointer and its
/// two-finger scrolls) into free translation, with inertia after release, and raises it as
/// started / updated / completed.
/// Items inside keep their taps and clicks: a press becomes a drag only once it has moved past
/// the platform's drag threshold; then the drag is taken from the item that had it (a
/// Flickable inside keeps its own drags). Positions are in the processor's coordinates; deltas
/// are since the previous update, down and right positive.
///
///     ManipulationInputProcessor {
///         onManipulationUpdated: (delta, cumulative, velocity, isInertial) => ...
///         TapHandler { onTapped: ... }
///     }
class ManipulationInputProcessor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    /// Inertia: slowing down by this much, in pixels per millisecond squared, from a release
    /// velocity of at most MaximumVelocity pixels per millisecond.
    static constexpr qreal Deceleration = 0.005;
    static constexpr qreal MaximumVelocity = 2.5;
    static constexpr int InertiaInterval = 16;

    explicit ManipulationInputProcessor(QQuickItem *parent = nullptr);

    bool IsManipulating() const { return m_manipulating; }

Q_SIGNALS:
    void ManipulationStarted(QPointF position);
    void ManipulationUpdated(QPointF delta, QPointF cumulative, QPointF velocity, bool isInertial);
    void ManipulationCompleted(QPointF cumulative, QPointF velocity);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent *event) override;
    void touchUngrabEvent() override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Sample
    {
        quint64 time;
        QPointF position;
    };

    /// True when this event has been taken over as part of a drag.
    bool Handle(QPointerEvent *event, QQuickItem *grabber);
    const QEventPoint *TrackedPoint(QPointerEvent *event) const;
    void Press(const QEventPoint &point, const QPointerEvent *event);
    bool Move(const QEventPoint &point, QPointerEvent *event, QQuickItem *grabber);
    bool InsideFlickable(QQuickItem *item) const;
    void Release();
    void Track(quint64 time, QPointF position);
    void Cancel();
    void Update(QPointF position, bool isInertial);
    QPointF ReleaseVelocity() const;
    void InertiaTick();
    void Complete();

    bool m_tracking = false;
    bool m_manipulating = false;
    const void *m_device = nullptr;
    int m_pointId = -1;
    QPointF m_pressPosition;
    QPointF m_lastPosition;
    QList<Sample> m_samples;
    QPointF m_velocity;
    QTimer m_inertia;
    QElapsedTimer m_inertiaClock;
};

} // namespace Orzola::Views
