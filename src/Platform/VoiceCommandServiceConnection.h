#pragma once

#include "Platform/ApplicationLauncher.h"
#include "Platform/BackgroundTaskInstance.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace Orzola::Platform {

/// What a voice-command service says while it answers; the display text may stay empty.
struct VoiceCommandUserMessage
{
    QString DisplayMessage;
    QString SpokenMessage;
};

struct VoiceCommandResponse
{
    VoiceCommandUserMessage Message;
    /// The argument the application is launched with; empty for an ordinary launch.
    QString AppLaunchArgument;
};

/// A voice command routed to a background service, and the service's answer. There is no
/// speech: the spoken message is shown as a notification.
class VoiceCommandServiceConnection : public QObject
{
    Q_OBJECT

public:
    static std::unique_ptr<VoiceCommandServiceConnection>
    FromAppServiceTriggerDetails(const AppServiceTriggerDetails &triggerDetails, ApplicationLauncher::Launch launch,
                                 QDBusConnection bus = QDBusConnection::sessionBus());

    /// The command's name; it arrives once the event loop runs.
    QCoro::Task<QString> GetVoiceCommandAsync();

    /// Shows the spoken message and launches the application with the response's argument;
    /// the command is complete then.
    QCoro::Task<> RequestAppLaunchAsync(VoiceCommandResponse response);

Q_SIGNALS:
    void VoiceCommandCompleted();

private:
    VoiceCommandServiceConnection(AppServiceTriggerDetails triggerDetails, ApplicationLauncher::Launch launch,
                                  QDBusConnection bus);

    AppServiceTriggerDetails m_triggerDetails;
    ApplicationLauncher::Launch m_launch;
    QDBusConnection m_bus;
};

} // namespace Orzola::Platform
