/*
 * Feeds the home screen: recipes from the local table fill the grid first, a server load brings
 * fresh ones, and the rows it delivers are written back to the table. OnInitialize starts the
 * table read and OnActivate decides whether the server must be asked; the two overlap as
 * coroutines, and _isRecipeListLoadedFromServer keeps late table rows from covering a server page.
 * The grid, the refresh bar and the Zof partial are child view models, and this class carries
 * sign-in, failure and last-loaded state between them. Coroutines that touch members after an
 * await check a QPointer first, because the screen can be destroyed while they are suspended.
 */
#include "ViewModels/Screens/HomeViewModel.h"

#include "Models/Messages/SystemNavBackRefreshMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/HomeFeed/IHomeFeedService.h"
#include "Services/LocalStorage/IRepository.h"
#include "Services/Platform/IPlatformService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/RecipeDragContent.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

namespace Orzola::ViewModels::Screens {

using RefreshState = Partials::RefreshViewModel;

namespace {

// The page stays alive in the coroutine frame until the database has it; the keys the rows
// received then go to the grid's items, so a Zof on them finds its row.
QCoro::Task<> insertAll(std::shared_ptr<IRepository> repository, QList<Recipe> rows,
                        std::function<void(const QList<Recipe> &)> keyed)
{
    // Taken by value, rows is a copy inside the coroutine frame, so it stays valid after the
    // signal that delivered the list has returned.
    QCoro::Task<> inserted = repository->InsertAllAsync(rows);
    co_await inserted;
    // An exception from the await skips this call, so no item receives the key of a row that was
    // not stored.
    keyed(rows);
}

// The shared pointer is a by-value parameter and keeps the repository alive until the delete has
// finished, even when the view model goes first.
QCoro::Task<> deleteAll(std::shared_ptr<IRepository> repository)
{
    QCoro::Task<> deleted = repository->DeleteAllAsync<Recipe>();
    co_await deleted;
}

} // namespace

// authService and analyticsService are copied to the base class because the Zof partial further
// down still needs them. Parameters that were moved from are read through their members instead,
// which works because the header declares the services before the partials. The page loader
// captures a plain this: the list that holds it is owned by this object.
HomeViewModel::HomeViewModel(std::shared_ptr<IAuthenticationService> authService,
                             std::shared_ptr<Mvvm::NavigationService> navigationService,
                             std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                             std::shared_ptr<IAnalyticsService> analyticsService,
                             std::shared_ptr<ICollectionsService> collectionsService,
                             std::shared_ptr<IHomeFeedService> homeFeedService, std::shared_ptr<IRepository> repository,
                             std::shared_ptr<IPlatformService> platformService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), authService, std::move(eventAggregator), analyticsService,
                          parent)
    , _homeFeedService(std::move(homeFeedService))
    , _collectionsService(std::move(collectionsService))
    , _repository(std::move(repository))
    , _platformService(std::move(platformService))
    , _refreshViewModel(std::make_unique<Partials::RefreshViewModel>())
    , _zoffViewModel(
          std::make_unique<Partials::ZoffViewModel>(_collectionsService, authService, analyticsService, _repository))
    , _recipeListViewModel(std::make_unique<Partials::PaginatedRecipeListViewModel>(
          _platformService,
          [this](int start, int limit, int imageSize) { return serverLoadingRecipesFunc(start, limit, imageSize); }))
{
    // These two signals are what keeps the table in step with the grid: loaded rows are inserted,
    // a cleared grid empties the table.
    connect(_recipeListViewModel.get(), &Partials::PaginatedRecipeListViewModel::RecipesLoaded, this,
            &HomeViewModel::OnNewRecipesLoaded);
    connect(_recipeListViewModel.get(), &Partials::PaginatedRecipeListViewModel::RecipesCleared, this,
            &HomeViewModel::OnRecipesCleared);
}

HomeViewModel::~HomeViewModel() = default;

void HomeViewModel::RefreshRecipeList()
{
    // Starts a load without looking at IsLoading, unlike reloadAsync, which skips one for an
    // unchanged sign-in.
    Mvvm::Execute::FireAndForget(refreshRecipeListFromServer());
}

void HomeViewModel::Reload()
{
    Mvvm::Execute::FireAndForget(reloadAsync());
}

void HomeViewModel::RecipeListScrolled(int direction)
{
    _refreshViewModel->RecipeListScrolled(direction);
}

void HomeViewModel::RecipeListSizeChanged(double previousWidth, double newWidth)
{
    _recipeListViewModel->RecipeListSizeChanged(previousWidth, newWidth);
}

