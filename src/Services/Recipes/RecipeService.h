#pragma once

#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Platform/IPlatformService.h"
#include "Services/Recipes/IRecipeService.h"

#include <memory>

namespace Orzola {

/// Fetches recipes by identifier for the recipe screen, and on suspension writes the last one
/// opened in detail to "rr.zof" and registers the reminder task to run once, 23 hours later.
class RecipeService : public IRecipeService
{
public:
    RecipeService(std::shared_ptr<IAuthenticationService> authenticationService,
                  std::shared_ptr<IPlatformService> platformService);

    /// Without a user throws `OrzolaException`; an identifier that is empty or holds "/", "?",
    /// "#" or ".." is refused (see PathSegment::Encode); both before any request. A failed
    /// request or an unreadable answer throws `ServerException`.
    QCoro::Task<std::optional<Recipe>> GetById(QString recipeId) override;
    void SaveLastRecipeViewedInDetail(const Recipe &recipe) override;
    /// Does nothing before a recipe was opened or where background access is denied; a failure
    /// on the way is logged and ends it, keeping what was done.
    QCoro::Task<> Suspend() override;

    /// The recipe as the service has it for this user (its Zof state and collections included),
    /// without a user check; failures as GetById's.
    static QCoro::Task<std::optional<Recipe>> ReadAsync(std::shared_ptr<IPlatformService> platformService, User user,
                                                        QString recipeId);

    static inline const QString NotLoggedInMessage = QStringLiteral("Cannot get zoffs without being logged in!");

private:
    QCoro::Task<> RemindOfLastViewedRecipe();

    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IPlatformService> _platformService;
    std::optional<Recipe> _lastViewedRecipe;
};

} // namespace Orzola
