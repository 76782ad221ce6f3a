/*
 * Answers Inhibit and UnInhibit calls that come over D-Bus on a connection of its own. Inhibit
 * puts a new cookie into Held and UnInhibit takes it out, and both then emit a Qt signal that a
 * test can wait for. Stop withdraws the service but leaves Held as it is.
 */
#include "support/ScreenSaverStandIn.h"

namespace Orzola {

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

// Cookies stay unique across stand-ins, so a late call meant for an earlier one is told apart.
uint nextCookie = 1;
int nextConnection = 1;

} // namespace

ScreenSaverStandIn::ScreenSaverStandIn()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("orzola-screensaver-standin-%1").arg(nextConnection++)))
{
}

ScreenSaverStandIn::~ScreenSaverStandIn()
{
    Stop();
    QDBusConnection::disconnectFromBus(m_bus.name());
}

bool ScreenSaverStandIn::Start()
{
    return m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots) && m_bus.registerService(service);
}

void ScreenSaverStandIn::Stop()
{
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
}

uint ScreenSaverStandIn::Inhibit(const QString &application, const QString &reason)
{
    const uint cookie = nextCookie++;
    Held.insert(cookie);
    LastApplication = application;
    LastReason = reason;
    Q_EMIT Inhibited(cookie);
    return cookie;
}

void ScreenSaverStandIn::UnInhibit(uint cookie)
{
    // remove() is false for a cookie that is not in Held, so a repeated or unknown one is ignored
    // without a signal.
    if (Held.remove(cookie)) {
        Q_EMIT UnInhibited(cookie);
    }
}

} // namespace Orzola
