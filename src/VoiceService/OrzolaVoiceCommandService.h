#pragma once

#include "Platform/ApplicationLauncher.h"
#include "Platform/IBackgroundTask.h"
#include "Platform/ResourceLoader.h"
#include "Platform/VoiceCommandServiceConnection.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace Orzola::VoiceService {

/// The background service the voice commands are routed to: it answers every command by
/// launching the application, saying so.
class OrzolaVoiceCommandService : public QObject, public Platform::IBackgroundTask
{
    Q_OBJECT

public:
    /// launch starts the application; by default this executable.
    explicit OrzolaVoiceCommandService(
        Platform::ApplicationLauncher::Launch launch = Platform::ApplicationLauncher::LaunchExecutable,
        QDBusConnection bus = QDBusConnection::sessionBus());

    /// Ends when the command is complete or the task is cancelled.
    QCoro::Task<> Run(Platform::BackgroundTaskInstance &taskInstance) override;

Q_SIGNALS:
    void DeferralCompleted();

private:
    QCoro::Task<> LaunchAppInForeground();
    void OnTaskCanceled();
    void OnVoiceCommandCompleted();
    void completeDeferral();

    Platform::ApplicationLauncher::Launch m_launch;
    QDBusConnection m_bus;
    std::unique_ptr<Platform::VoiceCommandServiceConnection> voiceServiceConnection;
    bool serviceDeferral = false;
    Platform::ResourceLoader cortanaResourceMap;
};

} // namespace Orzola::VoiceService
