/*
 * Runs the recipe screen from activation to leaving it: finds the recipe, keeps its saved state
 * and collections in step with the sign-in, and fills the share request. Activation takes the
 * recipe from the navigation parameter, either as a list's own item or as an identifier to fetch,
 * and then settles the sign-in. The asynchronous steps outlive single calls, so those that load
 * for a visit carry its number and drop their result once _visit has moved on, while others check
 * only that the page still exists. Collection taps record their running calls in _collectionCalls,
 * which blocks a second tap on the same row and holds off refreshes of the recipe.
 */
#include "ViewModels/Screens/RecipeDetailViewModel.h"

#include "Models/Messages/CollectionsClearMessage.h"
#include "Models/Messages/CollectionsLoadedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Platform/DataRequestDeferral.h"
#include "Platform/DataTransferManager.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/Recipes/IRecipeService.h"
#include "Services/Server/ServiceFailure.h"
#include "Settings/Constants.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"
#include "ViewModels/Partials/RecipeNutritionViewModel.h"
#include "ViewModels/ShareEmail.h"
#include "ViewModels/ViewModelsLogging.h"
#include "ViewModels/WebAddress.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <optional>

namespace Orzola::ViewModels::Screens {

using Entities::CollectionViewModel;
using Entities::RecipeViewModel;

namespace {

const QString pageName = QStringLiteral("Recipe Details");
const QString recipePath = QStringLiteral("recipe");
const QString blankPage = QStringLiteral("about:blank");

} // namespace

// authService and analyticsService are copied into the base because the heart's view model needs
// them again further down. That view model is built from _collectionsService and _repository,
// which works only while both members are declared before _zoffViewModel in the class.
RecipeDetailViewModel::RecipeDetailViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                             std::shared_ptr<IAuthenticationService> authService,
                                             std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                             std::shared_ptr<IAnalyticsService> analyticsService,
                                             std::shared_ptr<ICollectionsService> collectionsService,
                                             std::shared_ptr<IRecipeService> recipeService,
                                             std::shared_ptr<IRepository> repository, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), authService, std::move(eventAggregator), analyticsService,
                          parent)
    , _collectionsService(std::move(collectionsService))
    , _repository(std::move(repository))
    , _recipeService(std::move(recipeService))
    , _zoffViewModel(
          std::make_unique<Partials::ZoffViewModel>(_collectionsService, authService, analyticsService, _repository))
{
    SetCurrentState(CategoryClosedState);
    // The heart signs in through its own prompt; the page then follows that sign-in.
    connect(_zoffViewModel.get(), &Mvvm::PropertyChangedBase::PropertyChanged, this,
            [this](const QString &propertyName) {
                // Reacts only to a sign-in the page has not recorded yet. The methods here that
                // learn of a sign-in themselves set _isUserLoggedIn before they tell the heart, so
                // their own update does not start this a second time.
                if (propertyName == QLatin1String("IsUserLoggedIn") && _zoffViewModel->IsUserLoggedIn() &&
                    !_isUserLoggedIn && IsActive())
                    Mvvm::Execute::FireAndForget(followSignInAsync(_visit));
            });
}

RecipeDetailViewModel::~RecipeDetailViewModel() = default;

void RecipeDetailViewModel::SetRecipe(std::shared_ptr<RecipeViewModel> value)
{
    // Compares the pointers, not the recipes: setting the same item again raises no signal, even
    // if its content has changed.
    if (_recipe == value)
        return;
    _recipe = std::move(value);
    NotifyOfPropertyChange(QStringLiteral("Recipe"));
    // CollectionsInWriting filters by the shown recipe, so its value can change with the recipe
    // although no call has started or ended.
    Q_EMIT CollectionsInWritingChanged();
}

// Picks the shown recipe's entries out of all running calls. With recipe "42" on show and the
// calls "42/dinner", "7/soups" and "42/baking" running, the result is "baking", "dinner".
QStringList RecipeDetailViewModel::CollectionsInWriting() const
{
    QStringList urlNames;
    if (!_recipe)
        return urlNames;
    // The slash belongs to the prefix: without it, recipe "4" would also match the calls of recipe
    // "42".
    const QString prefix = _recipe->ServerId() + QLatin1Char('/');
    for (const QString &call : _collectionCalls) {
        if (call.startsWith(prefix))
            urlNames.append(call.mid(prefix.size()));
    }
    // A QSet has no fixed order; sorting gives the same list for the same running calls.
    urlNames.sort();
    return urlNames;
}