QString HomeViewModel::RecipeListDragItemsStarting(const QVariantList &items)
{
    return RecipeDragContent::ForDraggedItems(items);
}

void HomeViewModel::NavigateToRecipeDetails(Entities::RecipeViewModel *recipe)
{
    // Null is ignored, and so is an item that no shared_ptr owns any longer: lock() then gives
    // null and the page stays where it is.
    if (!recipe)
        return;
    // The recipe screen shares the grid's own item.
    if (const std::shared_ptr<Entities::RecipeViewModel> item = recipe->weak_from_this().lock())
        _navigationService->NavigateToViewModel<RecipeDetailViewModel>(item);
}

void HomeViewModel::CloseWelcomeMessage()
{
    // The page reads the property, while initializeAsync fills it from the platform service, so
    // the flag is cleared in both places.
    SetIsNewApp(false);
    _platformService->SetIsNewApp(false);
}

void HomeViewModel::Handle(const ServerErrorMessage &message)
{
    // While a refresh is still running its failure flag is false, so the bar is hidden here; if
    // that refresh then throws, refreshRecipeListFromServer shows the bar again with the failure
    // text.
    ScreenBaseViewModel::Handle(message);
    // A mouse has no F5: the bar of a failed refresh stays to be tapped.
    if (!_isRefreshFailed)
        _refreshViewModel->SetRefreshState(RefreshState::Hidden);
    SetIsPotAnimationVisible(false);
}

void HomeViewModel::OnInitialize()
{
    ScreenBaseViewModel::OnInitialize();
    Mvvm::Execute::FireAndForget(initializeAsync());
}

void HomeViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    Mvvm::Execute::FireAndForget(activateAsync());
}

void HomeViewModel::OnDeactivate(bool close)
{
    // Outdates the number held by a suspended activateAsync: an activation that took 1 finds 2
    // after the user has left, and sends no page visit.
    ++_visit;
    ScreenBaseViewModel::OnDeactivate(close);
    // A sign-in change during the absence is noticed by the next activateAsync, which compares the
    // current sign-in with _shownSignIn.
    disconnect(_zoffChanged);
}

QCoro::Task<QList<Recipe>> HomeViewModel::serverLoadingRecipesFunc(int start, int limit, int imageSize)
{
    // The local copy keeps the service alive through the await, and nothing after it uses this.
    const std::shared_ptr<IHomeFeedService> homeFeed = _homeFeedService;
    QCoro::Task<QList<Recipe>> page = homeFeed->GetHomeFeedAsync(start, limit, imageSize);
    co_return co_await page;
}

QCoro::Task<> HomeViewModel::initializeAsync()
{
    QPointer<HomeViewModel> alive(this);
    SetIsPotAnimationVisible(true);
    QCoro::Task<> loaded = loadRecipeListFromDb();
    co_await loaded;
    if (!alive)
        co_return;
    // The pot stays only over an empty grid: with 0 rows it waits for the first server load in
    // activateAsync or for a server error, with 1 or more it goes at once.
    SetIsPotAnimationVisible(_recipeListViewModel->Recipes().size() == 0);
    SetIsNewApp(_platformService->IsNewApp());
}

QCoro::Task<> HomeViewModel::loadRecipeListFromDb()
{
    QPointer<HomeViewModel> alive(this);
    const std::shared_ptr<IRepository> repository = _repository;
    QCoro::Task<QList<Recipe>> read = repository->GetAllAsync<Recipe>();
    const QList<Recipe> rows = co_await read;
    // A server page that came first is newer than the stored table.
    if (!alive || _isRecipeListLoadedFromServer)
        co_return;
    // Reached only when no server page has arrived, so these rows cannot overwrite newer ones.
    _recipeListViewModel->SetPreloadedRecipes(rows);
    refreshLastLoadedText();
}

