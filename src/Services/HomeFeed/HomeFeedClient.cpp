#include "Services/HomeFeed/HomeFeedClient.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/Server/ServiceRequest.h"

namespace Orzola {

QCoro::Task<QList<Recipe>>
HomeFeedClient::GetRecipesAsync(std::shared_ptr<IAuthenticationService> authenticationService,
                                std::shared_ptr<IPlatformService> platformService, QUrl url)
{
    QCoro::Task<std::optional<User>> currentUser = authenticationService->GetCurrentUserAsync();
    const std::optional<User> user = co_await currentUser;
    ServiceRequest request(std::move(platformService), user);
    QCoro::Task<HttpResponse> reply = request.GetAsync(url, ServerException::RetrieveMessage);
    const HttpResponse response = co_await reply;
    co_return HomeFeedJsonParser::ParseHomeFeed(response.Text());
}

} // namespace Orzola