bool RecipeDetailViewModel::CanChangeCollection(QObject *item) const
{
    const auto *collection = qobject_cast<CollectionViewModel *>(item);
    // Collections without a value means unknown, which is not the same as an empty list: with an
    // empty list a tap can add, with an unknown one nobody can tell whether it should add or
    // remove.
    if (!collection || !_recipe || !_recipe->Entity().Collections)
        return false;
    return !_collectionCalls.contains(_recipe->ServerId() + QLatin1Char('/') + collection->UrlName());
}

QList<Partials::RecipeDetailBaseViewModel *> RecipeDetailViewModel::RecipeDetails() const
{
    return _recipe ? _recipe->Details() : QList<Partials::RecipeDetailBaseViewModel *>{};
}

QVariantList RecipeDetailViewModel::RecipeDetailObjects() const
{
    QVariantList objects;
    for (Partials::RecipeDetailBaseViewModel *detail : RecipeDetails())
        objects.append(QVariant::fromValue<QObject *>(detail));
    return objects;
}

void RecipeDetailViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    // Every coroutine started for an earlier visit now holds an outdated number and stops at its
    // next check.
    const quint64 visit = ++_visit;
    _sharing.Attach();
    // A kept page comes back with another parameter: nothing of the last visit may show.
    SetCurrentState(CategoryClosedState);
    SetIsNoRecipeVisible(false);
    // Stays off until loadSessionAsync has set the sign-in state, so the heart does not animate
    // while the page is being set up.
    _zoffViewModel->SetIsAnimationEnabled(false);
    Mvvm::Execute::FireAndForget(activateAsync(visit));
}

void RecipeDetailViewModel::OnDeactivate(bool close)
{
    // Ends the visit at once, so a load still under way can no longer put a recipe or a sign-in
    // state on the page that was left.
    ++_visit;
    _sharing.Detach();
    if (_recipe)
        _recipe->RecipeDirectionsViewModel()->SetSourceRecipeUrl(blankPage);
    SetCurrentState(CategoryClosedState);
    ScreenBaseViewModel::OnDeactivate(close);
}

void RecipeDetailViewModel::Reload()
{
    // Keeps the current visit number, unlike an activation: loads already running for this visit
    // stay valid.
    Mvvm::Execute::FireAndForget(reloadAsync(_visit));
}

// Works in order, each step needing the one before: first the sign-in, then the recipe as that
// sign-in holds it, then the open panel's rows. Signed out, only the first step has an effect.
QCoro::Task<> RecipeDetailViewModel::reloadAsync(quint64 visit)
{
    QPointer<RecipeDetailViewModel> alive(this);
    QCoro::Task<bool> loaded = loadSessionAsync(visit);
    const bool shown = co_await loaded;
    // The recipe shown is read again: its heart, count and collections may have changed since.
    if (shown && alive && _isUserLoggedIn) {
        QCoro::Task<> read = readKnownStateAsync(visit);
        co_await read;
    }
    // An open panel lists the collections of the sign-in now current.
    if (shown && alive && _visit == visit && _isUserLoggedIn && _currentState == CategoryOpenState) {
        QCoro::Task<> listed = showCollectionsAsync();
        co_await listed;
    }
}

QCoro::Task<> RecipeDetailViewModel::activateAsync(quint64 visit)
{
    QPointer<RecipeDetailViewModel> alive(this);
    if (std::shared_ptr<RecipeViewModel> listed = ParameterAs<RecipeViewModel>()) {
        // The list's own item: what changes here shows in the list too.
        showRecipe(std::move(listed));
    } else {
        // A kept page may still hold the last visit's recipe. loadSessionAsync fetches by
        // identifier only while there is none, so it has to go first.
        SetRecipe(nullptr);
        SetIsRecipeUnavailable(false);
        NotifyOfPropertyChange(QStringLiteral("RecipeDetails"));
    }
    QCoro::Task<bool> loaded = loadSessionAsync(visit);
    const bool shown = co_await loaded;
    // A visit that ended, failed or found its recipe gone is not counted. One that merely has no
    // recipe, as after a declined sign-in, still is.
    if (shown && alive)
        _analyticsService->SendPageVisit(pageName);
}

