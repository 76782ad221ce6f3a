#pragma once

#include "Services/Authentication/IAuthenticationService.h"
#include "Services/HomeFeed/IGlanceService.h"
#include "Services/Platform/IPlatformService.h"

#include <memory>

namespace Orzola {

/// Reads the glance recipe for the live tile; keeps nothing between calls.
class GlanceService : public IGlanceService
{
public:
    GlanceService(std::shared_ptr<IAuthenticationService> authenticationService,
                  std::shared_ptr<IPlatformService> platformService);

    QCoro::Task<std::optional<Recipe>> GetRecipeAsync(int imageSize) override;

private:
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IPlatformService> _platformService;
};

} // namespace Orzola
