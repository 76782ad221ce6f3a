/*
 * Reads and changes the signed-in user's saved recipes and collections at the service and caches
 * the list of collections with its counts. A write that fails without a clear outcome is followed
 * by reading the recipe back, to learn whether it took effect. Recipes whose outcome stays unknown
 * are remembered in _mayHaveLanded, so that a later "not done" is checked as well. Sign-out raises
 * _session; methods that touch this shared state note the number before their first wait and leave
 * the state alone once it has changed.
 */
#include "Services/Collections/CollectionsService.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/OrzolaException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Mvvm/EventAggregator.h"
#include "Services/Collections/CollectionsUriBuilder.h"
#include "Services/Collections/MyZofsJsonParser.h"
#include "Services/Collections/MyZofsUriBuilder.h"
#include "Services/Collections/YuckUriBuilder.h"
#include "Services/Collections/ZoffUriBuilder.h"
#include "Services/Json/AnswerReading.h"
#include "Services/Json/JsonTokens.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Recipes/RecipeService.h"
#include "Services/Server/ServiceFailure.h"
#include "Services/Server/ServiceRequest.h"
#include "Services/Server/UriEncoding.h"
#include "Services/ServicesLogging.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"

#include <exception>

namespace Orzola {

namespace {

const QString noUserForZofs = QStringLiteral("Cannot get zoffs without being logged in!");
const QString noUserForZoff = QStringLiteral("Cannot Zoff without being logged in!");
const QByteArray formContentType = QByteArrayLiteral("application/x-www-form-urlencoded");

QByteArray formBody(const QString &recipeId)
{
    return "recipe=" + UriEncoding::FormUrlEncode(recipeId);
}

// An empty reply is not given to the parser. It yields false and not an exception, so the callers
// go on to confirmNotDone and not to the handling of a failed request.
bool readSuccess(const QString &reply)
{
    if (reply.trimmed().isEmpty()) {
        qCWarning(lcCollections) << "The service answered a save or removal with nothing; taken as not done";
        return false;
    }
    return MyZofsJsonParser().ParseSuccess(reply);
}

// Whether the signed-in user has the recipe saved, as a read-back answer says it; none when it
// does not say (no "zofs" block, or one without "this-user"), which the recipe itself counts
// as not saved or as saved.
std::optional<bool> SaysZoffed(const Recipe &recipe)
{
    try {
        const JsonTokens::Json item = RecipeJsonParser::LoadJsonFromString(recipe.Json);
        const JsonTokens::Json *zofs = JsonTokens::Member(&item, "zofs");
        if (!zofs || !zofs->is_object())
            return std::nullopt;
        const JsonTokens::Json *thisUser = JsonTokens::Member(zofs, "this-user");
        if (!thisUser || !thisUser->is_string())
            return std::nullopt;
        // The text "none" means not saved; any other text means saved.
        return JsonTokens::Text(thisUser) != QLatin1StringView("none");
    } catch (const std::exception &) {
        // JSON that cannot be read counts as an answer that does not say, so the write's own
        // failure is what the caller gets to see.
        return std::nullopt;
    }
}

// Whether a read-back answer lists the recipe in that collection; none when it lists none.
std::optional<bool> SaysInCollection(const Recipe &recipe, const QString &collectionName)
{
    if (!recipe.Collections)
        return std::nullopt;
    // An empty list is a clear "no", unlike a missing one.
    return recipe.Collections->contains(collectionName);
}

} // namespace

CollectionsService::CollectionsService(std::shared_ptr<IAuthenticationService> authenticationService,
                                       Mvvm::EventAggregator *eventAggregator,
                                       std::shared_ptr<IPlatformService> platformService)
    : _authenticationService(std::move(authenticationService))
    , _platformService(std::move(platformService))
{
    // Needed for Handle to be called at sign-out. The aggregator is used here only and not kept,
    // and it must not be null.
    eventAggregator->Subscribe(this);
}

ServiceRequest CollectionsService::buildHttpClientWithHeaders(const User &user) const
{
    return ServiceRequest(_platformService, user);
}

// Returns the user as a copy, which stays usable through later waits even if a sign-out happens
// meanwhile. The caller chooses the text of the exception.
QCoro::Task<User> CollectionsService::requireCurrentUser(QString missingUserText)
{
    QCoro::Task<std::optional<User>> current = _authenticationService->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    if (!user)
        throw OrzolaException(missingUserText);
    co_return *user;
}

QCoro::Task<ICollectionsService::CollectionList> CollectionsService::GetMyZofCategoriesAsync()
{
    // The cache goes out as a copy (see "Coroutines" in CONTRIBUTING.md).
    if (_collections)
        co_return CollectionList(_collections);
    // Noted before the first wait; a sign-out during any of the waits below then shows as a
    // difference.
    const quint64 session = _session;
    QCoro::Task<User> required = requireCurrentUser(noUserForZofs);
    const User user = co_await required;
    const QUrl url = CollectionsUriBuilder().Categories(user.Username);
    ServiceRequest request = buildHttpClientWithHeaders(user);
    QCoro::Task<HttpResponse> replied = request.GetAsync(url, ServerException::RetrieveMessage);
    const HttpResponse response = co_await replied;
    const QString reply = response.Text();
    // An empty answer is not parsed. It gives what the cache holds by now, which another call may
    // have filled during the waits, or an empty CollectionList after a sign-out.
    if (reply.trimmed().isEmpty())
        co_return session == _session ? _collections : CollectionList();
    // The lambda owns a copy of the text, so the parsing does not depend on this coroutine's
    // locals.
    QCoro::Task<QList<Collection>> read =
        AnswerReading::ReadAsync(response.Body.size(), [reply] { return MyZofsJsonParser().ParseCollections(reply); });
    const QList<Collection> parsed = co_await read;
    auto collections = std::make_shared<QList<Collection>>(parsed);
    // After a sign-out the caller still gets the list it asked for, but the next user's cache is
    // not filled with it.
    if (session == _session)
        _collections = collections;
    else
        qCInfo(lcCollections) << "A list of collections arrived after a sign-out and is not kept";
    co_return collections;
}

QCoro::Task<QList<Recipe>> CollectionsService::getRecipes(User user, QUrl url, int imageSize)
{
    ServiceRequest request = buildHttpClientWithHeaders(user);
    QCoro::Task<HttpResponse> replied = request.GetAsync(url, ServerException::RetrieveMessage);
    const HttpResponse response = co_await replied;
    const QString reply = response.Text();
    QCoro::Task<QList<Recipe>> read =
        AnswerReading::ReadAsync(response.Body.size(), [reply] { return MyZofsJsonParser().ParseMyZofs(reply); });
    QList<Recipe> recipes = co_await read;
    // Filtering happens after the service has applied the limit: of 20 recipes, 3 without an image
    // leave 17. A short page therefore does not prove that the list has ended.
    if (AppSettings::RecipesWithImages())
        recipes.removeIf([](const Recipe &recipe) { return recipe.ImagePath.isEmpty(); });
    for (Recipe &recipe : recipes)
        recipe.ImageSize = imageSize;
    co_return recipes;
}

QCoro::Task<QList<Recipe>> CollectionsService::GetMyZofsAsync(QString collectionName, int start, int limit,
                                                              int imageSize)
{
    QCoro::Task<User> required = requireCurrentUser(noUserForZofs);
    const User user = co_await required;
    const QUrl url = MyZofsUriBuilder(user.Username, collectionName).WithStart(start).WithLimit(limit).Build();
    QCoro::Task<QList<Recipe>> recipes = getRecipes(user, url, imageSize);
    co_return co_await recipes;
}

// Sends neither start nor limit, unlike GetMyZofsAsync; the reading and the image filter are the
// same.
QCoro::Task<QList<Recipe>> CollectionsService::GetMyZofsAllByCategory(QString collectionName, int imageSize)
{
    QCoro::Task<User> required = requireCurrentUser(noUserForZofs);
    const User user = co_await required;
    const QUrl url = CollectionsUriBuilder().Collection(user.Username, collectionName);
    QCoro::Task<QList<Recipe>> recipes = getRecipes(user, url, imageSize);
    co_return co_await recipes;
}

// Reads the recipe again and lets says judge it. A failed read, an absent recipe and an answer
// that does not say all give none, so that a problem here does not replace the failure of the
// write itself.
QCoro::Task<std::optional<bool>> CollectionsService::readBack(User user, QString recipeId,
                                                              std::function<std::optional<bool>(const Recipe &)> says)
{
    std::optional<Recipe> recipe;
    try {
        QCoro::Task<std::optional<Recipe>> read = RecipeService::ReadAsync(_platformService, user, recipeId);
        recipe = co_await read;
    } catch (...) {
        qCInfo(lcCollections) << "The recipe could not be read back";
    }
    co_return recipe ? says(*recipe) : std::nullopt;
}

// Settles a write that threw. The says function tells whether the state the write wanted now
// holds: saved for a save, gone for a removal. The result is true when it does and false when it
// does not; if that cannot be learnt, the original failure is thrown again.
QCoro::Task<bool> CollectionsService::readBackOrRethrow(quint64 session, User user, QString recipeId,
                                                        std::exception_ptr failure,
                                                        std::function<std::optional<bool>(const Recipe &)> says)
{
    // A definite refusal changed nothing at the service.
    if (!ServiceFailure::IsOutcomeUnknown(failure))
        std::rethrow_exception(failure);
    // The counts the service now holds are unknown here, whatever the read-back says: the next
    // read of the list asks the service.
    if (session == _session)
        _collections.reset();
    qCInfo(lcCollections) << "A change of unknown outcome; the recipe is read back";
    QCoro::Task<std::optional<bool>> read = readBack(user, recipeId, std::move(says));
    const std::optional<bool> applied = co_await read;
    // An answer that does not say leaves the outcome unknown, also for the next write of it.
    if (!applied) {
        if (session == _session)
            _mayHaveLanded.insert(recipeId);
        std::rethrow_exception(failure);
    }
    // A clear answer either way settles the recipe, along with any earlier doubt about it.
    if (session == _session)
        _mayHaveLanded.remove(recipeId);
    co_return *applied;
}

// Example: a save times out and the read-back fails too, so the recipe is marked. The user saves
// again and the service answers "not done", because the first save had landed. The read-back now
// says saved, and the result is true.
QCoro::Task<bool> CollectionsService::confirmNotDone(quint64 session, User user, QString recipeId,
                                                     std::function<std::optional<bool>(const Recipe &)> says)
{
    // "Not done" may only say that an earlier write of that recipe, whose outcome nobody
    // learnt, did it already.
    if (session != _session || !_mayHaveLanded.contains(recipeId))
        co_return false;
    qCInfo(lcCollections) << "A change answered as not done after one of unknown outcome; the recipe is read back";
    QCoro::Task<std::optional<bool>> read = readBack(user, recipeId, std::move(says));
    const std::optional<bool> applied = co_await read;
    // The mark goes on any clear answer, yes or no. If the recipe still does not say, the mark
    // stays for the next attempt and the result is false.
    if (applied && session == _session)
        _mayHaveLanded.remove(recipeId);
    co_return applied.value_or(false);
}

QCoro::Task<bool> CollectionsService::ZoffRecipeAsync(QString recipeId)
{
    const quint64 session = _session;
    QCoro::Task<User> required = requireCurrentUser(noUserForZoff);
    const User user = co_await required;
    const QByteArray body = formBody(recipeId);
    ServiceRequest request = buildHttpClientWithHeaders(user);
    const QUrl url = ZoffUriBuilder(user.Username).Build();
    bool saved = false;
    // The exception is carried out of the handler because C++ forbids co_await inside a catch
    // block, and the read-back has to wait.
    std::exception_ptr failure;
    try {
        QCoro::Task<HttpResponse> replied = request.PostAsync(url, body, formContentType, ServerException::SendMessage);
        const HttpResponse response = co_await replied;
        saved = readSuccess(response.Text());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The count is not raised on this path: for an unknown outcome the cached list has been
        // dropped already, and a definite refusal throws.
        QCoro::Task<bool> readBack = readBackOrRethrow(session, user, recipeId, failure, SaysZoffed);
        co_return co_await readBack;
    }
    if (!saved) {
        QCoro::Task<bool> confirmed = confirmNotDone(session, user, recipeId, SaysZoffed);
        const bool done = co_await confirmed;
        if (done) {
            // The save that took effect was an earlier one, and the cached count may or may not
            // include it. The list is dropped and not counted up.
            if (session == _session)
                _collections.reset();
            co_return true;
        }
    } else if (session == _session) {
        // A plain success leaves no doubt about this recipe.
        _mayHaveLanded.remove(recipeId);
    }
    // A refused save leaves the count as the service has it.
    if (saved) {
        // Null when nothing is cached or the session has changed; there is then no count to
        // adjust. Otherwise a cached total of 12 becomes 13.
        if (Collection *allZofs = cachedCollection(Constants::ALL_ZOFS, session))
            ++allZofs->TotalCount;
    }
    co_return saved;
}

QCoro::Task<bool> CollectionsService::YuckRecipeAsync(QString recipeId)
{
    const quint64 session = _session;
    QCoro::Task<User> required = requireCurrentUser(noUserForZoff);
    const User user = co_await required;
    ServiceRequest request = buildHttpClientWithHeaders(user);
    const QUrl url = YuckUriBuilder(user.Username, recipeId).Build();
    bool removed = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<HttpResponse> replied = request.DeleteAsync(url, ServerException::SendMessage);
        const HttpResponse response = co_await replied;
        removed = readSuccess(response.Text());
    } catch (...) {
        failure = std::current_exception();
    }
    // Turns "saved" into "removed": a recipe that is not saved gives true. An answer that does not
    // say must stay none, as a plain negation would pass it off as a clear one.
    const auto saysRemoved = [](const Recipe &recipe) -> std::optional<bool> {
        const std::optional<bool> zoffed = SaysZoffed(recipe);
        if (!zoffed)
            return std::nullopt;
        return !*zoffed;
    };
    if (failure) {
        // A definite refusal changed nothing, so the cached list stays as the service has it.
        QCoro::Task<bool> readBack = readBackOrRethrow(session, user, recipeId, failure, saysRemoved);
        co_return co_await readBack;
    }
    // The whole list is dropped, even for "not done", since only the recipe's id is known here and
    // not which collections held it.
    if (session == _session)
        _collections.reset();
    if (!removed) {
        QCoro::Task<bool> confirmed = confirmNotDone(session, user, recipeId, saysRemoved);
        co_return co_await confirmed;
    }
    // The service confirmed the removal, so an earlier unknown outcome no longer matters.
    if (session == _session)
        _mayHaveLanded.remove(recipeId);
    co_return removed;
}

