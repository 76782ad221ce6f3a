/*
 * Chains three awaited steps: the current user is looked up, the feed is requested on that user's
 * behalf, and the body is parsed. Nothing is caught here, so an exception from one step skips the
 * rest and reaches the awaiting caller.
 */
#include "Services/HomeFeed/HomeFeedClient.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/Json/AnswerReading.h"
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
    // The lambda holds its own copy of the response, because a body of 131072 bytes or more is
    // parsed on a worker thread.
    QCoro::Task<QList<Recipe>> read = AnswerReading::ReadAsync(
        response.Body.size(), [response] { return HomeFeedJsonParser::ParseHomeFeed(response.Text()); });
    const QList<Recipe> recipes = co_await read;
    co_return recipes;
}

} // namespace Orzola