// Shared by activation and Reload. It fetches the recipe only if none is shown and the parameter
// is an identifier, then brings the page and the heart to the current sign-in. A failed fetch,
// other than a recipe that was not found, leaves as an exception before the sign-in is looked at.
QCoro::Task<bool> RecipeDetailViewModel::loadSessionAsync(quint64 visit)
{
    QPointer<RecipeDetailViewModel> alive(this);
    // Tests the pointer before reading _visit, since the page may be destroyed while a call is
    // awaited. It is asked again after each await that is followed by a change to the page.
    const auto current = [&alive, visit] { return alive && alive->_visit == visit; };
    const std::shared_ptr<IAuthenticationService> auth = _authService;

    // A list's item arrives as a view model, not a string, and gives an empty identifier here.
    const QString recipeId = Parameter().typeId() == QMetaType::QString ? Parameter().toString() : QString();
    if (!_recipe && !recipeId.isEmpty()) {
        SetIsRecipeUnavailable(false);
        std::exception_ptr failure;
        std::shared_ptr<RecipeViewModel> found;
        try {
            QCoro::Task<std::shared_ptr<RecipeViewModel>> loaded = loadByIdAsync(recipeId, visit);
            found = co_await loaded;
        } catch (...) {
            failure = std::current_exception();
        }
        // Comes before the failure is looked at: an error that belongs to a visit already over is
        // dropped without an alert.
        if (!current())
            co_return false;
        if (failure) {
            SetIsNoRecipeVisible(true);
            // Trying again would not help: the page says so instead of a server error.
            if (ServiceFailure::StatusOf(failure) == ServiceFailure::NotFoundStatus) {
                SetIsRecipeUnavailable(true);
                co_return false;
            }
            std::rethrow_exception(failure);
        }
        // Nothing found without a failure means that the user did not sign in or the service
        // returned no recipe; the page then shows that it has none.
        if (found)
            showRecipe(std::move(found));
    }
    SetIsNoRecipeVisible(!_recipe);

    // Asked even after loadByIdAsync has checked, because that call may have led to a sign-in and
    // returns only the recipe.
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (!current())
        co_return false;
    // Set before the heart's own flag: the handler connected in the constructor would otherwise
    // take this for a sign-in made at the heart and read the recipe once more.
    SetIsUserLoggedIn(loggedIn);
    _zoffViewModel->SetIsUserLoggedIn(loggedIn);
    _zoffViewModel->SetIsAnimationEnabled(true);
    // Signed out, nothing shows as saved.
    if (!loggedIn && _recipe)
        _recipe->SetIsZoffed(false);
    co_return true;
}

QCoro::Task<> RecipeDetailViewModel::followSignInAsync(quint64 visit)
{
    // Has to come first, as readKnownStateAsync returns at once while the page counts as signed
    // out.
    SetIsUserLoggedIn(true);
    try {
        QCoro::Task<> read = readKnownStateAsync(visit);
        co_await read;
    } catch (...) {
        // The sign-in stands; the page shows what it showed, as a panel whose recipe could not
        // be read again does.
        qCInfo(lcMyZofs) << "The recipe could not be read for the new sign-in";
    }
}

// Asks the service for the recipe and takes over its answer only if nothing has changed on the
// page since the question. A failing call throws to the caller: followSignInAsync swallows it,
// reloadAsync lets it through.
QCoro::Task<> RecipeDetailViewModel::readKnownStateAsync(quint64 visit)
{
    QPointer<RecipeDetailViewModel> alive(this);
    // Held for the whole call, both to keep the recipe alive and to notice afterwards that the
    // page has moved on to another one.
    const std::shared_ptr<RecipeViewModel> recipe = _recipe;
    if (!recipe || !_isUserLoggedIn)
        co_return;
    const std::shared_ptr<IRecipeService> recipes = _recipeService;
    // What the page shows as it asks: a tap meanwhile is newer than the answer.
    const Orzola::Recipe asked = recipe->Entity();
    QCoro::Task<std::optional<Orzola::Recipe>> fetched = recipes->GetById(recipe->ServerId());
    const std::optional<Orzola::Recipe> known = co_await fetched;
    if (!alive || _visit != visit || _recipe != recipe || !_isUserLoggedIn || !known)
        co_return;
    const Orzola::Recipe now = recipe->Entity();
    // If the heart was off when asked and has been tapped on since, the answer may still say off
    // and would undo the tap. A running collection call counts as well, because the recipe's own
    // list changes only after that call has returned.
    if (now.IsZoffed != asked.IsZoffed || now.Collections != asked.Collections || !CollectionsInWriting().isEmpty())
        co_return;
    // An open panel ticks them anew as it is listed again, after this.
    recipe->TakeKnownState(*known);
}

