/*
 * Shows the recipes of one selected collection in a paged grid and shares that collection as an
 * e-mail. Activation and reload check the sign-in and go through loadPage, which reads the
 * collections, selects the one named by the navigation parameter and decides whether the grid can
 * be kept; the grid then calls back into recipeSearchingFunc for its pages. Sharing first builds
 * the HTML, then opens the share sheet, and the sheet's data request is answered from the stored
 * HTML. The coroutines may be overtaken or outlive the view model, so they test a QPointer after
 * waits, and two counters tell a current refresh or search from an older one.
 */
#include "ViewModels/Screens/MyZofsViewModel.h"

#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Platform/DataRequest.h"
#include "Platform/DataRequestDeferral.h"
#include "Platform/DataTransferManager.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/Platform/IPlatformService.h"
#include "Settings/Constants.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/RecipeDragContent.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"
#include "ViewModels/ShareEmail.h"
#include "ViewModels/ViewModelsLogging.h"
#include "ViewModels/WebAddress.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace Orzola::ViewModels::Screens {

using Entities::CollectionViewModel;
using Entities::RecipeViewModel;

namespace {

constexpr int pageSize = 15;
// Every recipe of a shared collection, with pictures as wide as the e-mail.
constexpr int shareImageSize = 576;

// The collection's page on the web site; empty without a user to name it by.
QString collectionAddress(const std::optional<User> &user, const CollectionViewModel &collection)
{
    if (!user)
        return {};
    // For a user "ann" and a collection whose UrlName is "soups", the parts are profile, ann,
    // collections, soups.
    return ShareEmail::WebSiteAddress(
        {QStringLiteral("profile"), user->Username, QStringLiteral("collections"), collection.UrlName()});
}

} // namespace

// authService and analyticsService are copied into the base because they are needed again further
// down. The zoff part reads the member _collectionsService, as the parameter has been moved from
// by then; that member must therefore be declared before it. The search callback holds a bare
// this, which relies on the list view model not outliving its owner.
MyZofsViewModel::MyZofsViewModel(std::shared_ptr<IAuthenticationService> authService,
                                 std::shared_ptr<Mvvm::NavigationService> navigationService,
                                 std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                 std::shared_ptr<IAnalyticsService> analyticsService,
                                 std::shared_ptr<ICollectionsService> collectionsService,
                                 std::shared_ptr<IRepository> repository,
                                 std::shared_ptr<IPlatformService> platformService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), authService, std::move(eventAggregator), analyticsService,
                          parent)
    , _collectionsService(std::move(collectionsService))
    , _recipeListViewModel(std::make_unique<Partials::PaginatedRecipeListViewModel>(
          std::move(platformService),
          [this](int start, int limit, int imageSize) { return recipeSearchingFunc(start, limit, imageSize); }))
    , _zoffViewModel(std::make_unique<Partials::ZoffViewModel>(_collectionsService, authService,
                                                               std::move(analyticsService), std::move(repository)))
{
    // No collection is selected until loadCollections has run.
    SetSelectedCollectionIndex(-1);
    _recipeListViewModel->SetPageSize(pageSize);
    _zoffViewModel->SetIsZoffVisible(false);
}

// The connection is cut here because QObject's own destructor would do so only after this class's
// members are gone.
MyZofsViewModel::~MyZofsViewModel()
{
    disconnect(_dataRequested);
}

// The view hands over a bare object. It is looked up in the grid to get the shared pointer that
// the detail page receives; an object that is not in the grid is ignored.
void MyZofsViewModel::NavigateToRecipeDetails(QObject *recipe)
{
    const auto &recipes = _recipeListViewModel->Recipes();
    const auto found =
        std::find_if(recipes.begin(), recipes.end(), [recipe](const auto &item) { return item.get() == recipe; });
    if (found == recipes.end())
        return;
    // Set before navigating: if the navigation deactivates this page within the call, OnDeactivate
    // must already see the flag to keep the recipes.
    _isNavigatingToRecipe = true;
    const bool shown = _navigationService && _navigationService->NavigateToViewModel<RecipeDetailViewModel>(*found);
    if (!shown) {
        // Still here: the next departure is not one to a recipe.
        _isNavigatingToRecipe = false;
        qCWarning(lcMyZofs) << "The recipe cannot be shown";
    }
}

