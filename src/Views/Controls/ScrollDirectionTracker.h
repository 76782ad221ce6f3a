#pragma once

#include "Views/Data/ScrollChangedEventArgs.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Controls {

/// The recipe grid's direction handler: every change of the offset the view moves to
/// reports Up or Down, with no threshold; an unchanged offset reports nothing.
class ScrollDirectionTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    /// Called with the vertical offset of the view the grid is moving to.
    Q_INVOKABLE void ViewChanging(double nextVerticalOffset);

Q_SIGNALS:
    void scrollChanged(const Orzola::Views::Data::ScrollChangedEventArgs &args);

private:
    double _previousVerticalOffset = 0;
};

} // namespace Orzola::Views::Controls
