/*
 * Ties each entry point to a factory that makes a new task object per call. RegisterAll has to run
 * before TaskRegistry::Run, which otherwise finds no factory and returns 2.
 */
#include "BackgroundTasks/TaskFactories.h"

#include "BackgroundTasks/RecipeReminderTask.h"
#include "BackgroundTasks/TileUpdateTask.h"
#include "Platform/TaskRegistry.h"
#include "Settings/Constants.h"
#include "VoiceService/OrzolaVoiceCommandService.h"

namespace Orzola::BackgroundTasks {

void TaskFactories::RegisterAll()
{
    TaskRegistry::Register(Constants::TILE_TASK_ENTRY_POINT, [] { return std::make_unique<TileUpdateTask>(); });
    TaskRegistry::Register(Constants::RECIPE_REMINDER_TASK_ENTRY_POINT,
                           [] { return std::make_unique<RecipeReminderTask>(); });
    TaskRegistry::Register(Constants::VOICE_SERVICE_ENTRY_POINT,
                           [] { return std::make_unique<VoiceService::OrzolaVoiceCommandService>(); });
}

} // namespace Orzola::BackgroundTasks
