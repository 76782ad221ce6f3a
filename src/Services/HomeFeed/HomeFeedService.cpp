/*
 * Builds the address of one feed page, has HomeFeedClient fetch and parse it, then adjusts the
 * received list. The picture setting acts twice, once as a request parameter and once on the
 * answer.
 */
#include "Services/HomeFeed/HomeFeedService.h"

#include "Services/HomeFeed/HomeFeedClient.h"
#include "Services/HomeFeed/HomeFeedUriBuilder.h"
#include "Settings/AppSettings.h"

namespace Orzola {

HomeFeedService::HomeFeedService(std::shared_ptr<IAuthenticationService> authenticationService,
                                 std::shared_ptr<IPlatformService> platformService)
    : _authenticationService(std::move(authenticationService))
    , _platformService(std::move(platformService))
{
}

QStringList HomeFeedService::ExcludedSources()
{
    return AppSettings::ExcludedRecipeSources();
}

QCoro::Task<QList<Recipe>> HomeFeedService::GetHomeFeedAsync(int start, int limit, int imageSize)
{
    const QUrl url =
        HomeFeedUriBuilder().WithStart(start).WithLimit(limit).WithExcludedSources(ExcludedSources()).Build();
    QCoro::Task<QList<Recipe>> read = HomeFeedClient::GetRecipesAsync(_authenticationService, _platformService, url);
    QList<Recipe> recipes = co_await read;
    // A page can therefore hold fewer recipes than limit: of 10 received, 2 of them without an
    // image address, 8 remain.
    if (AppSettings::RecipesWithImages())
        recipes.removeIf([](const Recipe &recipe) { return recipe.ImagePath.isEmpty(); });
    for (Recipe &recipe : recipes)
        recipe.ImageSize = imageSize;
    co_return recipes;
}

} // namespace Orzola
