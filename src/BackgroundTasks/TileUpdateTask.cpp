/*
 * Fetches a recipe for the tile and shows its name and picture, using services built afresh for
 * each run. No recipe clears the tile, whereas being offline or failing leaves it alone.
 */
#include "BackgroundTasks/TileUpdateTask.h"

#include "BackgroundTasks/AgentsLogging.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/HomeFeed/GlanceService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Platform/PlatformService.h"

#include <exception>

namespace Orzola::BackgroundTasks {

// An empty factory selects the real platform service, so Run can call the member without checking
// it.
TileUpdateTask::TileUpdateTask(PlatformServiceFactory makePlatformService)
    : m_makePlatformService(makePlatformService ? std::move(makePlatformService)
                                                : [] { return std::make_shared<PlatformService>(); })
{
}

QCoro::Task<> TileUpdateTask::Run(Platform::BackgroundTaskInstance &)
{
    try {
        const std::shared_ptr<PlatformService> platformService = m_makePlatformService();
        // Offline the tile keeps what it shows.
        if (!platformService->IsInternetAvailable())
            co_return;
        platformService->PrepareAppStart();
        auto repository = std::make_shared<Repository>();
        auto authenticationService = std::make_shared<AuthenticationService>(nullptr, repository, platformService);
        GlanceService glanceService(authenticationService, platformService);
        QCoro::Task<std::optional<Recipe>> fetched = glanceService.GetRecipeAsync(TileImageSize);
        // If the fetch throws, control skips both branches below. Only a fetch that completes
        // without a recipe clears the tile, so a passing error does not wipe it.
        const std::optional<Recipe> recipe = co_await fetched;
        if (recipe)
            platformService->UpdateAppTile(recipe->Name, recipe->ImagePath);
        else
            platformService->ClearAppTile();
    } catch (const std::exception &e) {
        qCInfo(lcTileTask) << "The tile is left as it is:" << e.what();
    } catch (...) {
        qCInfo(lcTileTask) << "The tile is left as it is";
    }
}

} // namespace Orzola::BackgroundTasks
