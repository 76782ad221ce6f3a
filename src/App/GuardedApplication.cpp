/*
 * Wraps Qt's event delivery so that an exception from a handler ends at the failure policy instead
 * of unwinding through the event loop.
 */
#include "App/GuardedApplication.h"

#include "Mvvm/Execute.h"

namespace Orzola {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QGuiApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        Mvvm::Execute::HandleFailure(std::current_exception());
        return true;
    }
}

} // namespace Orzola