// Takes the identifier by value, so that it lives in the coroutine through every await. Returns
// null when the visit ended, nobody signed in or the service has no such recipe; errors of the
// fetch pass to loadSessionAsync.
QCoro::Task<std::shared_ptr<RecipeViewModel>> RecipeDetailViewModel::loadByIdAsync(QString recipeId, quint64 visit)
{
    QPointer<RecipeDetailViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    const std::shared_ptr<IRecipeService> recipes = _recipeService;
    // The service refuses without a user, which would only end in a server-error alert.
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    bool loggedIn = co_await checked;
    if (!loggedIn) {
        // Without this check a page already left could still open the sign-in prompt over the next
        // one.
        if (!alive || alive->_visit != visit)
            co_return std::shared_ptr<RecipeViewModel>();
        QCoro::Task<bool> signedIn = signInFirstAsync();
        loggedIn = co_await signedIn;
    }
    if (!loggedIn || !alive || alive->_visit != visit)
        co_return std::shared_ptr<RecipeViewModel>();
    QCoro::Task<std::optional<Orzola::Recipe>> fetched = recipes->GetById(recipeId);
    const std::optional<Orzola::Recipe> recipe = co_await fetched;
    if (!recipe)
        co_return std::shared_ptr<RecipeViewModel>();
    co_return std::make_shared<RecipeViewModel>(*recipe, ItemSizeById);
}

// The details are loaded before RecipeDetails is announced, since whoever reads that property gets
// the recipe's tabs as they are at that moment.
void RecipeDetailViewModel::showRecipe(std::shared_ptr<RecipeViewModel> recipe)
{
    SetRecipe(recipe);
    recipe->LoadDetails();
    NotifyOfPropertyChange(QStringLiteral("RecipeDetails"));
    _recipeService->SaveLastRecipeViewedInDetail(recipe->Entity());
}

// The dialog's result is not used; whether somebody signed in is asked of the service once the
// dialog has closed. After the await only the local copy of the service is touched, so the page
// may be gone by then.
QCoro::Task<bool> RecipeDetailViewModel::signInFirstAsync()
{
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<std::shared_ptr<Partials::Alerts::LoginAlertViewModel>> shown =
        DialogManager::ShowDialogAsync<Partials::Alerts::LoginAlertViewModel>();
    co_await shown;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    co_return co_await checked;
}

void RecipeDetailViewModel::CategorizeRecipe()
{
    Mvvm::Execute::FireAndForget(categorizeRecipeAsync());
}

QCoro::Task<> RecipeDetailViewModel::categorizeRecipeAsync()
{
    // Closing needs neither a sign-in nor a service, so it happens before the first await.
    if (_currentState != CategoryClosedState) {
        SetCurrentState(CategoryClosedState);
        co_return;
    }
    QPointer<RecipeDetailViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;

    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    bool loggedIn = co_await checked;
    if (!alive)
        co_return;
    SetIsUserLoggedIn(loggedIn);
    _zoffViewModel->SetIsUserLoggedIn(loggedIn);
    if (!loggedIn) {
        QCoro::Task<bool> signedIn = signInFirstAsync();
        loggedIn = co_await signedIn;
        if (!alive)
            co_return;
        // As in loadSessionAsync, the page's flag goes first; followSignInAsync is then called
        // once, from here, and can be awaited before the panel opens.
        SetIsUserLoggedIn(loggedIn);
        _zoffViewModel->SetIsUserLoggedIn(loggedIn);
        if (!loggedIn)
            co_return;
        // Signed in here: the recipe shows as this sign-in holds it before the panel opens.
        QCoro::Task<> followed = followSignInAsync(_visit);
        co_await followed;
        if (!alive)
            co_return;
    }
    // The panel opens before its rows are read, so a slow service delays the rows and not the
    // opening.
    SetCurrentState(CategoryOpenState);
    QCoro::Task<> shown = showCollectionsAsync();
    co_await shown;
}

