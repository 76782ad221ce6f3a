/*
 * Fills the page of the signed-in user's collections and keeps its counts, preview pictures and
 * empty state in step. Activation checks the sign-in first, then either loads the list from
 * nothing, refreshes the counts of the collections already shown, or offers the login dialog. A
 * full load only appends, so its callers clear the list beforehand, and the loading flag keeps two
 * loads from appending side by side. The work runs in coroutines: each holds a QPointer to the
 * view model and tests it after a wait before touching members again, and works on local copies of
 * the services it awaits.
 */
#include "ViewModels/Screens/MyZofsCategoryViewModel.h"

#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Screens/MyZofsViewModel.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>

namespace Orzola::ViewModels::Screens {

using Entities::CollectionViewModel;

namespace {

// Clears the flag however the load ends, so that a failed load does not block the next one.
class LoadingReset
{
public:
    explicit LoadingReset(std::function<void()> reset)
        : m_reset(std::move(reset))
    {
    }
    ~LoadingReset() { m_reset(); }
    // A copy would run the reset a second time, and possibly while the load is still going on.
    LoadingReset(const LoadingReset &) = delete;
    LoadingReset &operator=(const LoadingReset &) = delete;

private:
    std::function<void()> m_reset;
};

} // namespace

MyZofsCategoryViewModel::MyZofsCategoryViewModel(std::shared_ptr<IAuthenticationService> authService,
                                                 std::shared_ptr<Mvvm::NavigationService> navigationService,
                                                 std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                                 std::shared_ptr<IAnalyticsService> analyticsService,
                                                 std::shared_ptr<ICollectionsService> collectionsService,
                                                 std::shared_ptr<IRecipeService> recipeService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), std::move(authService), std::move(eventAggregator),
                          std::move(analyticsService), parent)
    , _collectionsService(std::move(collectionsService))
    , _recipeService(std::move(recipeService))
{
}

MyZofsCategoryViewModel::~MyZofsCategoryViewModel() = default;

void MyZofsCategoryViewModel::CategoryItemClick(QObject *clickedItem)
{
    // The cast yields null for a null item as well as for an object of another type, so both end
    // in the return below.
    const auto *collection = qobject_cast<CollectionViewModel *>(clickedItem);
    if (!collection)
        return;
    // This screen outlives the shell it was first shown in: it navigates in the frame the
    // container names now, not in one that may be gone.
    std::shared_ptr<Mvvm::NavigationService> navigation = _navigationService;
    if (const auto container = Mvvm::IoC::TryContainer(); container && container->HasHandler<Mvvm::NavigationService>())
        navigation = container->GetInstance<Mvvm::NavigationService>();
    if (navigation)
        navigation->NavigateToViewModel<MyZofsViewModel>(collection->Name());
}

void MyZofsCategoryViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    Mvvm::Execute::FireAndForget(activateAsync());
}

// There are three ways through. Signed out: empty the list, show the dialog, and load only if a
// second check finds a sign-in. Same user with a filled list: refresh in place, so the entries
// stay on screen. New user or empty list: start again from nothing.
QCoro::Task<> MyZofsCategoryViewModel::activateAsync()
{
    QPointer<MyZofsCategoryViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    const std::shared_ptr<IAnalyticsService> analytics = _analyticsService;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (!alive)
        co_return;

    if (!loggedIn) {
        _collections.Clear();
        _collectionsService->ClearMyZofCategories();
        // Nothing is loaded on this path unless the user signs in, so the empty state has to be
        // worked out here.
        updateIsEmpty();
        QCoro::Task<std::shared_ptr<Partials::Alerts::LoginAlertViewModel>> shown =
            DialogManager::ShowDialogAsync<Partials::Alerts::LoginAlertViewModel>();
        co_await shown;
        // The dialog's own result is not used; asking again tells whether a sign-in took place
        // while it was open.
        QCoro::Task<bool> checkedAgain = auth->CheckLoggedInLocallyAsync();
        const bool signedIn = co_await checkedAgain;
        if (!alive)
            co_return;
        if (signedIn)
            Mvvm::Execute::FireAndForget(loadCollections());
    } else if (!_collectionsService->IsNewUserForMyZofs() && !_collections.isEmpty()) {
        Mvvm::Execute::FireAndForget(refreshCollections());
    } else {
        // The mark is taken back before the load, so that the next visit can take the refresh
        // branch instead of clearing the list again.
        _collectionsService->SetIsNewUserForMyZofs(false);
        _collections.Clear();
        _collectionsService->ClearMyZofCategories();
        Mvvm::Execute::FireAndForget(loadCollections());
    }
    analytics->SendPageVisit(QStringLiteral("Collection Details"));
}

