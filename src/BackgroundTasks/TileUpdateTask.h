#pragma once

#include "Platform/IBackgroundTask.h"

#include <functional>
#include <memory>

namespace Orzola {
class PlatformService;
}

namespace Orzola::BackgroundTasks {

/// Keeps the application's tile on the home feed's glance recipe; run every 15 minutes.
class TileUpdateTask : public Platform::IBackgroundTask
{
public:
    using PlatformServiceFactory = std::function<std::shared_ptr<PlatformService>()>;

    /// The platform service of each run comes from makePlatformService; by default a new one.
    explicit TileUpdateTask(PlatformServiceFactory makePlatformService = {});

    /// Never fails: the tile keeps what it shows when anything goes wrong.
    QCoro::Task<> Run(Platform::BackgroundTaskInstance &taskInstance) override;

    /// The large square tile's image size.
    static constexpr int TileImageSize = 310;

private:
    PlatformServiceFactory m_makePlatformService;
};

} // namespace Orzola::BackgroundTasks
