#pragma once

#include "Models/Entities/Recipe.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <memory>

namespace Orzola {

class IAuthenticationService;
class IPlatformService;

/// The one request both feed services make: the feed at an address, with the signed-in user's
/// authentication headers when there is one, read by HomeFeedJsonParser.
class HomeFeedClient
{
public:
    HomeFeedClient() = delete;

    /// A failed request or a status that is not a success throws `ServerException`; an answer
    /// that is not a feed throws `JsonException`.
    static QCoro::Task<QList<Recipe>> GetRecipesAsync(std::shared_ptr<IAuthenticationService> authenticationService,
                                                      std::shared_ptr<IPlatformService> platformService, QUrl url);
};

} // namespace Orzola
