/*
 * Computes an exponential ease-in and derives the other two forms from it, then wraps each as a
 * QEasingCurve.
 */
#include "Views/Helpers/ExponentialEase.h"

#include <cmath>

namespace Orzola::Views {

namespace {

QEasingCurve custom(QEasingCurve::EasingFunction function)
{
    // Takes a plain function pointer, so the easing functions must be static.
    QEasingCurve curve;
    curve.setCustomType(function);
    return curve;
}

} // namespace

ExponentialEase::ExponentialEase(QObject *parent)
    : QObject(parent)
{
}

qreal ExponentialEase::In(qreal progress)
{
    static const qreal denominator = std::exp(2.0) - 1.0;
    return (std::exp(2.0 * progress) - 1.0) / denominator;
}

qreal ExponentialEase::Out(qreal progress)
{
    // In turned by half a turn: In(0.5) is about 0.27, Out(0.5) about 0.73.
    return 1.0 - In(1.0 - progress);
}

qreal ExponentialEase::InOut(qreal progress)
{
    // Each half is a curve at half size, and both meet at 0.5.
    return progress < 0.5 ? In(2.0 * progress) / 2.0 : 1.0 - In(2.0 * (1.0 - progress)) / 2.0;
}

QEasingCurve ExponentialEase::EaseIn()
{
    return custom(&In);
}

QEasingCurve ExponentialEase::EaseOut()
{
    return custom(&Out);
}

QEasingCurve ExponentialEase::EaseInOut()
{
    return custom(&InOut);
}

} // namespace Orzola::Views