void MyZofsViewModel::NavigateBack()
{
    if (_navigationService && _navigationService->CanGoBack())
        _navigationService->GoBack();
}

void MyZofsViewModel::RecipeListSizeChanged(double previousWidth, double newWidth)
{
    _recipeListViewModel->RecipeListSizeChanged(previousWidth, newWidth);
}

QString MyZofsViewModel::RecipeListDragItemsStarting(const QVariantList &items)
{
    return RecipeDragContent::ForDraggedItems(items);
}

void MyZofsViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    Mvvm::Execute::FireAndForget(activateAsync());
}

void MyZofsViewModel::Reload()
{
    Mvvm::Execute::FireAndForget(reloadAsync());
}

// Signed out, the page stays as it is and no dialog appears. Otherwise loadPage rereads the
// collections as well as the recipes.
QCoro::Task<> MyZofsViewModel::reloadAsync()
{
    QPointer<MyZofsViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (!alive || !loggedIn)
        co_return;
    QCoro::Task<> loaded = loadPage();
    co_await loaded;
}

// Stops answering share requests and drops the prepared HTML. The recipes survive only a departure
// to one of them, so that the way back can show the same grid; loadPage later decides whether it
// still holds.
void MyZofsViewModel::OnDeactivate(bool close)
{
    _htmlString.clear();
    disconnect(_dataRequested);
    _dataRequested = {};
    if (!_isNavigatingToRecipe)
        _recipeListViewModel->ClearExistingRecipes();
    ScreenBaseViewModel::OnDeactivate(close);
}

void MyZofsViewModel::subscribeToDataRequests()
{
    // Without this, a second activation or a readd message would leave two connections, and one
    // share request would be answered twice.
    disconnect(_dataRequested);
    _dataRequested = connect(_dataTransferManager, &Platform::DataTransferManager::DataRequested, this,
                             &MyZofsViewModel::OnDataRequested);
}

void MyZofsViewModel::Handle(const DataRequestedClearMessage &)
{
    // The manager is null until the first activation, and there is no connection to cut before
    // that.
    if (_dataTransferManager) {
        disconnect(_dataRequested);
        _dataRequested = {};
    }
}

void MyZofsViewModel::Handle(const DataRequestedReaddMessage &)
{
    // The page is kept between visits, so an inactive one must not take up share requests meant
    // for the page on show.
    if (_dataTransferManager && IsActive())
        subscribeToDataRequests();
}

QCoro::Task<> MyZofsViewModel::activateAsync()
{
    QPointer<MyZofsViewModel> alive(this);
    // Subscribing comes before the first wait. If the page is left during the sign-in check,
    // OnDeactivate finds the connection and cuts it; made after the wait, it would remain on an
    // inactive page.
    _dataTransferManager = Platform::DataTransferManager::GetForCurrentView();
    subscribeToDataRequests();

    const std::shared_ptr<IAuthenticationService> auth = _authService;
    const std::shared_ptr<IAnalyticsService> analytics = _analyticsService;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (!alive)
        co_return;
    if (loggedIn) {
        QCoro::Task<> loaded = loadPage();
        co_await loaded;
    } else {
        SetIsEmpty(true);
        _collectionsService->ClearMyZofCategories();
        SetPageTitle(QStringLiteral("All Zofs"));
        // Whatever an earlier sign-in left in the grid goes before the dialog opens, not after it
        // closes.
        _recipeListViewModel->ClearExistingRecipes();
        QCoro::Task<std::shared_ptr<Partials::Alerts::LoginAlertViewModel>> shown =
            DialogManager::ShowDialogAsync<Partials::Alerts::LoginAlertViewModel>();
        co_await shown;
        // The sign-in is asked for again instead of being read from the dialog, and the page loads
        // only if it now exists.
        QCoro::Task<bool> checkedAgain = auth->CheckLoggedInLocallyAsync();
        const bool signedIn = co_await checkedAgain;
        if (!alive)
            co_return;
        if (signedIn) {
            QCoro::Task<> loaded = loadPage();
            co_await loaded;
        }
    }
    // Reached after the loading, and not at all if that throws. The local copy is needed because
    // the view model may have gone while loadPage was waiting.
    analytics->SendPageVisit(QStringLiteral("Collections"));
}

