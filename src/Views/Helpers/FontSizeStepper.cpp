#include "Views/Helpers/FontSizeStepper.h"

#include <cmath>

namespace Orzola::Views {

FontSizeStepper::FontSizeStepper(qreal value, QObject *parent)
    : QObject(parent)
    , m_value(value)
{
    m_timer.setInterval(Interval);
    connect(&m_timer, &QTimer::timeout, this, &FontSizeStepper::Tick);
}

void FontSizeStepper::SetValue(qreal value)
{
    Stop();
    Store(value);
}

void FontSizeStepper::AnimateTo(qreal to)
{
    Stop();
    m_from = Round(m_value);
    if (m_from == to) {
        return;
    }
    m_to = to;
    m_timer.start();
}

void FontSizeStepper::Stop()
{
    m_timer.stop();
}

qreal FontSizeStepper::Round(qreal value)
{
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(value);
}

void FontSizeStepper::Tick()
{
    const qreal step = (m_to - m_from) / 10;
    const qreal next = Round(m_value + step);
    // A step under half a point rounds back to where it was: the run would never end.
    if (next == m_value) {
        m_timer.stop();
        return;
    }
    Store(next);
    if (std::abs(m_value - m_to) <= std::abs(step)) {
        m_timer.stop();
    }
}

void FontSizeStepper::Store(qreal value)
{
    if (m_value != value) {
        m_value = value;
        Q_EMIT ValueChanged();
    }
}

} // namespace Orzola::Views
