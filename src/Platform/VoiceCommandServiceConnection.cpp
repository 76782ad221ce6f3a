/*
 * Answers a voice command inside a background service: the command name comes from the trigger
 * details the object was built with, and the answer is a notification followed by an application
 * launch. Both coroutines use members after they may have suspended, so the connection has to
 * outlive them.
 */
#include "Platform/VoiceCommandServiceConnection.h"

#include "Platform/ToastNotifier.h"

#include <QCoroTimer>
#include <QTimer>

namespace Orzola::Platform {

VoiceCommandServiceConnection::VoiceCommandServiceConnection(AppServiceTriggerDetails triggerDetails,
                                                             ApplicationLauncher::Launch launch, QDBusConnection bus)
    : m_triggerDetails(std::move(triggerDetails))
    , m_launch(std::move(launch))
    , m_bus(std::move(bus))
{
}

std::unique_ptr<VoiceCommandServiceConnection>
VoiceCommandServiceConnection::FromAppServiceTriggerDetails(const AppServiceTriggerDetails &triggerDetails,
                                                            ApplicationLauncher::Launch launch, QDBusConnection bus)
{
    return std::unique_ptr<VoiceCommandServiceConnection>(
        new VoiceCommandServiceConnection(triggerDetails, std::move(launch), std::move(bus)));
}

QCoro::Task<QString> VoiceCommandServiceConnection::GetVoiceCommandAsync()
{
    // The command came with the process; it is handed over from the event loop, as a
    // connection would deliver it, so that a cancellation before then is seen.
    QTimer arrival;
    // With a zero interval the timer fires on the next pass of the event loop, so the coroutine
    // suspends once even though the name is already known.
    arrival.setSingleShot(true);
    arrival.start(0);
    co_await arrival;
    co_return m_triggerDetails.CommandName;
}

QCoro::Task<> VoiceCommandServiceConnection::RequestAppLaunchAsync(VoiceCommandResponse response)
{
    // The notifier stays in scope until the await has ended. Without spoken text, or with
    // notifications disabled, the launch follows directly.
    if (!response.Message.SpokenMessage.isEmpty()) {
        ToastNotifier notifier(m_bus);
        ToastNotification spoken{QStringLiteral("Orzola"), response.Message.SpokenMessage, std::nullopt, -1};
        if (notifier.IsEnabled()) {
            QCoro::Task<bool> notified = notifier.NotifyAsync(std::move(spoken));
            co_await notified;
        }
    }
    // An empty argument gives an empty list, not a list holding one empty string.
    const QStringList arguments =
        response.AppLaunchArgument.isEmpty() ? QStringList() : QStringList{response.AppLaunchArgument};
    m_launch(arguments);
    Q_EMIT VoiceCommandCompleted();
}

} // namespace Orzola::Platform