// Collections come first, since the parameter is a name to be looked up among them. Then come the
// title and the decision whether to keep the grid.
QCoro::Task<> MyZofsViewModel::loadPage()
{
    QPointer<MyZofsViewModel> alive(this);
    QCoro::Task<> collectionsLoaded = loadCollections();
    co_await collectionsLoaded;
    if (!alive)
        co_return;

    const QVariant parameter = Parameter();
    const QString name = parameter.isNull() ? QString() : parameter.toString();
    if (!parameter.isNull()) {
        const auto named = std::find_if(_collections.cbegin(), _collections.cend(),
                                        [&name](const auto &collection) { return collection->Name() == name; });
        // With [All, Soups, Cakes], the parameter "Soups" selects 1 and an unknown "Pies" gives
        // -1. Without a parameter the 0 set by loadCollections stands.
        SetSelectedCollectionIndex(named == _collections.cend() ? -1 : int(named - _collections.cbegin()));
    }
    // Index 0 and -1 both take the default title; only a later collection lends its own name. This
    // also keeps at() from being reached when the list is empty and the index is 0.
    SetPageTitle(_selectedCollectionIndex > 0
                     ? _collections.at(_selectedCollectionIndex)->Name()
                     : _resourceLoader.GetString(QStringLiteral("MyZofs_DefaultCategoryName")));

    // The page is kept between visits: only a return to the collection whose recipe was opened
    // is a return; any other visit starts afresh.
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    if (!alive)
        co_return;
    const QByteArray signIn = SignInOf(user);
    // Three things must agree: the page was left for a recipe, the parameter is the same, and so
    // is the sign-in. Another user coming back to the same collection therefore gets a fresh grid.
    const bool returning = _isNavigatingToRecipe && name == _shownParameter && signIn == _shownSignIn;
    // Cleared only after the comparison above has used it, so one departure to a recipe accounts
    // for one return.
    _isNavigatingToRecipe = false;
    _shownParameter = name;
    _shownSignIn = signIn;
    if (!returning || gridIsStale()) {
        QCoro::Task<> refreshed = refreshMyZofs();
        co_await refreshed;
    }
}

// Tells whether a kept grid shows a recipe that no longer belongs there, for instance because it
// was changed on the detail page. An empty grid is not stale.
bool MyZofsViewModel::gridIsStale() const
{
    const auto &recipes = _recipeListViewModel->Recipes();
    if (std::any_of(recipes.begin(), recipes.end(), [](const auto &recipe) {
            // An unknown state is not taken as removed; only a definite false makes the grid
            // stale.
            const std::optional<bool> zoffed = recipe->IsZoffed();
            return zoffed && !*zoffed;
        })) {
        return true;
    }
    const std::shared_ptr<CollectionViewModel> selected = selectedCollection();
    // Membership matters only for a collection after the first. At 0 or -1 the check above is the
    // whole test.
    if (_selectedCollectionIndex <= 0 || !selected)
        return false;
    // The service names the holding collections by their addresses; either name counts.
    return std::any_of(recipes.begin(), recipes.end(), [&selected](const auto &recipe) {
        // For a collection named "Soups" with UrlName "soups-2", a recipe held by ["soups-2"]
        // stays and one held by ["cakes"] makes the grid stale. A recipe without membership data
        // counts as stale too, since it cannot be confirmed.
        const std::optional<QStringList> &holding = recipe->Entity().Collections;
        return !holding || (!holding->contains(selected->Name()) && !holding->contains(selected->UrlName()));
    });
}

