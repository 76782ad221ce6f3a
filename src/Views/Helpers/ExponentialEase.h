#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views {

/// The one exponential easing of the application's animations, f(t) = (e^2t - 1) / (e^2 - 1),
/// with its mirrored forms. Qt's own exponential curves are far steeper.
///
///     NumberAnimation { duration: 200; easing: ExponentialEase.easeIn }
class ExponentialEase : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QEasingCurve easeIn READ EaseIn CONSTANT FINAL)
    Q_PROPERTY(QEasingCurve easeOut READ EaseOut CONSTANT FINAL)
    Q_PROPERTY(QEasingCurve easeInOut READ EaseInOut CONSTANT FINAL)

public:
    explicit ExponentialEase(QObject *parent = nullptr);

    static qreal In(qreal progress);
    static qreal Out(qreal progress);
    static qreal InOut(qreal progress);

    static QEasingCurve EaseIn();
    static QEasingCurve EaseOut();
    static QEasingCurve EaseInOut();
};

} // namespace Orzola::Views
