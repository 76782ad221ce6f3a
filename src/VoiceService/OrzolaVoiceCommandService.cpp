/*
 * Answers one voice command by asking for the application to be launched, and keeps the background
 * task running until that is finished or cancelled. Run opens the connection, waits for the
 * command and starts the launch; completion and cancellation both end in completeDeferral, whose
 * signal lets Run return. The serviceDeferral flag is true while the task is still open.
 */
#include "VoiceService/OrzolaVoiceCommandService.h"

#include "Mvvm/Execute.h"
#include "Settings/Constants.h"
#include "VoiceService/VoiceServiceLogging.h"

#include <QCoroSignal>

#include <exception>
#include <tuple>

namespace Orzola::VoiceService {

OrzolaVoiceCommandService::OrzolaVoiceCommandService(Platform::ApplicationLauncher::Launch launch, QDBusConnection bus)
    : m_launch(std::move(launch))
    , m_bus(std::move(bus))
{
}

QCoro::Task<> OrzolaVoiceCommandService::Run(Platform::BackgroundTaskInstance &taskInstance)
{
    serviceDeferral = true;
    // The wait is set up before anything can end the deferral, since a signal sent earlier would
    // be missed and the last co_await would not return.
    QCoro::Task<std::tuple<>> completed = qCoro(this, &OrzolaVoiceCommandService::DeferralCompleted);
    connect(&taskInstance, &Platform::BackgroundTaskInstance::Canceled, this,
            &OrzolaVoiceCommandService::OnTaskCanceled);
    // A cancellation from before the connection sends no further signal, so it is asked for once.
    if (taskInstance.IsCanceled())
        OnTaskCanceled();

    const std::optional<Platform::AppServiceTriggerDetails> &triggerDetails = taskInstance.TriggerDetails();
    if (serviceDeferral && triggerDetails && triggerDetails->Name == Constants::VOICE_SERVICE_NAME) {
        try {
            voiceServiceConnection =
                Platform::VoiceCommandServiceConnection::FromAppServiceTriggerDetails(*triggerDetails, m_launch, m_bus);
            // Connected before the command is requested, so that an early completion is not
            // missed.
            connect(voiceServiceConnection.get(), &Platform::VoiceCommandServiceConnection::VoiceCommandCompleted, this,
                    &OrzolaVoiceCommandService::OnVoiceCommandCompleted);
            QCoro::Task<QString> command = voiceServiceConnection->GetVoiceCommandAsync();
            co_await command;
            // Cancelled while the command was on its way: nobody is there to answer.
            if (serviceDeferral)
                Mvvm::Execute::FireAndForgetReportOnly(LaunchAppInForeground());
        } catch (const std::exception &e) {
            // A failure here does not end the task; Run still waits below for completion or
            // cancellation.
            qCInfo(lcVoiceService) << "The voice command is not answered:" << e.what();
        }
    }
    // Another service name leaves the task to the host's cancellation.
    if (serviceDeferral)
        co_await completed;
}

// Needs voiceServiceConnection to be set, so Run starts it only after the command has arrived. Run
// does not await it, and learns of the end through DeferralCompleted.
QCoro::Task<> OrzolaVoiceCommandService::LaunchAppInForeground()
{
    Platform::VoiceCommandUserMessage userMessage;
    userMessage.SpokenMessage = cortanaResourceMap.GetString(QStringLiteral("LaunchingOrzola"));
    Platform::VoiceCommandResponse response{userMessage, QString()};
    QCoro::Task<> launched = voiceServiceConnection->RequestAppLaunchAsync(response);
    co_await launched;
}

void OrzolaVoiceCommandService::OnTaskCanceled()
{
    completeDeferral();
}

void OrzolaVoiceCommandService::OnVoiceCommandCompleted()
{
    completeDeferral();
}

void OrzolaVoiceCommandService::completeDeferral()
{
    // Completion and cancellation can both arrive; only the first one signals.
    if (!serviceDeferral)
        return;
    // Cleared before the signal, so that code resumed by it already sees the task as ended.
    serviceDeferral = false;
    Q_EMIT DeferralCompleted();
}

} // namespace Orzola::VoiceService