// Gives true or false for a recipe that states it, and none when the service has no such recipe. A
// failed read passes through to the caller, which readBack would swallow.
QCoro::Task<std::optional<bool>> CollectionsService::ReadZofStateAsync(QString recipeId)
{
    QCoro::Task<User> required = requireCurrentUser(noUserForZoff);
    const User user = co_await required;
    QCoro::Task<std::optional<Recipe>> read = RecipeService::ReadAsync(_platformService, user, recipeId);
    const std::optional<Recipe> recipe = co_await read;
    if (!recipe)
        co_return std::nullopt;
    const std::optional<bool> zoffed = SaysZoffed(*recipe);
    // Not "no such recipe": the state stays to be asked for again.
    if (!zoffed)
        throw JsonException(JsonException::ParseMessage);
    co_return *zoffed;
}

QCoro::Task<> CollectionsService::AddRecipeToCollection(QString collectionName, QString recipeId, QString imagePath)
{
    const quint64 session = _session;
    QCoro::Task<User> required = requireCurrentUser(noUserForZofs);
    const User user = co_await required;
    ServiceRequest request = buildHttpClientWithHeaders(user);
    const QUrl url = CollectionsUriBuilder().AddRecipe(collectionName);
    std::exception_ptr failure;
    try {
        QCoro::Task<HttpResponse> replied =
            request.PostAsync(url, formBody(recipeId), formContentType, ServerException::RetrieveMessage);
        // The answer's text is not examined; only an exception counts as a failure.
        co_await replied;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QCoro::Task<bool> readBack =
            readBackOrRethrow(session, user, recipeId, failure, [collectionName](const Recipe &recipe) {
                return SaysInCollection(recipe, collectionName);
            });
        const bool added = co_await readBack;
        // A clear "not listed" means the addition did not happen, and since this task has no
        // result to say so, the original failure is thrown.
        if (!added)
            std::rethrow_exception(failure);
        // The cached list was dropped during the read-back, so no count or image needs updating.
        co_return;
    }
    if (Collection *collection = cachedCollection(collectionName, session)) {
        if (!collection->RecipeImages.contains(imagePath)) {
            // Empty entries are free places, and a new image uses one up. Adding "b" to ["a", "",
            // ""] first gives ["a", ""] and then ["b", "a", ""], so the length stays 3. Without a
            // free place the list grows by one.
            const qsizetype firstNull = collection->RecipeImages.indexOf(QString());
            if (firstNull >= 0)
                collection->RecipeImages.removeAt(firstNull);
            collection->RecipeImages.prepend(imagePath);
        }
        // Counted even when the image was already listed, because the total counts recipes and not
        // images.
        ++collection->TotalCount;
    }
}

