#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Orzola {

/// One Notify call as the server received it.
struct ReceivedNotification
{
    uint Id = 0;
    QString AppName;
    QString AppIcon;
    QString Summary;
    QString Body;
    QStringList Actions;
    QVariantMap Hints;
    int ExpireTimeout = 0;
};

/// The desktop's notification server for tests: serves org.freedesktop.Notifications on its own
/// connection to the session bus (a private one, from dbus-run-session), with the capabilities
/// the test gives it, and sends the user's answers as the signals a server sends.
class NotificationsStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationsStandIn(QStringList capabilities = {QStringLiteral("actions"),
                                                              QStringLiteral("body-markup")});
    ~NotificationsStandIn() override;

    /// Takes the service name; false when the bus refused it.
    bool Start();
    void Stop();

    QList<ReceivedNotification> Received;

    /// The user clicked the notification (action "default") or another action.
    void InvokeAction(uint id, const QString &actionKey = QStringLiteral("default"));
    /// The notification went: 1 expired, 2 dismissed by the user, 3 closed by a call.
    void Close(uint id, uint reason = 2);

public Q_SLOTS:
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                             const QString &body, const QStringList &actions, const QVariantMap &hints,
                             int expireTimeout);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
    void Notified(const Orzola::ReceivedNotification &notification);

private:
    void sendSignal(const QString &name, const QVariantList &arguments);

    QDBusConnection m_bus;
    QStringList m_capabilities;
    uint m_nextId = 1;
};

} // namespace Orzola
