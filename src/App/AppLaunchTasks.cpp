/*
 * Installs the voice-command definitions first and then sets the registration of the tile task
 * going without awaiting it here. A failure that the installer reports, or that the scheduling
 * throws as a std::exception, ends as a warning in the activation category, so neither stops the
 * launch.
 */
#include "App/App.h"

#include "App/AppLogging.h"

#include "Mvvm/Execute.h"
#include "Platform/BackgroundTasks.h"
#include "Platform/VoiceCommandDefinitionManager.h"
#include "Services/Activation/ActivationArguments.h"
#include "Settings/Constants.h"

#include <exception>

// The tasks every launch runs once the first screen is drawn: the voice-command definitions
// and the tile task's timer.
namespace Orzola {

namespace {

const QString voiceCommandsFile = QStringLiteral(":/VoiceCommands.xml");

} // namespace

QCoro::Task<> App::installLaunchTasksAsync()
{
    // On every launch: the definitions or the tile task may have gone since the last one.
    QCoro::Task<> voiceCommands = tryRegisterVoiceCommands();
    co_await voiceCommands;
    // The lambda is called at once and its task handed over, so this coroutine does not await the
    // outcome. It captures nothing on purpose: the lambda object is gone after this statement, and
    // a capture used after the first suspension would dangle.
    Mvvm::Execute::FireAndForget([]() -> QCoro::Task<> {
        QCoro::Task<bool> scheduled = tryScheduleBgdTasks();
        co_await scheduled;
    }());
}

QCoro::Task<> App::tryRegisterVoiceCommands()
{
    // The installer reports failure as text, and an empty string means success.
    const QString failure = Platform::VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(
        voiceCommandsFile, {{ActivationArguments::SearchCommand, {ActivationArguments::IngredientProperty}}});
    if (!failure.isEmpty()) {
        qCWarning(lcActivation).noquote() << "The voice commands are not installed:" << failure;
    }
    co_return;
}

QCoro::Task<bool> App::tryScheduleBgdTasks()
{
    // Stays false on each path that does not confirm the task, including an exception thrown
    // halfway.
    bool inPlace = false;
    try {
        const Platform::BackgroundTasks tasks;
        QCoro::Task<Platform::BackgroundAccessStatus> requested = tasks.RequestAccessAsync();
        const Platform::BackgroundAccessStatus access = co_await requested;
        if (access != Platform::BackgroundAccessStatus::AllowedWithAlwaysOnRealTimeConnectivity &&
            access != Platform::BackgroundAccessStatus::AllowedMayUseActiveRealTimeConnectivity) {
            co_return false;
        }
        QCoro::Task<QStringList> registered = tasks.AllTasksAsync();
        const QStringList names = co_await registered;
        // Registered only when the name is absent, so repeated launches do not register it again.
        inPlace = names.contains(QString(Constants::TILE_TASK_NAME));
        if (!inPlace) {
            QCoro::Task<bool> registration = tasks.RegisterAsync(
                Constants::TILE_TASK_NAME, Constants::TILE_TASK_ENTRY_POINT, {Constants::TILE_TASK_INTERVAL, false});
            inPlace = co_await registration;
        }
    } catch (const std::exception &e) {
        qCWarning(lcActivation).noquote() << "The tile task is not registered:" << e.what();
    }
    co_return inPlace;
}

} // namespace Orzola