QCoro::Task<> CollectionsService::RemoveRecipeFromCollection(QString collectionName, QString recipeId,
                                                             QString imagePath)
{
    const quint64 session = _session;
    QCoro::Task<User> required = requireCurrentUser(noUserForZofs);
    const User user = co_await required;
    ServiceRequest request = buildHttpClientWithHeaders(user);
    const QUrl url = CollectionsUriBuilder().RemoveRecipe(user.Username, collectionName, recipeId);
    std::exception_ptr failure;
    try {
        QCoro::Task<HttpResponse> replied = request.DeleteAsync(url, ServerException::RetrieveMessage);
        co_await replied;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The answer is negated, as this write wants the recipe to be absent. An answer without a
        // list of collections stays none.
        QCoro::Task<bool> readBack = readBackOrRethrow(
            session, user, recipeId, failure, [collectionName](const Recipe &recipe) -> std::optional<bool> {
                const std::optional<bool> listed = SaysInCollection(recipe, collectionName);
                if (!listed)
                    return std::nullopt;
                return !*listed;
            });
        const bool removed = co_await readBack;
        // The recipe is still listed, so the removal failed and the caller gets the original
        // exception.
        if (!removed)
            std::rethrow_exception(failure);
        co_return;
    }
    if (Collection *collection = cachedCollection(collectionName, session)) {
        // Takes out one matching entry at most and puts no free place in its stead. An image that
        // is not listed changes nothing here, but the total still goes down.
        collection->RecipeImages.removeOne(imagePath);
        --collection->TotalCount;
    }
}

// The pointer leads into the cached list itself, so changes through it show in the cache. It must
// not be kept across a co_await, where a sign-out or another write may drop the list.
Collection *CollectionsService::cachedCollection(const QString &urlName, quint64 session)
{
    if (!_collections || session != _session)
        return nullptr;
    for (Collection &collection : *_collections) {
        if (collection.UrlName == urlName)
            return &collection;
    }
    return nullptr;
}

// Drops the list alone. The session number and the recipes of unknown outcome stay, so a load
// already under way may still fill the cache.
void CollectionsService::ClearMyZofCategories()
{
    _collections.reset();
}

void CollectionsService::Handle(const LogoutMessage &)
{
    _isNewUserForMyZofs = true;
    _isNewUserForRecipeDetail = true;
    // The next user must neither see nor post to the previous one's collections.
    _collections.reset();
    // The doubts concern the previous user's writes and would make the next user's "not done"
    // answers trigger needless reads.
    _mayHaveLanded.clear();
    // Calls still waiting hold the old number, say 3 against 4 now, and so leave the shared state
    // alone. This holds even when the same user signs in again.
    ++_session;
}

} // namespace Orzola
