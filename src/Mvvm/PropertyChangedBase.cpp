/*
 * Turns a property name into the signal that QML listens to. The name is looked up in the
 * meta-object of the object's real class, so a subclass only has to declare its properties. The
 * NOTIFY signal goes out first and PropertyChanged after it, within one call handed to the UI
 * thread.
 */
#include "Mvvm/PropertyChangedBase.h"

#include "Mvvm/Execute.h"
#include "Mvvm/MvvmLogging.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

namespace Orzola::Mvvm {

PropertyChangedBase::PropertyChangedBase(QObject *parent)
    : QObject(parent)
{
}

void PropertyChangedBase::NotifyOfPropertyChange(const QString &propertyName)
{
    Execute::OnUIThread(this, [this, propertyName] {
        if (propertyName.isEmpty()) {
            EmitAllNotifySignals();
        } else {
            EmitNotifySignal(propertyName);
        }
        Q_EMIT PropertyChanged(propertyName);
    });
}

void PropertyChangedBase::EmitNotifySignal(const QString &propertyName)
{
    const QMetaObject *meta = metaObject();
    const int index = meta->indexOfProperty(propertyName.toLatin1().constData());
    // An unknown name has index -1 and gets an invalid method, so it ends in the same warning as a
    // property without a NOTIFY signal. PropertyChanged is still emitted afterwards.
    const QMetaMethod signal = index < 0 ? QMetaMethod() : meta->property(index).notifySignal();
    if (!signal.isValid() || signal.parameterCount() != 0) {
        qCWarning(lcMvvm) << meta->className() << "has no property" << propertyName
                          << "with a NOTIFY signal without arguments";
        return;
    }
    signal.invoke(this, Qt::DirectConnection);
}

void PropertyChangedBase::EmitAllNotifySignals()
{
    // Several properties may share one signal; each signal is emitted once.
    const QMetaObject *meta = metaObject();
    QSet<int> emitted;
    // Starts behind QObject's own properties, so `objectName` is not notified.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaMethod signal = meta->property(i).notifySignal();
        if (signal.isValid() && signal.parameterCount() == 0 && !emitted.contains(signal.methodIndex())) {
            emitted.insert(signal.methodIndex());
            signal.invoke(this, Qt::DirectConnection);
        }
    }
}

} // namespace Orzola::Mvvm
