#pragma once

#include "Services/Authentication/IAuthenticationService.h"
#include "Services/HomeFeed/IHomeFeedService.h"
#include "Services/Platform/IPlatformService.h"

#include <QStringList>

#include <memory>

namespace Orzola {

/// Reads the home feed page by page; keeps nothing between calls.
class HomeFeedService : public IHomeFeedService
{
public:
    HomeFeedService(std::shared_ptr<IAuthenticationService> authenticationService,
                    std::shared_ptr<IPlatformService> platformService);

    /// Titles of recipe sources the feed leaves out: the one of the deployment setting
    /// EXCLUDED_RECIPE_SOURCE, none where it is empty.
    static QStringList ExcludedSources();

    QCoro::Task<QList<Recipe>> GetHomeFeedAsync(int start, int limit, int imageSize) override;

private:
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IPlatformService> _platformService;
};

} // namespace Orzola