QCoro::Task<> HomeViewModel::activateAsync()
{
    QPointer<HomeViewModel> alive(this);
    const quint64 visit = ++_visit;
    _navigationService->ClearBackStack();
    // The lambda holds the aggregator itself rather than this, so it does not depend on the screen
    // still existing when it runs.
    const std::shared_ptr<Mvvm::EventAggregator> events = _eventAggregator;
    Mvvm::Execute::OnUIThread([events] { events->PublishOnUIThread(SystemNavBackRefreshMessage{}); });
    refreshLastLoadedText();

    // Read before the await, so the comparison below uses what the page showed when the activation
    // began.
    const bool wasLoggedIn = _isUserLoggedIn;
    QCoro::Task<SignInState> read = signInStateAsync();
    const SignInState state = co_await read;
    if (!alive)
        co_return;
    const bool loggedIn = state.loggedIn;
    const QByteArray signIn = state.signIn;
    // The flag alone would miss a change of account: signed in before and signed in now compare
    // equal, but the sign-in bytes differ and the feed is loaded again.
    const bool signInChanged = loggedIn != wasLoggedIn || signIn != _shownSignIn;
    _shownSignIn = signIn;
    SetIsUserLoggedIn(loggedIn);
    _zoffViewModel->SetIsUserLoggedIn(loggedIn);
    // Connecting after the partial has its new value keeps an ordinary activation from hearing its
    // own assignment and loading the feed twice. Disconnecting first leaves a single connection
    // when two activations overlap.
    disconnect(_zoffChanged);
    _zoffChanged = connect(_zoffViewModel.get(), &Mvvm::PropertyChangedBase::PropertyChanged, this,
                           &HomeViewModel::ZoffViewModel_PropertyChanged);

    // OnNewRecipesLoaded sets this flag, so until a server page has arrived each activation takes
    // this branch, whatever the sign-in.
    if (!_isRecipeListLoadedFromServer) {
        QCoro::Task<> refreshed = refreshRecipeListFromServer();
        co_await refreshed;
        if (!alive)
            co_return;
        SetIsPotAnimationVisible(false);
    } else if (signInChanged) {
        QCoro::Task<> refreshed = refreshRecipeListFromServer();
        co_await refreshed;
    } else if (loggedIn) {
        const std::shared_ptr<IAuthenticationService> auth = _authService;
        QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
        const std::optional<User> user = co_await current;
        if (user && user->IsDietaryPreferencesChanged) {
            if (!alive)
                co_return;
            // Read before the load, so a change made while the feed is on its way shows up as a
            // difference: 4 here and 5 afterwards leaves the mark set.
            const quint64 changes = auth->UserChanges();
            QCoro::Task<> refreshed = refreshRecipeListFromServer();
            // A failed refresh throws out of this await, so the mark survives for a later
            // activation. The lines after it use only the service and locals, and need no check
            // that the screen is still there.
            co_await refreshed;
            // Only the mark, and only for the sign-in whose feed was loaded, and only when no
            // change was asked for since the feed was: a sign-out or a taste change meanwhile
            // keeps what it has, and the next activation loads the feed of it.
            if (auth->UserChanges() == changes) {
                UserChange reloaded;
                reloaded.IsDietaryPreferencesChanged = false;
                QCoro::Task<bool> updated = auth->ChangeCurrentUserAsync(SignInOf(user), reloaded);
                co_await updated;
            }
        }
    }
    // A visit of the page on display only: not once the user has left it.
    if (alive && _visit == visit)
        _analyticsService->SendPageVisit(QStringLiteral("Home"));
}

QCoro::Task<> HomeViewModel::refreshRecipeListFromServer()
{
    QPointer<HomeViewModel> alive(this);
    // Must be cleared before the text is refreshed at the end, since refreshLastLoadedText writes
    // nothing while it is set.
    _isRefreshFailed = false;
    _refreshViewModel->SetRefreshState(RefreshState::VisibleSpinning);
    // The exception is held back until the bar has been updated, then rethrown, so the awaiting
    // caller still sees the failure and skips its own follow-up steps.
    std::exception_ptr failure;
    try {
        QCoro::Task<> loaded = _recipeListViewModel->LoadRecipesAsync();
        co_await loaded;
    } catch (...) {
        failure = std::current_exception();
    }
    // With the screen gone there is no bar to update, and a failure ends here without being
    // rethrown.
    if (!alive)
        co_return;
    if (failure) {
        // The spinner stops on any failure, and the bar stays to say so and to try again.
        _isRefreshFailed = true;
        _refreshViewModel->SetDisplayText(RefreshFailedText);
        _refreshViewModel->SetRefreshState(RefreshState::VisibleNotSpinning);
        std::rethrow_exception(failure);
    }
    // Stored before the text is built, because refreshLastLoadedText reads the time back from the
    // settings.
    AppSettings::SetRecipesLastLoaded(QDateTime::currentDateTime());
    refreshLastLoadedText();
    _refreshViewModel->SetRefreshState(RefreshState::VisibleNotSpinning);
}

void HomeViewModel::refreshLastLoadedText()
{
    // The first of January of year 1 counts as never loaded, and the bar then keeps the text it
    // has.
    const QDateTime lastLoaded = AppSettings::RecipesLastLoaded();
    // The failure stays told until the next refresh.
    if (_isRefreshFailed || lastLoaded.date() == QDate(1, 1, 1))
        return;
    _refreshViewModel->SetDisplayText(QStringLiteral("Last personalized ") +
                                      RefreshState::LastLoadedPhrase(lastLoaded, QDateTime::currentDateTime()));
}

