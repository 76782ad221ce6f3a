#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

namespace Orzola {

/// The desktop's screen saver for tests: serves org.freedesktop.ScreenSaver Inhibit/UnInhibit on
/// its own connection to the session bus (a private one, from dbus-run-session) and tells the
/// test about every call.
class ScreenSaverStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    ScreenSaverStandIn();
    ~ScreenSaverStandIn() override;

    /// Takes the service name; false when the bus refused it.
    bool Start();
    void Stop();

    /// The cookies handed out and not yet returned.
    QSet<uint> Held;
    QString LastApplication;
    QString LastReason;

public Q_SLOTS:
    Q_SCRIPTABLE uint Inhibit(const QString &application, const QString &reason);
    Q_SCRIPTABLE void UnInhibit(uint cookie);

Q_SIGNALS:
    void Inhibited(uint cookie);
    /// Only for a cookie this stand-in handed out and still holds.
    void UnInhibited(uint cookie);

private:
    QDBusConnection m_bus;
};

} // namespace Orzola
