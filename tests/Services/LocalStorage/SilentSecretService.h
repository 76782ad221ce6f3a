#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <atomic>

// A Secret Service that takes every call to its objects and answers none of them, on a
// connection of its own to the session bus, as another process's would be: calls to it go
// through the bus.
class SilentSecretService : public QDBusVirtualObject
{
public:
    ~SilentSecretService() override
    {
        if (m_bus.isConnected())
            QDBusConnection::disconnectFromBus(m_bus.name());
    }

    bool Start()
    {
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("silent-secrets"));
        return m_bus.isConnected() &&
               m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), this,
                                           QDBusConnection::SubPath) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.secrets"));
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++Calls;
        return true;
    }

    std::atomic<int> Calls = 0;

private:
    QDBusConnection m_bus{QString()};
};
