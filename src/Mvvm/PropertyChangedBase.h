#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace Orzola::Mvvm {

/// Base of every object that QML binds to. A notifying property is a Q_PROPERTY whose
/// NOTIFY signal takes no arguments; NotifyOfPropertyChange("Name") emits that signal
/// and PropertyChanged("Name"), on the UI thread whatever thread calls it.
class PropertyChangedBase : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit PropertyChangedBase(QObject *parent = nullptr);

    /// Notifies a change of `propertyName`; an empty name notifies every property.
    virtual void NotifyOfPropertyChange(const QString &propertyName = {});

Q_SIGNALS:
    /// For C++ listeners; empty when every property changed.
    void PropertyChanged(const QString &propertyName);

protected:
    /// Stores `value` and notifies `propertyName` only when it differs from `field`.
    template <typename T, typename U>
    bool Set(T &field, U &&value, const QString &propertyName)
    {
        if (field == value) {
            return false;
        }
        field = std::forward<U>(value);
        NotifyOfPropertyChange(propertyName);
        return true;
    }

private:
    void EmitNotifySignal(const QString &propertyName);
    void EmitAllNotifySignals();
};

} // namespace Orzola::Mvvm
