/*
 * Turns presses, drags and touchpad scrolls into started, updated and completed signals, and lets
 * the motion glide to a stop after release. Events reach Handle from the child filter or from the
 * item's own handlers and go on to Press, Move and Release; phased wheel events skip Handle but
 * share Track, Update and Release. m_tracking says that a press is being followed, m_manipulating
 * that a started gesture has not completed yet; inertia runs with the first false and the second
 * true. Press or ScrollBegin must seed m_samples before a velocity is worked out.
 */
#include "Views/Manipulations/ManipulationInputProcessor.h"

#include <QGuiApplication>
#include <QPointerEvent>
#include <QStyleHints>

#include <cmath>

namespace Orzola::Views {

namespace {

// Samples older than this at release do not count towards the release velocity.
constexpr quint64 velocityWindow = 100;

qreal length(QPointF p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

ManipulationInputProcessor::ManipulationInputProcessor(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    // Without this flag childMouseEventFilter is not called, and presses on children would go
    // unseen.
    setFiltersChildMouseEvents(true);
    m_inertia.setInterval(InertiaInterval);
    m_inertia.setTimerType(Qt::PreciseTimer);
    connect(&m_inertia, &QTimer::timeout, this, &ManipulationInputProcessor::InertiaTick);
}

bool ManipulationInputProcessor::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    if (!event->isPointerEvent()) {
        return false;
    }
    auto *pointerEvent = static_cast<QPointerEvent *>(event);
    // Holding the drag, the events come to this item itself; what passes here then is on its
    // way to a child's passive handler, which should see the drag (and so give up its tap).
    if (const QEventPoint *point = m_tracking ? TrackedPoint(pointerEvent) : nullptr;
        point && pointerEvent->exclusiveGrabber(*point) == this) {
        return false;
    }
    // True keeps the event from the child, which happens once Move has turned the press into a
    // drag.
    return Handle(pointerEvent, item);
}

void ManipulationInputProcessor::mousePressEvent(QMouseEvent *event)
{
    Handle(event, this);
    event->accept();
}

void ManipulationInputProcessor::mouseMoveEvent(QMouseEvent *event)
{
    Handle(event, this);
    event->accept();
}

void ManipulationInputProcessor::mouseReleaseEvent(QMouseEvent *event)
{
    Handle(event, this);
    event->accept();
}

void ManipulationInputProcessor::mouseUngrabEvent()
{
    // Taken by someone else mid-gesture; our own release ends tracking before the ungrab.
    Cancel();
}

void ManipulationInputProcessor::touchEvent(QTouchEvent *event)
{
    Handle(event, this);
    event->accept();
}

void ManipulationInputProcessor::touchUngrabEvent()
{
    Cancel();
}

void ManipulationInputProcessor::wheelEvent(QWheelEvent *event)
{
    // A touchpad's two-finger scroll comes in phases; a mouse wheel has none and is no swipe.
    const Qt::ScrollPhase phase = event->phase();
    // While a press is followed, a scroll must not overwrite its press position and samples.
    if (phase == Qt::NoScrollPhase || m_tracking) {
        event->ignore();
        return;
    }
    event->accept();
    // A scroll delta moves the view over the content, against the fingers, unless the desktop
    // has already inverted it (natural scrolling).
    const QPointF pixels = event->pixelDelta().toPointF();
    const QPointF fingers = event->inverted() ? pixels : -pixels;
    switch (phase) {
    case Qt::ScrollBegin:
        // Inertia of the last gesture may still run; completing it first keeps started and
        // completed paired.
        if (m_manipulating) {
            Complete();
        }
        m_pressPosition = m_lastPosition = event->position();
        m_samples = {{event->timestamp(), m_pressPosition}};
        m_manipulating = true;
        Q_EMIT ManipulationStarted(m_pressPosition);
        break;
    case Qt::ScrollUpdate:
        if (m_manipulating && !m_inertia.isActive()) {
            // Track leaves m_lastPosition alone, so Update still sees the whole step as its delta.
            Track(event->timestamp(), m_lastPosition + fingers);
            m_velocity = ReleaseVelocity();
            Update(m_samples.last().position, false);
        }
        break;
    case Qt::ScrollMomentum:
        // The desktop's own inertia.
        if (m_manipulating && !m_inertia.isActive()) {
            // No sample is added, so the velocity reported stays that of the last scroll update.
            // After ScrollEnd nothing happens here: Release has completed the gesture or started
            // the timer.
            Update(m_lastPosition + fingers, true);
        }
        break;
    case Qt::ScrollEnd:
        if (m_manipulating && !m_inertia.isActive()) {
            // A sample at the end time makes a pause count: with samples at 0, 40 and 60 ms and
            // the end at 300 ms, those at 60 and 300 remain, at one position, so the velocity is
            // zero.
            Track(event->timestamp(), m_lastPosition);
            Release();
        }
        break;
    case Qt::NoScrollPhase:
        break;
    }
}

bool ManipulationInputProcessor::Handle(QPointerEvent *event, QQuickItem *grabber)
{
    if (event->type() == QEvent::TouchCancel) {
        Cancel();
        return false;
    }
    if (event->pointCount() == 0) {
        return false;
    }
    if (!m_tracking) {
        const QEventPoint &first = event->point(0);
        const bool leftOrTouch =
            !event->isSinglePointEvent() || static_cast<QSinglePointEvent *>(event)->button() == Qt::LeftButton;
        if (first.state() == QEventPoint::Pressed && event->isBeginEvent() && leftOrTouch) {
            // Noted but not taken: the false below lets the child have its press, and perhaps its
            // tap.
            Press(first, event);
        }
        return false;
    }
    const QEventPoint *point = TrackedPoint(event);
    if (!point) {
        return false;
    }
    switch (point->state()) {
    case QEventPoint::Updated:
        return Move(*point, event, grabber);
    case QEventPoint::Released:
        // The release may carry a last movement, which has to be counted before the velocity is
        // taken.
        Move(*point, event, grabber);
        Release();
        return false;
    default:
        return false;
    }
}

// Null for another device or when the followed point is not in the event, so further fingers are
// ignored.
const QEventPoint *ManipulationInputProcessor::TrackedPoint(QPointerEvent *event) const
{
    if (event->pointingDevice() != m_device) {
        return nullptr;
    }
    for (const QEventPoint &point : event->points()) {
        if (point.id() == m_pointId) {
            return &point;
        }
    }
    return nullptr;
}

void ManipulationInputProcessor::Press(const QEventPoint &point, const QPointerEvent *event)
{
    if (m_manipulating) {
        // A touch during inertia ends it.
        Complete();
    }
    m_tracking = true;
    m_device = event->pointingDevice();
    m_pointId = point.id();
    // The event may be addressed to a child, so the scene position is mapped into this item's
    // coordinates.
    m_pressPosition = m_lastPosition = mapFromScene(point.scenePosition());
    m_samples = {{event->timestamp(), m_pressPosition}};
}

bool ManipulationInputProcessor::Move(const QEventPoint &point, QPointerEvent *event, QQuickItem *grabber)
{
    const QPointF position = mapFromScene(point.scenePosition());
    Track(event->timestamp(), position);
    if (!m_manipulating) {
        const QPointF moved = position - m_pressPosition;
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        // Each axis is tested alone: with a threshold of 10, (10, 10) is not yet a drag but (11,
        // 0) is, and its first update carries the whole 11 since the press.
        if (std::abs(moved.x()) <= threshold && std::abs(moved.y()) <= threshold) {
            return false;
        }
        if (InsideFlickable(grabber)) {
            // Lists scroll by their own drags.
            m_tracking = false;
            return false;
        }
        m_manipulating = true;
        Q_EMIT ManipulationStarted(m_pressPosition);
        if (grabber != this || event->exclusiveGrabber(point) != this) {
            event->setExclusiveGrabber(point, this);
        }
    }
    m_velocity = ReleaseVelocity();
    Update(position, false);
    return true;
}

// The walk stops at this item, so a Flickable around the processor does not count. Types derived
// from Flickable, such as ListView, match too.
bool ManipulationInputProcessor::InsideFlickable(QQuickItem *item) const
{
    for (; item && item != this; item = item->parentItem()) {
        if (item->inherits("QQuickFlickable")) {
            return true;
        }
    }
    return false;
}

void ManipulationInputProcessor::Release()
{
    m_tracking = false;
    if (!m_manipulating) {
        return;
    }
    m_velocity = ReleaseVelocity();
    // 0.005 * 16 = 0.08 pixels per millisecond: anything slower would stop within one tick, so no
    // inertia is started.
    if (length(m_velocity) <= Deceleration * InertiaInterval) {
        m_velocity = {};
        Complete();
        return;
    }
    m_inertiaClock.start();
    m_inertia.start();
}

void ManipulationInputProcessor::Track(quint64 time, QPointF position)
{
    m_samples.append({time, position});
    // Two samples stay however old they are, as a velocity needs both ends.
    while (m_samples.size() > 2 && time - m_samples.first().time > velocityWindow) {
        m_samples.removeFirst();
    }
}

void ManipulationInputProcessor::Cancel()
{
    m_tracking = false;
    // The ungrab that follows a normal release comes here with inertia already running, and must
    // not stop it.
    if (m_manipulating && !m_inertia.isActive()) {
        m_velocity = {};
        Complete();
    }
}

void ManipulationInputProcessor::Update(QPointF position, bool isInertial)
{
    const QPointF delta = position - m_lastPosition;
    if (delta.isNull()) {
        return;
    }
    m_lastPosition = position;
    Q_EMIT ManipulationUpdated(delta, position - m_pressPosition, m_velocity, isInertial);
}

QPointF ManipulationInputProcessor::ReleaseVelocity() const
{
    const Sample &first = m_samples.first();
    const Sample &last = m_samples.last();
    // Equal timestamps would divide by zero below.
    if (m_samples.size() < 2 || last.time == first.time) {
        return {};
    }
    QPointF velocity = (last.position - first.position) / qreal(last.time - first.time);
    const qreal speed = length(velocity);
    // Scales both axes alike to keep the direction: (3, 4) has speed 5, so the factor 0.5 gives
    // (1.5, 2).
    if (speed > MaximumVelocity) {
        velocity *= MaximumVelocity / speed;
    }
    return velocity;
}

void ManipulationInputProcessor::InertiaTick()
{
    const qreal elapsed = qMax<qreal>(1, m_inertiaClock.restart());
    const qreal speed = length(m_velocity);
    const qreal slower = speed - Deceleration * elapsed;
    // This also catches a speed of zero, by which the direction below would be divided.
    if (slower <= 0) {
        m_velocity = {};
        Complete();
        return;
    }
    // The distance covered while slowing down from speed to slower.
    const QPointF direction = m_velocity / speed;
    // From speed 1 over 16 ms: slower is 0.92, and the step is (1 + 0.92) / 2 * 16 = 15.36 pixels.
    m_velocity = direction * slower;
    Update(m_lastPosition + direction * (speed + slower) / 2 * elapsed, true);
}

// State is reset before the signal, so a handler sees IsManipulating as false. The velocity
// reported is zero unless a new press or scroll cut the gesture short; then it is what was left.
void ManipulationInputProcessor::Complete()
{
    m_inertia.stop();
    m_manipulating = false;
    const QPointF velocity = m_velocity;
    m_velocity = {};
    Q_EMIT ManipulationCompleted(m_lastPosition - m_pressPosition, velocity);
}

} // namespace Orzola::Views
