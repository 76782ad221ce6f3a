#include "Services/HomeFeed/HomeFeedClient.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/Server/HttpClientBuilder.h"

#include <exception>

namespace Orzola {

QCoro::Task<QList<Recipe>> HomeFeedClient::GetRecipesAsync(std::shared_ptr<IAuthenticationService> authenticationService,
                                                           std::shared_ptr<IPlatformService> platformService, QUrl url)
{
    QCoro::Task<std::optional<User>> currentUser = authenticationService->GetCurrentUserAsync();
    const std::optional<User> user = co_await currentUser;
    HttpClient client = HttpClientBuilder(std::move(platformService)).WithAuthenticationHeaders(user).Build();
    QString answer;
    try {
        QCoro::Task<QString> reply = client.GetStringAsync(url);
        answer = co_await reply;
    } catch (const std::exception &) {
        throw ServerException(ServerException::RetrieveMessage, std::current_exception());
    }
    co_return HomeFeedJsonParser::ParseHomeFeed(answer);
}

} // namespace Orzola