QCoro::Task<> MyZofsViewModel::loadCollections()
{
    QPointer<MyZofsViewModel> alive(this);
    // During the wait the list is empty, so selectedCollection returns null instead of an entry of
    // the previous list.
    _collections.clear();
    const std::shared_ptr<ICollectionsService> service = _collectionsService;
    QCoro::Task<ICollectionsService::CollectionList> answered = service->GetMyZofCategoriesAsync();
    const ICollectionsService::CollectionList collections = co_await answered;
    if (!alive)
        co_return;
    // Cleared once more because an overlapping load may have filled the list during the wait, and
    // appending to that would double it.
    _collections.clear();
    if (collections) {
        for (const Collection &collection : std::as_const(*collections))
            _collections.append(std::make_shared<CollectionViewModel>(collection));
    }
    // Set even when the answer was null or empty; selectedCollection checks the bounds and then
    // returns null.
    SetSelectedCollectionIndex(0);
}

QCoro::Task<> MyZofsViewModel::refreshMyZofs()
{
    QPointer<MyZofsViewModel> alive(this);
    // If refresh 3 starts while 2 is waiting, 2 finds 3 in the counter when it resumes and leaves
    // the grid's state to the newer one.
    const quint64 refresh = ++_refreshRequest;
    // The animation stands in for an empty grid; recipes already on show are not covered by it.
    if (_recipeListViewModel->Recipes().isEmpty())
        SetIsPotAnimationVisible(true);
    SetIsEmpty(false);
    std::exception_ptr failure;
    try {
        QCoro::Task<> loaded = _recipeListViewModel->LoadRecipesAsync();
        co_await loaded;
    } catch (...) {
        // Held back so that the animation ends before the error goes on to the caller. The failure
        // of an overtaken refresh is dropped with it.
        failure = std::current_exception();
    }
    // A newer refresh owns the grid and ends the animation itself.
    if (!alive || refresh != _refreshRequest)
        co_return;
    SetIsPotAnimationVisible(false);
    if (failure)
        std::rethrow_exception(failure);
    // After a failure this line is not reached, so an error does not pass for an empty collection.
    SetIsEmpty(_recipeListViewModel->Recipes().isEmpty());
}

QCoro::Task<QList<Recipe>> MyZofsViewModel::recipeSearchingFunc(int start, int limit, int imageSize)
{
    // A newer request replaces one still under way: the grid has already dropped the older
    // page, so answering the newer one empty would only end its paging.
    QPointer<MyZofsViewModel> alive(this);
    const quint64 request = ++_searchRequest;
    _isSearchActive = true;
    // Remembered before the wait, to be compared with the selection afterwards. With nothing
    // selected, the request asks for ALL_ZOFS.
    const std::shared_ptr<CollectionViewModel> remembered = selectedCollection();
    const QString collectionName = remembered ? remembered->UrlName() : QString(Constants::ALL_ZOFS);
    const std::shared_ptr<ICollectionsService> service = _collectionsService;
    QList<Recipe> recipes;
    try {
        QCoro::Task<QList<Recipe>> page = service->GetMyZofsAsync(collectionName, start, limit, imageSize);
        recipes = co_await page;
    } catch (...) {
        // Only the latest request may lower the flag; an older one failing late would otherwise
        // end a search that is still running.
        if (alive && request == _searchRequest)
            _isSearchActive = false;
        throw;
    }
    if (!alive || request != _searchRequest)
        co_return {};
    _isSearchActive = false;
    if (remembered) {
        const std::shared_ptr<CollectionViewModel> now = selectedCollection();
        // Compared by UrlName, not by pointer: loadCollections builds new objects, so the same
        // collection may be a different instance now. A page for a collection no longer selected
        // is answered empty.
        if (!now || now->UrlName() != remembered->UrlName())
            co_return {};
    }
    co_return recipes;
}

