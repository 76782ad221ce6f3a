/*
 * Shows one desktop notification over D-Bus and reports how it ended. NotifyAsync subscribes to
 * the server's signals, asks for its capabilities, sends the request and keeps the id from the
 * reply; ShowAsync builds on it and waits for the Ended signal. The server's signals and the local
 * timer meet in end(), which lets the first outcome for our id win. Signals that come before the
 * id is known are held in m_early and replayed by ShowAsync.
 */
#include "Platform/ToastNotifier.h"

#include "Platform/PlatformLogging.h"

#include <QCoroDBus>
#include <QCoroSignal>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace Orzola::Platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

QDBusMessage call(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// Servers that read markup take a small subset of HTML, in which these three are special.
QString MarkupEscaped(const QString &text)
{
    QString escaped = text;
    // The ampersand has to go first, or it would escape the entities made below: "a<b" becomes
    // "a&lt;b", but would end as "a&amp;lt;b" in the other order.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

} // namespace

ToastNotifier::ToastNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, [this] {
        if (m_shownId)
            end(*m_shownId, ToastOutcome::Expired);
    });
}

bool ToastNotifier::IsEnabled() const
{
    const QDBusConnectionInterface *busInterface = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!busInterface)
        return false;
    // Asks whether the name has an owner now; a server that the bus could start on demand but has
    // not started counts as absent.
    const QDBusReply<bool> owned = busInterface->isServiceRegistered(service);
    return owned.isValid() && owned.value();
}

QCoro::Task<QStringList> ToastNotifier::capabilities()
{
    const QDBusPendingCall pending = m_bus.asyncCall(call(QStringLiteral("GetCapabilities")));
    const QDBusMessage reply = co_await pending;
    // An error reply reads as a server without capabilities, so NotifyAsync then sends no action
    // and leaves the body unescaped.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return QStringList();
    }
    co_return reply.arguments().constFirst().toStringList();
}

QCoro::Task<bool> ToastNotifier::NotifyAsync(ToastNotification notification)
{
    if (!m_bus.isConnected() || m_shownId)
        co_return false;
    // Subscribed before the notification exists, so that no answer of the user slips past.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));

    QCoro::Task<QStringList> asked = capabilities();
    const QStringList serverCapabilities = co_await asked;
    QStringList actions;
    // Actions travel as a flat list of key and label pairs; this is one action, whose key
    // onActionInvoked looks for.
    if (notification.LaunchArgument && serverCapabilities.contains(QStringLiteral("actions")))
        actions = {defaultAction, QStringLiteral("Open")};
    const QString body = serverCapabilities.contains(QStringLiteral("body-markup")) ? MarkupEscaped(notification.Body)
                                                                                    : notification.Body;
    // The installed desktop entry and icon, named after the application's id.
    const QString desktopId = QStringLiteral("org.orzola.Orzola");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopId}};
    // The arguments are positional and D-Bus derives their types from the variants, so uint(0)
    // must stay unsigned. Zero asks for a new notification and replaces none.
    const QDBusPendingCall pending = m_bus.asyncCall(
        call(QStringLiteral("Notify"), {QStringLiteral("Orzola"), uint(0), desktopId, notification.Title, body, actions,
                                        hints, notification.ExpireTimeoutMs}));
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCInfo(lcToast) << "The notification was not shown:" << reply.errorName();
        co_return false;
    }
    // From here on end() compares ids and no longer queues, and a further NotifyAsync on this
    // object is refused.
    m_shownId = reply.arguments().constFirst().toUInt();
    co_return true;
}

QCoro::Task<ToastOutcome> ToastNotifier::ShowAsync(ToastNotification notification)
{
    // Read before the move below empties the notification.
    const int expireTimeoutMs = notification.ExpireTimeoutMs;
    QCoro::Task<bool> notified = NotifyAsync(std::move(notification));
    const bool shown = co_await notified;
    if (!shown)
        co_return ToastOutcome::NotShown;

    // The wait must be set up before the replay, because end() may emit Ended at once. With id 7
    // and early entries (5, Dismissed), (7, Activated), (7, Dismissed), the first is skipped as
    // foreign, the second ends the wait and the third is ignored.
    QCoro::Task<ToastOutcome> ended = qCoro(this, &ToastNotifier::Ended);
    for (const auto &[earlyId, outcome] : std::as_const(m_early))
        end(earlyId, outcome);
    m_early.clear();
    // Servers may keep a notification for less than asked, or forever; the wait ends anyway.
    if (!m_ended && expireTimeoutMs > 0)
        m_expiry.start(expireTimeoutMs);
    co_return co_await ended;
}

void ToastNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey == defaultAction)
        end(id, ToastOutcome::Activated);
}

// Reasons other than 1 all count as Dismissed. A close that follows an activation changes nothing,
// since end() has already settled the outcome.
void ToastNotifier::onNotificationClosed(uint id, uint reason)
{
    // Reason 1 is the server's own expiry.
    end(id, reason == 1 ? ToastOutcome::Expired : ToastOutcome::Dismissed);
}

void ToastNotifier::end(uint id, ToastOutcome outcome)
{
    if (!m_shownId) {
        m_early.append({id, outcome});
        return;
    }
    if (id != *m_shownId || m_ended)
        return;
    m_ended = true;
    m_expiry.stop();
    Q_EMIT Ended(outcome);
}

} // namespace Orzola::Platform
