#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>

namespace Orzola::Platform {

/// One notification: its two lines, the argument its default action opens (none: no action)
/// and how long the server is asked to keep it.
struct ToastNotification
{
    QString Title;
    QString Body;
    std::optional<QString> LaunchArgument;
    int ExpireTimeoutMs = -1;
};

/// How a notification ended.
enum class ToastOutcome { NotShown, Activated, Dismissed, Expired };

/// The desktop's notifications (org.freedesktop.Notifications on the session bus). The server
/// tells only the connection that made a notification about its action, so the caller stays
/// until the notification has ended.
class ToastNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ToastNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    /// Whether a notification server runs on the bus.
    bool IsEnabled() const;

    /// Hands the notification to the server (once per notifier) without waiting for the user;
    /// false when the server refused it. Never throws.
    QCoro::Task<bool> NotifyAsync(ToastNotification notification);

    /// Shows the notification (once per notifier) and completes when the user activated or closed it, or when its
    /// time is up; NotShown when the server refused it. Never throws.
    QCoro::Task<ToastOutcome> ShowAsync(ToastNotification notification);

Q_SIGNALS:
    void Ended(Orzola::Platform::ToastOutcome outcome);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QCoro::Task<QStringList> capabilities();
    void end(uint id, ToastOutcome outcome);

    QDBusConnection m_bus;
    std::optional<uint> m_shownId;
    /// What arrived before the server told which notification is ours.
    QList<std::pair<uint, ToastOutcome>> m_early;
    QTimer m_expiry;
    bool m_ended = false;
};

} // namespace Orzola::Platform