// Null for -1 and also for 0 on an empty list; with three collections, 0 to 2 are valid. Callers
// get a shared pointer, so the collection survives a reload of the list while they wait.
std::shared_ptr<CollectionViewModel> MyZofsViewModel::selectedCollection() const
{
    if (_selectedCollectionIndex < 0 || _selectedCollectionIndex >= _collections.size())
        return nullptr;
    return _collections.at(_selectedCollectionIndex);
}

void MyZofsViewModel::ShareCollection()
{
    Mvvm::Execute::FireAndForget(shareCollectionAsync());
}

QCoro::Task<> MyZofsViewModel::shareCollectionAsync()
{
    QPointer<MyZofsViewModel> alive(this);
    SetIsPotAnimationVisible(true);
    try {
        // The HTML must be finished before the sheet opens, because dataRequestedAsync hands over
        // whatever _htmlString holds at that moment.
        QCoro::Task<> prepared = updateHtmlString();
        co_await prepared;
    } catch (...) {
        // The animation must not outlive a share that never reaches the sheet.
        if (alive)
            SetIsPotAnimationVisible(false);
        throw;
    }
    if (!alive)
        co_return;
    try {
        Platform::DataTransferManager::ShowShareUI();
    } catch (const std::exception &e) {
        qCWarning(lcMyZofs) << "The share sheet cannot be shown:" << e.what();
    }
}

// Builds the message in a local string and stores it only at the end, so a failure or an early
// return leaves the previous _htmlString in place.
QCoro::Task<> MyZofsViewModel::updateHtmlString()
{
    QPointer<MyZofsViewModel> alive(this);
    const QString appLink = ShareEmail::Escape(Constants::SHARE_SHORT_URL());
    QString html = ShareEmail::Opening();
    // The row and cell opened here stay open on purpose: the recipe count closes them when there
    // is a collection, the else branch when there is none. The several values go into one arg
    // call, which lets %2 and %3 be used twice.
    html += QStringLiteral("<table width=\"80%\" align=\"center\"><tbody><tr><td colspan=\"2\" style=\"%1\">Hi,<br>"
                           "I created a recipe collection using the free <a style=\"%2\" href=\"%3\">%4</a>. Orzola is "
                           "a great way to find recipe inspiration from around the web. You should definitely "
                           "<a style=\"%2\" href='%3'>try it out</a>.<br><br>")
                .arg(ShareEmail::TextStyle, ShareEmail::LinkStyle, appLink, ShareEmail::AppName);

    // Without a selection the first collection is shared; if the list is empty, the message goes
    // without one.
    if (_selectedCollectionIndex == -1)
        SetSelectedCollectionIndex(0);
    const std::shared_ptr<CollectionViewModel> collection = selectedCollection();
    if (collection) {
        html += QStringLiteral("<b style=\"color:black\">Here is my collection:</b><br><br>%1<br>")
                    .arg(ShareEmail::Escape(collection->Name()));
        // A separate template from the name's, so a collection name containing "%1" cannot swallow
        // the count.
        html += QStringLiteral("%1 recipes<br><br></td></tr>").arg(collection->RecipeCount());

        // Between here and the check after the second wait only locals are used, which is why one
        // check is enough for both waits.
        const std::shared_ptr<ICollectionsService> service = _collectionsService;
        const std::shared_ptr<IAuthenticationService> auth = _authService;
        QCoro::Task<QList<Recipe>> all = service->GetMyZofsAllByCategory(collection->UrlName(), shareImageSize);
        const QList<Recipe> recipes = co_await all;
        for (const Recipe &recipe : recipes) {
            const QString name = ShareEmail::Escape(recipe.Name);
            // A single arg call replaces the places in one pass, so a recipe name that contains
            // "%1" or "%2" comes through unchanged.
            html +=
                QStringLiteral("<tr><td colspan=\"2\" style=\"%1\"><br><br><a style=\"font-weight:bold;%2\" "
                               "href=\"%3\">%4</a></td></tr>")
                    .arg(ShareEmail::TextStyle, ShareEmail::LinkStyle,
                         ShareEmail::Escape(ShareEmail::WebSiteAddress({QStringLiteral("recipe"), recipe.ServerId})),
                         name);
            // Only a web address is quoted as a picture; each row closes what it opens.
            if (IsWebAddress(recipe.ImagePath)) {
                html += QStringLiteral("<tr><td colspan=\"2\" style=\"%1\"><img style=\"vertical-align:top\" "
                                       "src=\"%2\" width=\"100%\" alt=\"%3\"><br><br></td></tr>")
                            .arg(ShareEmail::TextStyle, ShareEmail::Escape(recipe.ImagePath), name);
            }
        }

        QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
        const std::optional<User> user = co_await current;
        if (!alive)
            co_return;
        const QString address = collectionAddress(user, *collection);
        // Without a signed-in user there is no address, and the closing link is left out.
        if (!address.isEmpty()) {
            html += QStringLiteral("<tr><td colspan=\"2\" style=\"%1\">View the whole collection on "
                                   "<a style=\"%2\" href=\"%3\">Orzola</a>.</td></tr>")
                        .arg(ShareEmail::TextStyle, ShareEmail::LinkStyle, ShareEmail::Escape(address));
        }
    } else {
        html += QStringLiteral("</td></tr>");
    }
    html += ShareEmail::Closing();
    _htmlString = html;
}

