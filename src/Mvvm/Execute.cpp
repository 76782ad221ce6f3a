#include "Mvvm/Execute.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace Orzola::Mvvm {

void Execute::OnUIThread(std::function<void()> action)
{
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        action();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
}

} // namespace Orzola::Mvvm
