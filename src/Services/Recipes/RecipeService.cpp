/*
 * Fetches a single recipe from the service and leaves the last viewed one for a background
 * reminder. GetById finds the user and passes it to the static ReadAsync, which builds the
 * address, sends the request and parses the answer. Apart from that, SaveLastRecipeViewedInDetail
 * keeps a copy in memory, and Suspend later turns this copy into a file and a task registration.
 * Nothing is written or registered unless a recipe was saved before Suspend runs.
 */
#include "Services/Recipes/RecipeService.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Platform/BackgroundTasks.h"
#include "Platform/LocalFiles.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Server/PathSegment.h"
#include "Services/Server/ServiceRequest.h"
#include "Services/Server/UriEncoding.h"
#include "Services/ServicesLogging.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Orzola {

namespace {

// Every status other than these two counts as a refusal, so a value added to the enumeration later
// is refused until it is listed here.
bool IsGranted(Platform::BackgroundAccessStatus status)
{
    return status == Platform::BackgroundAccessStatus::AllowedWithAlwaysOnRealTimeConnectivity ||
           status == Platform::BackgroundAccessStatus::AllowedMayUseActiveRealTimeConnectivity;
}

// Replaces the whole file at once, so neither a shorter text nor an interrupted write leaves
// a mix of two recipes for the reminder task.
void WriteReminderFile(const QByteArray &text)
{
    // The false result becomes an exception so that RemindOfLastViewedRecipe stops here and
    // registers no task for a file that was not written. Suspend catches and logs it.
    if (!Platform::LocalFiles::WriteAtomically(Platform::LocalFiles::PathOf(Constants::RECIPE_REMINDER_FILE_NAME),
                                               text))
        throw StorageException(QStringLiteral("The reminder file cannot be written."));
}

} // namespace

RecipeService::RecipeService(std::shared_ptr<IAuthenticationService> authenticationService,
                             std::shared_ptr<IPlatformService> platformService)
    : _authenticationService(std::move(authenticationService))
    , _platformService(std::move(platformService))
{
}

QCoro::Task<std::optional<Recipe>> RecipeService::GetById(QString recipeId)
{
    QCoro::Task<std::optional<User>> currentUser = _authenticationService->GetCurrentUserAsync();
    const std::optional<User> user = co_await currentUser;
    if (!user)
        throw OrzolaException(NotLoggedInMessage);
    QCoro::Task<std::optional<Recipe>> read = ReadAsync(_platformService, *user, recipeId);
    co_return co_await read;
}

// The parameters are taken by value because the coroutine is suspended while the request runs: its
// frame then owns the user, the identifier and a share of the platform service, whatever the
// caller does meanwhile.
QCoro::Task<std::optional<Recipe>> RecipeService::ReadAsync(std::shared_ptr<IPlatformService> platformService,
                                                            User user, QString recipeId)
{
    // The identifier may come from a link or a file: as one checked segment it cannot send the
    // user's token to another path.
    const QUrl url = UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) + "recipe/" +
                                              PathSegment::Encode(recipeId, QStringLiteral("recipeId")));
    ServiceRequest request(platformService, user);
    QCoro::Task<std::optional<Recipe>> reply =
        request.GetAsync(url, ServerException::RetrieveMessage, [](const HttpResponse &response) {
            // Stays without a value when the body is empty, which keeps an empty answer from
            // reaching the JSON parser as malformed text.
            std::optional<Recipe> recipe;
            const QString answer = response.Text();
            if (!answer.isEmpty())
                recipe = RecipeJsonParser::LoadRecipeFromJToken(RecipeJsonParser::LoadJsonFromString(answer));
            return recipe;
        });
    const std::optional<Recipe> recipe = co_await reply;
    co_return recipe;
}

void RecipeService::SaveLastRecipeViewedInDetail(const Recipe &recipe)
{
    _lastViewedRecipe = recipe;
}

QCoro::Task<> RecipeService::Suspend()
{
    // An exception from the inner coroutine comes out at its co_await, so the wait has to stand
    // inside the try block as well as the call.
    try {
        QCoro::Task<> reminded = RemindOfLastViewedRecipe();
        co_await reminded;
    } catch (const std::exception &e) {
        qCWarning(lcRecipes).noquote() << "The recipe reminder is not set up:" << e.what();
    }
}

// The order matters: access is asked for first, so a refusal leaves the file and the tasks
// untouched, and the file is written before the registration, so the task cannot run without its
// recipe.
QCoro::Task<> RecipeService::RemindOfLastViewedRecipe()
{
    if (!_lastViewedRecipe)
        co_return;
    const Platform::BackgroundTasks tasks;
    QCoro::Task<Platform::BackgroundAccessStatus> access = tasks.RequestAccessAsync();
    if (!IsGranted(co_await access))
        co_return;

    // Converted only after the access request was answered, so a recipe saved during that wait is
    // the one written. The member is never emptied again, so the check at the top still holds.
    const nlohmann::ordered_json json = *_lastViewedRecipe;
    // Compact text on one line with non-ASCII characters kept. The replace handler puts a
    // substitute character in place of invalid UTF-8, where the default handler would throw and
    // cost the user the reminder.
    const std::string text = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    WriteReminderFile(QByteArray::fromStdString(text));

    const QString name = Constants::RECIPE_REMINDER_TASK_NAME;
    QCoro::Task<QStringList> registered = tasks.AllTasksAsync();
    // An earlier registration under the same name is removed first, so that a new suspension
    // starts the interval afresh. The loop has no early exit and goes through the complete list.
    for (const QString &task : co_await registered) {
        if (task != name)
            continue;
        QCoro::Task<bool> unregistered = tasks.UnregisterAsync(task);
        co_await unregistered;
    }
    QCoro::Task<bool> registration = tasks.RegisterAsync(name, Constants::RECIPE_REMINDER_TASK_ENTRY_POINT,
                                                         {Constants::RECIPE_REMINDER_TASK_INTERVAL, true});
    co_await registration;
}

} // namespace Orzola