void MyZofsViewModel::OnDataRequested(Platform::DataRequest *request)
{
    // The signal brings a bare pointer, while the answer involves a wait. Taking shared ownership
    // keeps the request alive until then, and requires that a shared_ptr already owns it.
    Mvvm::Execute::FireAndForget(dataRequestedAsync(request->shared_from_this()));
}

QCoro::Task<> MyZofsViewModel::dataRequestedAsync(std::shared_ptr<Platform::DataRequest> request)
{
    QPointer<MyZofsViewModel> alive(this);
    // Taken before the wait, so that the request stays open after this function first returns to
    // its caller.
    const std::shared_ptr<Platform::DataRequestDeferral> deferral = request->GetDeferral();
    try {
        Platform::DataPackage &data = request->Data();
        data.Title = QStringLiteral("I’d like to share a recipe collection with you");
        // The HTML and the selected collection are read before the wait; afterwards the view model
        // may be gone, and leaving the page clears the HTML.
        data.Html = _htmlString;
        const std::shared_ptr<CollectionViewModel> collection = selectedCollection();
        const std::shared_ptr<IAuthenticationService> auth = _authService;
        QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
        const std::optional<User> user = co_await current;
        if (collection) {
            // Signed out meanwhile: the text goes without the address it cannot name.
            const QString address = collectionAddress(user, *collection);
            data.Text = address.isEmpty()
                            ? QStringLiteral("Check out my %1 recipe collection on Orzola").arg(collection->Name())
                            : QStringLiteral("Check out my %1 recipe collection on Orzola: %2")
                                  .arg(collection->Name(), address);
        }
    } catch (const std::exception &e) {
        // Errors are logged and not passed on, so control still reaches Complete below and the
        // sheet gets whatever was filled in before.
        qCWarning(lcMyZofs) << "The collection's share content is incomplete:" << e.what();
    } catch (...) {
        qCWarning(lcMyZofs) << "The collection's share content is incomplete";
    }
    // Ends the animation that shareCollectionAsync started and left running for the sheet.
    if (alive)
        SetIsPotAnimationVisible(false);
    // Outside the check above, because the request must be completed even if the page no longer
    // exists.
    deferral->Complete();
}

} // namespace Orzola::ViewModels::Screens
