#pragma once

#include <QGuiApplication>

namespace Orzola {

/// The GUI application whose event delivery never lets an exception out: a failure thrown by
/// an event handler goes to the failure policy and the event counts as handled.
class GuardedApplication : public QGuiApplication
{
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace Orzola