void HomeViewModel::OnNewRecipesLoaded(const QList<Recipe> &recipes)
{
    QPointer<HomeViewModel> alive(this);
    // Rows of a page that a refresh has since replaced key nothing.
    const int generation = _recipeListViewModel->Recipes().Generation();
    // The insert owns its repository and rows, and the callback holds only a guarded pointer and a
    // number, so the write can finish without the screen.
    Mvvm::Execute::FireAndForgetReportOnly(
        insertAll(_repository, recipes, [alive, generation](const QList<Recipe> &rows) {
            if (alive && alive->_recipeListViewModel->Recipes().Generation() == generation)
                alive->keyStoredRows(rows);
        }));
    // Set without waiting for the insert, so a table read that ends later drops its rows.
    _isRecipeListLoadedFromServer = true;
    AppSettings::SetRecipesLastLoaded(QDateTime::currentDateTime());
    refreshLastLoadedText();
}

void HomeViewModel::keyStoredRows(const QList<Recipe> &rows)
{
    // Each stored row keys the first shown item of its recipe that has no key yet.
    QHash<QString, QList<int>> keys;
    // Ids are grouped by recipe in row order: rows A/11, B/12, A/13 give A the list 11, 13 and B
    // the list 12.
    for (const Recipe &row : rows)
        keys[row.ServerId].append(row.Id);
    for (const auto &item : _recipeListViewModel->Recipes()) {
        // An Id of 0 marks an item without a local key; items keyed by an earlier page are passed
        // over.
        if (item->Id() != 0)
            continue;
        auto found = keys.find(item->ServerId());
        if (found == keys.end() || found->isEmpty())
            continue;
        Recipe keyed = item->Entity();
        // Taking the id out of the list prevents two items from sharing a row: with 11 and 13
        // listed for A, the first unkeyed A gets 11, the second 13, and a third stays at 0.
        keyed.Id = found->takeFirst();
        item->SetEntity(keyed);
    }
}

void HomeViewModel::OnRecipesCleared()
{
    // Without this, rows of the discarded feed would remain in the table and come back as
    // preloaded recipes.
    Mvvm::Execute::FireAndForgetReportOnly(deleteAll(_repository));
}

void HomeViewModel::ZoffViewModel_PropertyChanged(const QString &propertyName)
{
    // The match is by text, so renaming the property in the partial would silently stop this
    // refresh.
    if (propertyName == QLatin1String("IsUserLoggedIn"))
        Mvvm::Execute::FireAndForget(signedInThroughZofAsync());
}

QCoro::Task<> HomeViewModel::signedInThroughZofAsync()
{
    QPointer<HomeViewModel> alive(this);
    QCoro::Task<SignInState> read = signInStateAsync();
    const SignInState state = co_await read;
    if (!alive)
        co_return;
    const bool loggedIn = state.loggedIn;
    const QByteArray signIn = state.signIn;
    // Recorded before the refresh, so the next activation finds the same sign-in and does not load
    // the feed again on its account.
    _shownSignIn = signIn;
    SetIsUserLoggedIn(loggedIn);
    RefreshRecipeList();
}

QCoro::Task<> HomeViewModel::reloadAsync()
{
    QPointer<HomeViewModel> alive(this);
    QCoro::Task<SignInState> read = signInStateAsync();
    const SignInState state = co_await read;
    if (!alive)
        co_return;
    const bool loggedIn = state.loggedIn;
    const QByteArray signIn = state.signIn;
    const bool sameSignIn = loggedIn == _isUserLoggedIn && signIn == _shownSignIn;
    // A load under way is enough only for the same sign-in; after a change the feed is requested
    // again even while the bar is still loading.
    if (sameSignIn && _refreshViewModel->IsLoading())
        co_return;
    _shownSignIn = signIn;
    SetIsUserLoggedIn(loggedIn);
    _zoffViewModel->SetIsUserLoggedIn(loggedIn);
    QCoro::Task<> refreshed = refreshRecipeListFromServer();
    co_await refreshed;
}

QCoro::Task<HomeViewModel::SignInState> HomeViewModel::signInStateAsync() const
{
    // Only the service is used past the first await: the screen may be gone by then.
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    QCoro::Task<std::optional<User>> signedIn = auth->GetCurrentUserAsync();
    const std::optional<User> signedInUser = co_await signedIn;
    // Flag and identity travel in one struct, so callers wait once and then compare or store the
    // pair together.
    co_return SignInState{loggedIn, SignInOf(signedInUser)};
}

} // namespace Orzola::ViewModels::Screens
