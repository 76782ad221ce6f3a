/*
 * Puts the object's scriptable slots on a bus connection of its own, so that callers reach them
 * over D-Bus as they would a real server. A Notify call is stored in Received, announced by the Qt
 * signal Notified and answered with an id; the test passes that id to InvokeAction or Close, which
 * broadcast a D-Bus signal. Calls arrive between Start and Stop, while the connection itself lasts
 * until the destructor.
 */
#include "support/NotificationsStandIn.h"

#include <QDBusMessage>

namespace Orzola {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

int nextConnection = 1;

} // namespace

NotificationsStandIn::NotificationsStandIn(QStringList capabilities)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("orzola-notifications-standin-%1").arg(nextConnection++)))
    , m_capabilities(std::move(capabilities))
{
}

NotificationsStandIn::~NotificationsStandIn()
{
    Stop();
    QDBusConnection::disconnectFromBus(m_bus.name());
}

bool NotificationsStandIn::Start()
{
    // The object is registered before the name is taken, so a client that sees the name appear can
    // call it at once.
    return m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots) && m_bus.registerService(service);
}

void NotificationsStandIn::Stop()
{
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
}

void NotificationsStandIn::InvokeAction(uint id, const QString &actionKey)
{
    sendSignal(QStringLiteral("ActionInvoked"), {id, actionKey});
}

void NotificationsStandIn::Close(uint id, uint reason)
{
    sendSignal(QStringLiteral("NotificationClosed"), {id, reason});
}

QStringList NotificationsStandIn::GetCapabilities()
{
    return m_capabilities;
}

uint NotificationsStandIn::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                  const QString &summary, const QString &body, const QStringList &actions,
                                  const QVariantMap &hints, int expireTimeout)
{
    // A non-zero replacesId is kept as the id and leaves m_nextId alone: calls with 0, 1 and 0
    // return 1, 1 and 2.
    ReceivedNotification notification{
        replacesId ? replacesId : m_nextId++, appName, appIcon, summary, body, actions, hints, expireTimeout};
    Received.append(notification);
    Q_EMIT Notified(notification);
    return notification.Id;
}

void NotificationsStandIn::CloseNotification(uint id)
{
    Close(id, 3);
}

QString NotificationsStandIn::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Orzola tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("notifications-standin");
}

void NotificationsStandIn::sendSignal(const QString &name, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    m_bus.send(message);
}

} // namespace Orzola
