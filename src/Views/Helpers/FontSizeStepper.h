#pragma once

#include <QObject>
#include <QTimer>

namespace Orzola::Views {

/// Steps a font size towards a target every 20 ms by a tenth of the distance, each new size
/// rounded to a whole number (a half to the even neighbour). A run is not snapped to its
/// target, so it can end one step short of it.
class FontSizeStepper : public QObject
{
    Q_OBJECT

public:
    static constexpr int Interval = 20;

    explicit FontSizeStepper(qreal value, QObject *parent = nullptr);

    qreal Value() const { return m_value; }
    /// Sets the size at once, ending any run.
    void SetValue(qreal value);
    /// Starts a run from the current size, rounded; a run under way stops first.
    void AnimateTo(qreal to);
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }

    /// Round to the nearest whole number, a half to the even one.
    static qreal Round(qreal value);

Q_SIGNALS:
    void ValueChanged();

private:
    void Tick();
    void Store(qreal value);

    QTimer m_timer;
    qreal m_value;
    qreal m_from = 0;
    qreal m_to = 0;
};

} // namespace Orzola::Views
