/*
 * Asks HomeFeedClient for the glance feed and picks the first recipe with a picture from the
 * answer. The wanted image size is only stamped on the result, after the request is done.
 */
#include "Services/HomeFeed/GlanceService.h"

#include "Services/HomeFeed/GlanceUriBuilder.h"
#include "Services/HomeFeed/HomeFeedClient.h"

#include <algorithm>

namespace Orzola {

GlanceService::GlanceService(std::shared_ptr<IAuthenticationService> authenticationService,
                             std::shared_ptr<IPlatformService> platformService)
    : _authenticationService(std::move(authenticationService))
    , _platformService(std::move(platformService))
{
}

QCoro::Task<std::optional<Recipe>> GlanceService::GetRecipeAsync(int imageSize)
{
    QCoro::Task<QList<Recipe>> read =
        HomeFeedClient::GetRecipesAsync(_authenticationService, _platformService, GlanceUriBuilder().Build());
    const QList<Recipe> recipes = co_await read;
    // The tile needs a picture whatever the setting says.
    const auto withImage =
        std::find_if(recipes.begin(), recipes.end(), [](const Recipe &recipe) { return !recipe.ImagePath.isEmpty(); });
    // An empty feed ends here too, as find_if then returns end(), which must not be dereferenced
    // below.
    if (withImage == recipes.end())
        co_return std::nullopt;
    // The list is const, so the size is set on a copy.
    Recipe recipe = *withImage;
    recipe.ImageSize = imageSize;
    co_return recipe;
}

} // namespace Orzola