// Reuses the rows already loaded unless the service reports a new user or there are none.
// Afterwards it fills in the shown recipe's collections if they are unknown, and announces the
// result.
QCoro::Task<> RecipeDetailViewModel::showCollectionsAsync()
{
    QPointer<RecipeDetailViewModel> alive(this);
    const std::shared_ptr<ICollectionsService> collections = _collectionsService;
    const std::shared_ptr<Mvvm::EventAggregator> events = _eventAggregator;
    if (collections->IsNewUserForRecipeDetail() || _collections.size() == 0) {
        collections->SetIsNewUserForRecipeDetail(false);
        _collections.Clear();
        // Empties the service's list along with the page's own, so that the read below does not
        // start from the collections of an earlier sign-in.
        collections->ClearMyZofCategories();
        QCoro::Task<ICollectionsService::CollectionList> read = collections->GetMyZofCategoriesAsync();
        const ICollectionsService::CollectionList list = co_await read;
        if (!alive)
            co_return;
        // Without a list the panel stays empty, and the next opening reads again because the size
        // is still 0.
        if (list) {
            for (const Collection &collection : *list) {
                if (collection.UrlName != Constants::ALL_ZOFS)
                    _collections.Add(std::make_shared<CollectionViewModel>(collection));
            }
        }
    }
    // A recipe listed to a signed-out user came without the collections holding it, and a tap
    // on a row could neither add nor remove it: they are asked for now.
    if (const std::shared_ptr<RecipeViewModel> recipe = _recipe; recipe && !recipe->Entity().Collections) {
        const std::shared_ptr<IRecipeService> recipes = _recipeService;
        std::optional<Orzola::Recipe> known;
        try {
            QCoro::Task<std::optional<Orzola::Recipe>> fetched = recipes->GetById(recipe->ServerId());
            known = co_await fetched;
        } catch (...) {
            // Unknown they stay; the panel shows none ticked, as before.
        }
        if (!alive)
            co_return;
        // The second look at the recipe matters: its collections may have become known while the
        // call ran, and those are the newer ones.
        if (known && known->Collections && !recipe->Entity().Collections) {
            // Starts from the recipe as it is now and replaces only the collections, so a heart
            // tapped during the call keeps its state.
            Orzola::Recipe changed = recipe->Entity();
            changed.Collections = known->Collections;
            recipe->SetEntity(changed);
        }
    }
    // Sent last, when both the rows and the recipe's collections are in place, and also when the
    // recipe could not be read.
    events->PublishOnUIThread(CollectionsLoadedMessage{});
}

void RecipeDetailViewModel::CollectionHeaderClick()
{
    const std::shared_ptr<RecipeViewModel> recipe = _recipe;
    if (!recipe)
        return;
    // An unknown state counts as not saved, so the first tap saves the recipe.
    recipe->SetIsZoffed(!recipe->IsZoffed().value_or(false));
    if (!recipe->IsZoffed().value_or(false)) {
        Orzola::Recipe unsaved = recipe->Entity();
        // A recipe no longer saved is in no collection. An unknown list stays unknown, so a later
        // opening of the panel still asks for it.
        if (unsaved.Collections) {
            unsaved.Collections->clear();
            recipe->SetEntity(unsaved);
        }
        _eventAggregator->PublishOnUIThread(CollectionsClearMessage{});
    }
    Mvvm::Execute::FireAndForget(_zoffViewModel->ZoffRecipe(recipe));
}

void RecipeDetailViewModel::CollectionItemClick(QObject *item)
{
    auto *collection = qobject_cast<CollectionViewModel *>(item);
    if (!collection)
        return;
    Mvvm::Execute::FireAndForget(collectionItemClickAsync(collection));
}