// Appends the service's collections to the list. A call made while another load runs returns at
// once, since both would append and each collection would appear twice. A null answer adds
// nothing.
QCoro::Task<> MyZofsCategoryViewModel::loadCollections()
{
    if (_isLoadingCollections)
        co_return;
    QPointer<MyZofsCategoryViewModel> alive(this);
    setIsLoadingCollections(true);
    // Lowering the flag also recomputes IsEmpty, so this has to run after the list is filled. As a
    // local object it does so on return and on an exception alike. The lambda tests its own
    // QPointer because the view model may be gone by then.
    const LoadingReset reset([alive] {
        if (alive)
            alive->setIsLoadingCollections(false);
    });
    const std::shared_ptr<ICollectionsService> service = _collectionsService;
    QCoro::Task<ICollectionsService::CollectionList> answered = service->GetMyZofCategoriesAsync();
    const ICollectionsService::CollectionList collections = co_await answered;
    if (!alive)
        co_return;
    if (collections) {
        for (const Collection &collection : std::as_const(*collections))
            _collections.Add(std::make_shared<CollectionViewModel>(collection));
    }
    loadImages();
}

// Updates the entries on show without clearing them, and without raising the loading flag.
// Collections are matched by UrlName; one that is not yet in the list is skipped, and one missing
// from the answer stays. A null answer leaves the page as it is.
QCoro::Task<> MyZofsCategoryViewModel::refreshCollections()
{
    QPointer<MyZofsCategoryViewModel> alive(this);
    const std::shared_ptr<ICollectionsService> service = _collectionsService;
    QCoro::Task<ICollectionsService::CollectionList> answered = service->GetMyZofCategoriesAsync();
    const ICollectionsService::CollectionList collections = co_await answered;
    if (!alive || !collections)
        co_return;
    bool changed = false;
    for (const Collection &collection : std::as_const(*collections)) {
        const auto shown = std::find_if(_collections.begin(), _collections.end(), [&collection](const auto &entry) {
            return entry->Entity().UrlName == collection.UrlName;
        });
        // The count decides whether an entry is touched: shown with 4 recipes and answered with 6,
        // it takes the new entity and count; answered with 4, it is left alone.
        if (shown == _collections.end() || (*shown)->RecipeCount() == collection.TotalCount)
            continue;
        (*shown)->SetEntity(collection);
        (*shown)->SetRecipeCount(collection.TotalCount);
        changed = true;
    }
    // A replaced entity may bring other pictures, and one collection's choice affects those before
    // it, so the choice is made anew for the whole list.
    if (changed)
        loadImages();
    updateIsEmpty();
}

void MyZofsCategoryViewModel::loadImages()
{
    // From the last collection to the first: each prefers a picture that no later one shows.
    QList<std::optional<QString>> choices;
    QStringList taken;
    for (qsizetype i = _collections.size() - 1; i >= 0; --i) {
        const QStringList &images = _collections.at(i)->Entity().RecipeImages;
        std::optional<QString> choice;
        // A collection whose first picture is null gets none, even if later ones exist.
        if (!images.isEmpty() && !images.first().isNull()) {
            choice = images.first();
            if (images.size() > 1) {
                // With A [x], B [x, y] and C [x, y], the walk begins at C, which takes x. B finds
                // x taken and gets y. A has a single picture and repeats x. When every picture is
                // taken, the first one stays the choice.
                const auto untaken = std::find_if(images.cbegin(), images.cend(), [&taken](const QString &image) {
                    return !image.isNull() && !taken.contains(image);
                });
                if (untaken != images.cend())
                    choice = *untaken;
            }
        }
        if (choice)
            taken.append(*choice);
        // The walk runs backwards, so prepending leaves choices in list order for the loop below.
        choices.prepend(choice);
    }
    for (qsizetype i = 0; i < _collections.size(); ++i)
        _collections.at(i)->SetImagePath(choices.at(i).value_or(QStringLiteral("")));
}

// The flag has to change before updateIsEmpty reads it: raising it hides the empty state during a
// load, lowering it lets the state be judged by the list.
void MyZofsCategoryViewModel::setIsLoadingCollections(bool value)
{
    Set(_isLoadingCollections, value, QStringLiteral("IsLoadingCollections"));
    updateIsEmpty();
}

void MyZofsCategoryViewModel::updateIsEmpty()
{
    // Recipes count here, not collections: counts of 0 and 0 make the page empty, 0 and 3 do not.
    const bool anyRecipe = std::any_of(_collections.begin(), _collections.end(),
                                       [](const auto &collection) { return collection->RecipeCount() > 0; });
    Set(_isEmpty, !_isLoadingCollections && !anyRecipe, QStringLiteral("IsEmpty"));
}

void MyZofsCategoryViewModel::Reload()
{
    Mvvm::Execute::FireAndForget(reloadAsync());
}

// Unlike an activation, this shows no dialog: signed out, it leaves the page untouched.
QCoro::Task<> MyZofsCategoryViewModel::reloadAsync()
{
    QPointer<MyZofsCategoryViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    // The loading flag is tested before the list is cleared, because loadCollections would return
    // at once and the clearing would only empty the page under the running load.
    if (!alive || !loggedIn || _isLoadingCollections)
        co_return;
    _collectionsService->SetIsNewUserForMyZofs(false);
    _collections.Clear();
    _collectionsService->ClearMyZofCategories();
    QCoro::Task<> loaded = loadCollections();
    co_await loaded;
}

} // namespace Orzola::ViewModels::Screens