// Saves the recipe first if needed, then adds or removes it, and changes the recipe's list and the
// row's count only after the service has answered. The row is held weakly because
// showCollectionsAsync may clear the rows while a call runs.
QCoro::Task<> RecipeDetailViewModel::collectionItemClickAsync(QPointer<CollectionViewModel> collection)
{
    // A second tap would undo the first one before the service has answered it.
    if (!CanChangeCollection(collection))
        co_return;
    // Copied now, since the row may no longer exist when the calls return.
    const QString urlName = collection->UrlName();
    const std::shared_ptr<RecipeViewModel> recipe = _recipe;
    const QString call = recipe->ServerId() + QLatin1Char('/') + urlName;
    // Entered before the first await, so a second tap on this row already finds it. Taps on other
    // rows, or on this row for another recipe, have keys of their own and go through.
    _collectionCalls.insert(call);
    Q_EMIT CollectionsInWritingChanged();
    QPointer<RecipeDetailViewModel> alive(this);
    const std::shared_ptr<ICollectionsService> collections = _collectionsService;
    std::exception_ptr failure;
    try {
        bool isAdded = false;
        if (recipe->IsZoffed().value_or(false)) {
            // The list surely has a value here: CanChangeCollection has required it, and nothing
            // has been awaited since. A recipe not yet saved skips this and is always added.
            isAdded = recipe->Entity().Collections->contains(urlName);
        } else {
            // Adding to a collection saves the recipe first.
            recipe->SetIsZoffed(true);
            QCoro::Task<> zoffed = _zoffViewModel->ZoffRecipe(recipe);
            co_await zoffed;
        }
        const QString serverId = recipe->ServerId();
        const QString imagePath = recipe->ImagePath();
        if (isAdded) {
            QCoro::Task<> removed = collections->RemoveRecipeFromCollection(urlName, serverId, imagePath);
            co_await removed;
        } else {
            QCoro::Task<> added = collections->AddRecipeToCollection(urlName, serverId, imagePath);
            co_await added;
        }
        // Read again after the call instead of before it. If "dinner" and "baking" are added at
        // the same time, the second to return finds the first already listed and appends to it; an
        // older copy would lose one.
        Orzola::Recipe changed = recipe->Entity();
        if (!changed.Collections)
            changed.Collections = QStringList{};
        if (isAdded)
            changed.Collections->removeAll(urlName);
        else
            changed.Collections->append(urlName);
        recipe->SetEntity(changed);
        // The panel's count would otherwise stay as loaded until the panel loads again.
        if (collection)
            collection->SetRecipeCount(std::max(0, collection->RecipeCount() + (isAdded ? -1 : 1)));
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, or the row would stay blocked. The service and the
    // recipe are held by the coroutine itself, so a call also finishes when the page has gone.
    if (alive) {
        _collectionCalls.remove(call);
        Q_EMIT CollectionsInWritingChanged();
    }
    if (failure) {
        // The panel's box flipped at the tap; it shows again what the service holds.
        if (alive)
            _eventAggregator->PublishOnUIThread(CollectionsLoadedMessage{});
        std::rethrow_exception(failure);
    }
}

void RecipeDetailViewModel::ShareRecipe()
{
    // Only opens the share window; the content is supplied later by OnDataRequested, while
    // _sharing is attached.
    Platform::DataTransferManager::ShowShareUI();
}

void RecipeDetailViewModel::OnDataRequested(Platform::DataRequest *request)
{
    if (!request)
        return;
    // Taken before any content is written and completed on every path below, so the receiver is
    // not left waiting when building the mail throws.
    const std::shared_ptr<Platform::DataRequestDeferral> deferral = request->GetDeferral();
    // A share that fails halfway carries what it has so far; it never becomes an alert.
    try {
        Platform::DataPackage &data = request->Data();
        // The title needs no recipe and comes first, so a share that fails later still carries it.
        data.Title = ShareTitle;
        if (_recipe) {
            data.Html = ShareHtml();
            data.Text = ShareText();
        }
    } catch (...) {
    }
    deferral->Complete();
}

QString RecipeDetailViewModel::ShareHtml() const
{
    if (!_recipe)
        return {};
    const RecipeViewModel &recipe = *_recipe;
    const QString name = ShareEmail::Escape(recipe.Name());
    const QString appLink = ShareEmail::Escape(Constants::SHARE_SHORT_URL());
    // Only a web address becomes the picture; anything else would make the receiver fetch it.
    const QString image = IsWebAddress(recipe.Entity().ImagePath) ? recipe.Entity().ImagePath : QString();
    QString html = ShareEmail::Opening();
    // All values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a recipe named "Rye %1" would have its own text taken for a marker.
    html += QStringLiteral("<table width=\"80%\" align=\"center\"><tbody><tr><td colspan=\"2\" style=\"%1\">Hi,<br>"
                           "I just found this great recipe using the free <a style=\"%2\" href=\"%3\">%4</a>. "
                           "Orzola is a great way to find recipe inspiration. You should definitely "
                           "<a style=\"%2\" href='%3'>try it out</a>.<br></td></tr>")
                .arg(ShareEmail::TextStyle, ShareEmail::LinkStyle, appLink, ShareEmail::AppName);
    html += QStringLiteral("<tr><td colspan=\"2\" style=\"%1\"><br><br><b style=\"color:black\">%2</b><br>%3</td></tr>")
                .arg(ShareEmail::TextStyle, name, ShareEmail::Escape(recipe.SourceName()));
    html += QStringLiteral("<tr><td colspan=\"2\" style=\"%1\"><img style=\"vertical-align:top\" src=\"%2\" "
                           "width=\"100%\" alt=\"%3\"><br><br>")
                .arg(ShareEmail::TextStyle, ShareEmail::Escape(image), name);
    html += QStringLiteral("<b style=\"color:black\">Ingredients</b><ul style=\"%1\">").arg(ShareEmail::TextStyle);
    const Partials::RecipeIngredientsViewModel *ingredients = recipe.RecipeIngredientsViewModel();
    for (const std::shared_ptr<Partials::IngredientViewModel> &ingredient : ingredients->Ingredients())
        html += QStringLiteral("<li>") + ShareEmail::Escape(ingredient->DisplayLine()) + QStringLiteral("</li>");
    html += QStringLiteral("</ul><br>");
    const Partials::RecipeDirectionsViewModel *directions = recipe.RecipeDirectionsViewModel();
    html += QStringLiteral("Total Time %1 %2<br>")
                .arg(ShareEmail::Escape(directions->Value()), ShareEmail::Escape(directions->Unit()));
    html += QStringLiteral("Servings %1<br><br>").arg(ingredients->NumberOfServings());
    html += QStringLiteral("<b>View Recipe on <a style=\"%1\" href=\"%2\">Orzola</a></b></td></tr>")
                .arg(ShareEmail::LinkStyle,
                     ShareEmail::Escape(ShareEmail::WebSiteAddress({recipePath, recipe.ServerId()})));
    html += ShareEmail::Closing();
    return html;
}

// Plain text, so the name and the address go in unescaped, unlike in ShareHtml.
QString RecipeDetailViewModel::ShareText() const
{
    if (!_recipe)
        return {};
    return QStringLiteral("I just found this great recipe using the Orzola Linux app: %1 %2. Download the free Orzola "
                          "App - %3.")
        .arg(_recipe->Name(), ShareEmail::WebSiteAddress({recipePath, _recipe->ServerId()}),
             Constants::SHARE_SHORT_URL());
}

void RecipeDetailViewModel::NavigateBack()
{
    // Without a navigation service there is nothing to go back to either, and the application is
    // left.
    if (_navigationService && _navigationService->CanGoBack())
        _navigationService->GoBack();
    else
        leaveApplication();
}

void RecipeDetailViewModel::leaveApplication()
{
    // Through the window, so that the application suspends before it quits.
    bool closed = false;
    // topLevelWindows returns a list of its own, so closing windows does not disturb the loop.
    // Hidden windows do not count: if no window is visible, the application quits directly.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            window->close();
            closed = true;
        }
    }
    if (!closed)
        QCoreApplication::quit();
}

void RecipeDetailViewModel::SendPageVisit(const QString &name)
{
    _analyticsService->SendPageVisit(name);
}

void RecipeDetailViewModel::Handle(const DataRequestedClearMessage &)
{
    // Gives up the share handler until DataRequestedReaddMessage attaches it again; the visit and
    // the recipe shown are not affected.
    _sharing.Detach();
}

void RecipeDetailViewModel::Handle(const DataRequestedReaddMessage &)
{
    _sharing.Attach();
}

} // namespace Orzola::ViewModels::Screens
