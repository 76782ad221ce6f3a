/*
 * Drives a recipe search screen: it turns a search term and the chosen filters into pages of
 * recipes, result counts and short texts that summarise the filters. Filter values live in the
 * search service; a setter stores a value there, and a confirm, toggle or reload then starts the
 * search. A search runs from selectSearchTerm through loadRecipesFromServer to the recipe list,
 * which calls back into recipeSearchingFunc for its pages. The list's generation number decides
 * whether an answer still belongs to the latest search. Coroutines hold a QPointer to the view
 * model and test it after a wait, because the screen may be gone by then.
 */
#include "ViewModels/Screens/SearchViewModel.h"

#include "Models/Messages/FilterClearMessage.h"
#include "Models/Messages/SearchNewMessage.h"
#include "Models/Messages/SearchResultsMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Services/Analytics/AnalyticsEventBuilder.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Metadata/IMetadataService.h"
#include "Services/Search/ISearchService.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"
#include "ViewModels/RecipeDragContent.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"

#include <QCoroQml>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace Orzola::ViewModels::Screens {

using Partials::Alerts::ResetFilterAlertViewModel;

namespace {

// EditDietPrefs looks the page up by this text, so the compiler will not notice when the name and
// the class drift apart.
const QString dietaryPreferencesViewModel = QStringLiteral("Orzola::ViewModels::Screens::DietaryPreferencesViewModel");
const QString lineBreaks = QStringLiteral("\r\n\r\n");

// The position in the table is the prep time value itself: 0 is "< 5 minutes", 5 is "< 30 minutes"
// and 13 is "anytime". Inserting or reordering entries changes the meaning of values already
// stored.
constexpr std::array<const char *, 14> prepTimeTexts{
    "< 5 minutes", "< 10 minutes", "< 15 minutes", "< 20 minutes", "< 25 minutes", "< 30 minutes", "< 45 minutes",
    "< 1 hour",    "< 1.5 hours",  "< 2 hours",    "< 4 hours",    "< 8 hours",    "< 12 hours",   "anytime"};

// A null text is no text yet, which differs from the empty text.
bool sameText(const QString &a, const QString &b)
{
    // Qt's == treats a null QString and an empty one as equal, so the null state has to be
    // compared separately. Without it, a change from null to empty would pass as no change and
    // send no notification.
    return a == b && a.isNull() == b.isNull();
}

QString number(double value)
{
    // The shortest form that reads back as the same double: 30.0 becomes "30" and 2.5 stays "2.5".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Truncated to a step of the table; anything outside it has no text.
QString getPrepTimeString(double value)
{
    // NaN would slip through the range test below, since its comparisons are false, and converting
    // it to an index is undefined. It has to be turned away first.
    if (!std::isfinite(value))
        return {};
    // 3.7 becomes step 3, "< 20 minutes". A value of -0.5 truncates to negative zero, which is not
    // below 0, and so gives step 0; 14 is past the end and gives the null text.
    const double step = std::trunc(value);
    if (step < 0 || step >= static_cast<double>(prepTimeTexts.size()))
        return {};
    return QString::fromLatin1(prepTimeTexts.at(static_cast<std::size_t>(step)));
}

// The comparison with noChange is exact, so a value counts as unset only when it equals the
// default to the last bit. With the format ": <%1 g/serving", 30 gives ": <30 g/serving", while
// the default gives the empty, non-null text.
QString valueText(double value, double noChange, const char *format)
{
    return value == noChange ? QStringLiteral("") : QString::fromLatin1(format).arg(number(value));
}

// Only the side of the default matters, not the distance: a value slightly above it reads the same
// as the maximum.
QString tasteText(double value, const char *less, const char *more)
{
    if (value < Constants::TASTE_DEFAULT)
        return QString::fromLatin1(less);
    if (value > Constants::TASTE_DEFAULT)
        return QString::fromLatin1(more);
    return QStringLiteral("");
}

// "a, b, " becomes "a, b"; nothing stays the empty text.
QString withoutTrailingSeparator(const QString &text)
{
    // The 2 is the length of ", ". Callers must end every entry with exactly that separator, or
    // real characters are cut off.
    return text.isEmpty() ? QStringLiteral("") : text.chopped(2);
}

// The separator goes in front of an entry when something is already there, so the result needs no
// trimming: "a" and then "b" give "a", a blank line, "b".
void appendEntry(QString &text, const QString &entry)
{
    if (!text.isEmpty())
        text += lineBreaks;
    text += entry;
}

bool isOfType(const Filter &filter, const QString &type)
{
    return filter.Type == type;
}

// An absent list and an already filled collection both leave the collection as it is, so calling
// this again cannot add duplicates.
template <typename TOption>
void appendOptions(Mvvm::BindableCollection<TOption> &collection, const std::optional<QList<TOption>> &options)
{
    // Two taps may have loaded the same options at once; the first answer fills the list.
    if (!options || !collection.isEmpty())
        return;
    for (const TOption &option : *options)
        collection.Add(option);
}

// Items from QML arrive as a QVariant holding one of the option types. The stored type must match
// exactly; it is then reduced to the plain Filter that ToggleFilter takes. Anything else, an empty
// variant included, gives nullopt, which FilterItemClick ignores.
std::optional<Filter> filterOf(const QVariant &item)
{
    if (item.metaType() == QMetaType::fromType<Filter>())
        return item.value<Filter>();
    if (item.metaType() == QMetaType::fromType<Cuisine>())
        return static_cast<Filter>(item.value<Cuisine>());
    if (item.metaType() == QMetaType::fromType<Course>())
        return static_cast<Filter>(item.value<Course>());
    if (item.metaType() == QMetaType::fromType<Technique>())
        return static_cast<Filter>(item.value<Technique>());
    return std::nullopt;
}

void registerQmlTask()
{
    // The page awaits LoadFilterOptions with then(); QML learns the task type once.
    static const bool registered = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

// authService and analyticsService are passed on as copies because several initialisers need them,
// while the pointers with a single receiver are moved. The paging callback captures this, which
// holds as long as the list owned here does not outlive the view model.
SearchViewModel::SearchViewModel(
    std::shared_ptr<Mvvm::NavigationService> navigationService, std::shared_ptr<IAuthenticationService> authService,
    std::shared_ptr<Mvvm::EventAggregator> eventAggregator, std::shared_ptr<ICollectionsService> collectionsService,
    std::shared_ptr<IAnalyticsService> analyticsService, std::shared_ptr<ISearchService> searchService,
    std::shared_ptr<IPlatformService> platformService, std::shared_ptr<IRepository> repository,
    std::shared_ptr<IMetadataService> metadataService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), authService, std::move(eventAggregator), analyticsService,
                          parent)
    , _searchService(std::move(searchService))
    , _metadataService(std::move(metadataService))
    , _recipeListViewModel(std::make_unique<Partials::PaginatedRecipeListViewModel>(
          std::move(platformService),
          [this](int start, int limit, int imageSize) { return recipeSearchingFunc(start, limit, imageSize); }))
    , _zoffViewModel(std::make_unique<Partials::ZoffViewModel>(std::move(collectionsService), authService,
                                                               analyticsService, std::move(repository)))
{
    registerQmlTask();
    _recipeListViewModel->SetPageSize(SearchPageSize);
    // Written straight to the field, so no change notification goes out during construction.
    _isWelcomeVisible = true;
}

SearchViewModel::~SearchViewModel() = default;

// --- The search --------------------------------------------------------------------------

void SearchViewModel::SetSearchTerm(const QString &value)
{
    if (sameText(_searchTerm, value))
        return;
    _searchTerm = value;
    NotifyOfPropertyChange(QStringLiteral("SearchTerm"));
    // An empty term counts as a real search only while _isEmptySearch is set. activateAsync sets
    // that flag before _isActivated, so restoring the last term keeps it, whereas a term changed
    // on the active screen clears it.
    if (_isActivated)
        _isEmptySearch = false;
}

void SearchViewModel::SetCurrentState(const QString &value)
{
    if (sameText(_currentState, value))
        return;
    _currentState = value;
    NotifyOfPropertyChange(QStringLiteral("CurrentState"));
    // Opening the panel rebuilds the summaries, since filters and preferences may have changed in
    // the service while it was closed. Setting the same state again returns above and rebuilds
    // nothing.
    if (value == FilterOpenState)
        updateFilterUI();
}

// Page source for the recipe list. Besides returning the recipes it reports the total match count,
// so the count on screen is refreshed with each page that is still current.
QCoro::Task<QList<Recipe>> SearchViewModel::recipeSearchingFunc(int start, int limit, int imageSize)
{
    // No term and no deliberate empty search means there is nothing to ask for: the page is empty
    // and the service is not called.
    if (!_isEmptySearch && _searchTerm.isEmpty())
        co_return {};
    QPointer<SearchViewModel> alive(this);
    // Remembered before the wait and compared after it. If this page was requested in generation 4
    // and a new search has moved the list to 5, the answer is dropped instead of being mixed into
    // the new results.
    const int generation = _recipeListViewModel->Recipes().Generation();
    // The local copy keeps the service alive during the wait, even when the view model and its own
    // pointer are destroyed in the meantime. The other coroutines here that wait on a service do
    // the same.
    const std::shared_ptr<ISearchService> service = _searchService;
    QCoro::Task<SearchResult> fetched = service->GetRecipesAsync(_searchTerm, start, limit, imageSize);
    SearchResult result = co_await fetched;
    // A newer search restarted the list: this page and its count belong to nobody now.
    if (!alive || generation != _recipeListViewModel->Recipes().Generation())
        co_return {};
    showResultCount(result.TotalMatchCount);
    SetIsPotAnimationVisible(false);
    co_return result.Recipes;
}

// Common entry for starting a search from ordinary code. It returns at the first wait; a failure
// ends up with FireAndForget, not with the caller.
void SearchViewModel::selectSearchTerm(const QString &searchTerm)
{
    Mvvm::Execute::FireAndForget(selectSearchTermAsync(searchTerm));
}

// The term is taken by value because the coroutine outlives the call: a reference could dangle
// after the first wait.
QCoro::Task<> SearchViewModel::selectSearchTermAsync(QString searchTerm)
{
    QPointer<SearchViewModel> alive(this);
    _eventAggregator->PublishOnUIThread(SearchNewMessage{});
    // The term has to be in place before loading, since recipeSearchingFunc reads the field and
    // not a parameter. The flags below are cleared first as well, so the outcome of the previous
    // search does not stay visible beside the new one.
    SetSearchTerm(searchTerm);
    SetHasResults(false);
    SetIsNoResultsVisible(false);
    SetIsSearchFailed(false);
    SetIsWelcomeVisible(false);
    QCoro::Task<bool> loaded = loadRecipesFromServer(searchTerm);
    const bool stillCurrent = co_await loaded;
    // A superseded search leaves the summary and the counts to the newer one.
    if (!alive || !stillCurrent)
        co_return;
    // Reached only after a successful load. A failed one leaves through the exception rethrown by
    // loadRecipesFromServer.
    updateFilterUI();
}

// Loads the first results and tells whether this search is still the latest when it finishes.
// False means that a newer search took over or the view model is gone, so the caller must leave
// the shared state alone.
QCoro::Task<bool> SearchViewModel::loadRecipesFromServer(QString searchTerm)
{
    // Clearing counts as a finished, current search, so the caller still refreshes the filter
    // summary.
    if (searchTerm.isEmpty() && !_isEmptySearch) {
        clearResults();
        co_return true;
    }
    SetIsPotAnimationVisible(true);
    if (!searchTerm.isEmpty())
        _analyticsService->SendEvent(AnalyticsEventBuilder().SearchQuery(searchTerm).Build());

    QPointer<SearchViewModel> alive(this);
    // The list starts its new generation before it first waits.
    QCoro::Task<> loading = _recipeListViewModel->LoadRecipesAsync();
    // Has to sit between starting the load and waiting for it. Read earlier, it would be the
    // previous generation and this load would look superseded; read after the wait, it could
    // already be that of a newer search.
    const int generation = _recipeListViewModel->Recipes().Generation();
    // The exception is parked here so that success and failure share the steps below: first the
    // check that the view model still exists, then hiding the pot, and only then the rethrow.
    std::exception_ptr failure;
    try {
        co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    // With the view model gone a failure is dropped too, as no screen is left to show it.
    if (!alive)
        co_return false;
    const bool stillCurrent = generation == _recipeListViewModel->Recipes().Generation();
    // The pot goes in every outcome of the latest search, a failed one included.
    if (stillCurrent)
        SetIsPotAnimationVisible(false);
    if (failure) {
        // The alert goes; the result area says what happened and offers to try again.
        if (stillCurrent)
            SetIsSearchFailed(true);
        // Rethrown for a superseded search as well; only the failed state of the result area is
        // limited to the latest one.
        std::rethrow_exception(failure);
    }
    co_return stillCurrent;
}

// Repeats the current search after a filter or sign-in change. The summaries are rebuilt first so
// they match the new filters while the results are still loading. On an inactive screen nothing
// happens, and changes already made in the service simply stay there.
void SearchViewModel::triggerReload()
{
    if (!_isActivated)
        return;
    updateFilterUI();
    selectSearchTerm(_searchTerm);
}

void SearchViewModel::showResultCount(int numberOfResults)
{
    SetIsWelcomeVisible(false);
    SetNumberOfResults(numberOfResults);
    // The order matters: the next line reads _hasResults, and publishCounts reads both result
    // fields. A count of 0 shows the no-results state, 12 hides it.
    SetHasResults(numberOfResults > 0);
    SetIsNoResultsVisible(!_hasResults);
    publishCounts();
}

// Sends the latest known numbers together. updateFilterUI maintains the filter count and
// showResultCount the result fields, and both end here, so a message can pair a fresh filter count
// with the result count of the previous search.
void SearchViewModel::publishCounts()
{
    SearchResultsMessage message;
    message.FilterCount = _filterCount;
    message.HasResults = _hasResults;
    message.ResultCount = _numberOfResults;
    _eventAggregator->PublishOnUIThread(message);
}

void SearchViewModel::clearResults()
{
    // Pages still on their way belong to the search that is gone.
    _recipeListViewModel->Recipes().StartNewGeneration();
    _recipeListViewModel->ClearExistingRecipes();
    // A load overtaken by the new generation no longer hides the pot itself, so it has to be
    // hidden here or it would keep running.
    SetIsPotAnimationVisible(false);
}

// Submitting an empty text is ignored and keeps the current results; clearing has its own message.
void SearchViewModel::Handle(const SearchSubmittedMessage &message)
{
    if (message.QueryText.isEmpty())
        return;
    selectSearchTerm(message.QueryText);
}

void SearchViewModel::Handle(const SearchClearMessage &)
{
    // A state that has not been set yet stays that way, so clearing does not force a panel
    // transition on a screen whose panel was not used.
    if (!_currentState.isEmpty())
        SetCurrentState(FilterClosedState);
    // The term becomes null, not empty. sameText tells the two apart, so a stored last search that
    // is empty but not null counts as different at the next activation and starts a search.
    SetSearchTerm(QString());
    clearResults();
    SetHasResults(false);
    SetIsNoResultsVisible(false);
    SetIsSearchFailed(false);
    SetIsWelcomeVisible(true);
}

void SearchViewModel::Handle(const FilterPanelToggleMessage &message)
{
    SetCurrentState(message.IsVisible ? FilterOpenState : FilterClosedState);
}

void SearchViewModel::Handle(const FilterPanelCloseMessage &)
{
    SetCurrentState(FilterClosedState);
}

void SearchViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    Mvvm::Execute::FireAndForget(activateAsync());
}

// Restores the last search once the sign-in state is known, so the recipe results are requested
// after the login flag has been passed on.
QCoro::Task<> SearchViewModel::activateAsync()
{
    QPointer<SearchViewModel> alive(this);
    // The header stores every keystroke as the last search: text typed while the sign-in
    // is checked is no search yet.
    const QString lastSearch = AppSettings::LastSearch;
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (!alive)
        co_return;
    _zoffViewModel->SetIsUserLoggedIn(loggedIn);

    // Three reasons to search again: the stored term differs from the one shown, someone asked for
    // a refresh, or the filter panel is open while the user's diets are missing. Otherwise the
    // results from the previous visit remain.
    if (!sameText(_searchTerm, lastSearch) || AppSettings::SearchNeedsRefresh ||
        (_currentState == FilterOpenState && !_searchService->UserDiets())) {
        AppSettings::SearchNeedsRefresh = false;
        // Must come before selectSearchTerm, which runs up to its first wait at once and consults
        // the flag there. With an empty last search it lets the service be asked without a term.
        _isEmptySearch = lastSearch.isEmpty();
        selectSearchTerm(lastSearch);
    }
    // Set after the search has started: were it set earlier, SetSearchTerm would clear
    // _isEmptySearch and an empty restored search would find nothing.
    _isActivated = true;
    _analyticsService->SendPageVisit(QStringLiteral("Search"));
}

void SearchViewModel::Reload()
{
    Mvvm::Execute::FireAndForget(reloadAsync());
}

// Checks the sign-in state again before repeating the search. If the screen was left during the
// check, the login flag is still updated but triggerReload does nothing.
QCoro::Task<> SearchViewModel::reloadAsync()
{
    QPointer<SearchViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (!alive)
        co_return;
    _zoffViewModel->SetIsUserLoggedIn(loggedIn);
    // The results say which of them this user has saved.
    triggerReload();
}

void SearchViewModel::OnDeactivate(bool close)
{
    // Cleared before the base class runs, so a reload requested during deactivation is already
    // refused.
    _isActivated = false;
    ScreenBaseViewModel::OnDeactivate(close);
}

// Searches again even without the summary refresh or the active check of triggerReload. As the
// term is unchanged, SetSearchTerm returns early and _isEmptySearch survives, so a failed empty
// search can be retried too.
void SearchViewModel::RetrySearch()
{
    selectSearchTerm(_searchTerm);
}

void SearchViewModel::EditDietPrefs()
{
    const QString pageType = Mvvm::ViewLocator::LocateForModelType(dietaryPreferencesViewModel);
    if (!pageType.isEmpty())
        _navigationService->Navigate(pageType);
}

void SearchViewModel::NavigateToRecipeDetails(Entities::RecipeViewModel *recipe)
{
    if (!recipe)
        return;
    // The recipe screen shares the grid's own item.
    if (const std::shared_ptr<QObject> item = recipe->weak_from_this().lock())
        _navigationService->NavigateToViewModel<RecipeDetailViewModel>(item);
}

void SearchViewModel::RecipeListSizeChanged(double previousWidth, double newWidth)
{
    _recipeListViewModel->RecipeListSizeChanged(previousWidth, newWidth);
}

QString SearchViewModel::RecipeListDragItemsStarting(const QVariantList &items)
{
    return RecipeDragContent::ForDraggedItems(items);
}

// --- Filter values -----------------------------------------------------------------------

void SearchViewModel::setValue(Getter getter, Setter setter, double value, std::initializer_list<const char *> notified)
{
    // Getter and setter are member pointers into the service, which holds the only copy of the
    // value. Setting the same number again stays silent, and a real change notifies the listed
    // property names, which must match the names the page binds to. No search starts here.
    ISearchService &service = *_searchService;
    if ((service.*getter)() == value)
        return;
    (service.*setter)(value);
    for (const char *name : notified)
        NotifyOfPropertyChange(QString::fromLatin1(name));
}

double SearchViewModel::PrepTimeValue() const
{
    return _searchService->PrepTimeValue();
}

// IsFilterSetVisibility is listed here because it reads the prep time text directly. The nutrition
// and taste values reach it through their section texts instead, so their setters do not name it.
void SearchViewModel::SetPrepTimeValue(double value)
{
    setValue(&ISearchService::PrepTimeValue, &ISearchService::SetPrepTimeValue, value,
             {"PrepTimeValue", "PrepTimeDetailText", "PrepTimeText", "PrepTimeVisibility", "IsFilterSetVisibility"});
}

double SearchViewModel::CaloriesValue() const
{
    return _searchService->CaloriesValue();
}

// The nutrition setters refresh just their own value and text, for example while a slider moves.
// The section summary and the search wait for ConfirmNutritionValue.
void SearchViewModel::SetCaloriesValue(double value)
{
    setValue(&ISearchService::CaloriesValue, &ISearchService::SetCaloriesValue, value,
             {"CaloriesValue", "CaloriesText"});
}

double SearchViewModel::CarbsValue() const
{
    return _searchService->CarbsValue();
}

void SearchViewModel::SetCarbsValue(double value)
{
    setValue(&ISearchService::CarbsValue, &ISearchService::SetCarbsValue, value, {"CarbsValue", "CarbsText"});
}

double SearchViewModel::FatValue() const
{
    return _searchService->FatValue();
}

void SearchViewModel::SetFatValue(double value)
{
    setValue(&ISearchService::FatValue, &ISearchService::SetFatValue, value, {"FatValue", "FatText"});
}

double SearchViewModel::CholesterolValue() const
{
    return _searchService->CholesterolValue();
}

void SearchViewModel::SetCholesterolValue(double value)
{
    setValue(&ISearchService::CholesterolValue, &ISearchService::SetCholesterolValue, value,
             {"CholesterolValue", "CholesterolText"});
}

double SearchViewModel::SaltyValue() const
{
    return _searchService->SaltyValue();
}

// The taste setters work the same way, with ConfirmTastesValue as the step that updates the
// summary and searches.
void SearchViewModel::SetSaltyValue(double value)
{
    setValue(&ISearchService::SaltyValue, &ISearchService::SetSaltyValue, value, {"SaltyValue", "SaltyText"});
}

double SearchViewModel::SavoryValue() const
{
    return _searchService->SavoryValue();
}

void SearchViewModel::SetSavoryValue(double value)
{
    setValue(&ISearchService::SavoryValue, &ISearchService::SetSavoryValue, value, {"SavoryValue", "SavoryText"});
}

double SearchViewModel::SourValue() const
{
    return _searchService->SourValue();
}

void SearchViewModel::SetSourValue(double value)
{
    setValue(&ISearchService::SourValue, &ISearchService::SetSourValue, value, {"SourValue", "SourText"});
}

double SearchViewModel::BitterValue() const
{
    return _searchService->BitterValue();
}

void SearchViewModel::SetBitterValue(double value)
{
    setValue(&ISearchService::BitterValue, &ISearchService::SetBitterValue, value, {"BitterValue", "BitterText"});
}

double SearchViewModel::SweetValue() const
{
    return _searchService->SweetValue();
}

void SearchViewModel::SetSweetValue(double value)
{
    setValue(&ISearchService::SweetValue, &ISearchService::SetSweetValue, value, {"SweetValue", "SweetText"});
}

double SearchViewModel::SpicyValue() const
{
    return _searchService->SpicyValue();
}

void SearchViewModel::SetSpicyValue(double value)
{
    setValue(&ISearchService::SpicyValue, &ISearchService::SetSpicyValue, value, {"SpicyValue", "SpicyText"});
}

bool SearchViewModel::UseDietPref() const
{
    return _searchService->UseDietPref();
}

// Unlike the numeric values this switch needs no confirmation: a change searches again at once if
// the screen is active.
void SearchViewModel::SetUseDietPref(bool value)
{
    if (_searchService->UseDietPref() == value)
        return;
    _searchService->SetUseDietPref(value);
    NotifyOfPropertyChange(QStringLiteral("UseDietPref"));
    NotifyOfPropertyChange(QStringLiteral("UseDietPrefInverseVisibility"));
    NotifyOfPropertyChange(QStringLiteral("UseDietPrefVisibility"));
    triggerReload();
}

// --- Value texts -------------------------------------------------------------------------

QString SearchViewModel::PrepTimeText() const
{
    const double value = PrepTimeValue();
    // Empty at the default, which IsFilterSetVisibility and the page take as no prep time filter.
    return value == Constants::PREPTIME_DEFAULT ? QStringLiteral("") : getPrepTimeString(value);
}

QString SearchViewModel::PrepTimeDetailText() const
{
    // Shows the default as well, so the detail line has a text for each step: value 5 gives ": <
    // 30 minutes". A value outside the table leaves just the ": ".
    return QStringLiteral(": ") + getPrepTimeString(PrepTimeValue());
}

QString SearchViewModel::CaloriesText() const
{
    return valueText(CaloriesValue(), Constants::CALORIES_DEFAULT, ": <%1/serving");
}

QString SearchViewModel::CarbsText() const
{
    return valueText(CarbsValue(), Constants::CARBS_DEFAULT, ": <%1 g/serving");
}

QString SearchViewModel::FatText() const
{
    return valueText(FatValue(), Constants::FAT_DEFAULT, ": <%1 g/serving");
}

QString SearchViewModel::CholesterolText() const
{
    return valueText(CholesterolValue(), Constants::CHOLESTEROL_DEFAULT, ": <%1 mg/serving");
}

// The leading two characters ": " of these taste texts are part of a contract: updateTastesText
// cuts them off to build its summary.
QString SearchViewModel::SaltyText() const
{
    return tasteText(SaltyValue(), ": Less Salty", ": More Salty");
}

QString SearchViewModel::SavoryText() const
{
    return tasteText(SavoryValue(), ": Less Savory", ": More Savory");
}

QString SearchViewModel::SourText() const
{
    return tasteText(SourValue(), ": Less Sour", ": More Sour");
}

QString SearchViewModel::BitterText() const
{
    return tasteText(BitterValue(), ": Less Bitter", ": More Bitter");
}

QString SearchViewModel::SweetText() const
{
    return tasteText(SweetValue(), ": Less Sweet", ": More Sweet");
}

QString SearchViewModel::SpicyText() const
{
    return tasteText(SpicyValue(), ": Less Spicy", ": More Spicy");
}

// --- Section summaries -------------------------------------------------------------------

void SearchViewModel::setSectionText(QString &field, const QString &value, const char *name, bool countsAsFilter)
{
    // Stores a summary and announces the properties derived from its name: "Tastes" notifies
    // "TastesText" and "TastesVisibility". countsAsFilter adds IsFilterSetVisibility and must be
    // true for exactly those texts that property reads.
    if (sameText(field, value))
        return;
    field = value;
    const QString text = QString::fromLatin1(name);
    NotifyOfPropertyChange(text + QStringLiteral("Text"));
    NotifyOfPropertyChange(text + QStringLiteral("Visibility"));
    if (countsAsFilter)
        NotifyOfPropertyChange(QStringLiteral("IsFilterSetVisibility"));
}

void SearchViewModel::SetTastesText(const QString &value)
{
    setSectionText(_tastesText, value, "Tastes", true);
}

void SearchViewModel::SetNutritionText(const QString &value)
{
    setSectionText(_nutritionText, value, "Nutrition", true);
}

void SearchViewModel::SetTechniquesText(const QString &value)
{
    setSectionText(_techinquesText, value, "Techniques", true);
}

void SearchViewModel::SetCoursesText(const QString &value)
{
    setSectionText(_coursesText, value, "Courses", true);
}

void SearchViewModel::SetCuisinesText(const QString &value)
{
    setSectionText(_cuisinesText, value, "Cuisines", true);
}

// Disliked ingredients, diets and allergies are standing preferences, so they do not take part in
// IsFilterSetVisibility, although updateFilterUI includes them in the filter count.
void SearchViewModel::SetDislikedIngredientsText(const QString &value)
{
    setSectionText(_dislikedIngredientsText, value, "DislikedIngredients", false);
}

void SearchViewModel::SetDietsText(const QString &value)
{
    setSectionText(_dietsText, value, "Diets", false);
}

void SearchViewModel::SetDietPrefText(const QString &value)
{
    setSectionText(_dietPrefText, value, "DietPref", false);
}

void SearchViewModel::SetAllergiesText(const QString &value)
{
    setSectionText(_allergiesText, value, "Allergies", false);
}

bool SearchViewModel::IsFilterSetVisibility() const
{
    return !_coursesText.isEmpty() || !_cuisinesText.isEmpty() || !_nutritionText.isEmpty() ||
           !PrepTimeText().isEmpty() || !_tastesText.isEmpty() || !_techinquesText.isEmpty();
}

// Rebuilds the section summaries and the filter count from the service and publishes the counts.
// Two cuisines, one disliked ingredient and a changed calorie limit give a count of 2 + 1 + 1 = 4.
void SearchViewModel::updateFilterUI()
{
    const QList<Filter> allowedFilters = _searchService->AllowedFilters();
    // Counts every allowed filter, including any whose type matches none of the three summaries
    // below.
    int count = static_cast<int>(allowedFilters.size());
    QString cuisines;
    QString courses;
    QString techniques;
    for (const Filter &filter : allowedFilters) {
        if (filter.Type == Constants::FILTER_TYPE_CUISINE)
            cuisines += filter.Name + QStringLiteral(", ");
        else if (filter.Type == Constants::FILTER_TYPE_COURSE)
            courses += filter.Name + QStringLiteral(", ");
        else if (filter.Type == Constants::FILTER_TYPE_TECHNIQUE)
            techniques += filter.Name + QStringLiteral(", ");
    }

    QString dietPref;
    QString disliked;
    QString diets;
    QString allergies;
    // An absent list adds nothing. Each preference goes into two texts: the combined line, as in
    // "Without onion, ", and a list of its own with a blank line between entries.
    if (const std::optional<QStringList> ingredients = _searchService->DislikedIngredients()) {
        count += static_cast<int>(ingredients->size());
        for (const QString &ingredient : *ingredients) {
            dietPref += QStringLiteral("Without %1, ").arg(ingredient);
            appendEntry(disliked, ingredient);
        }
    }
    if (const std::optional<QList<Diet>> userDiets = _searchService->UserDiets()) {
        count += static_cast<int>(userDiets->size());
        for (const Diet &diet : *userDiets) {
            dietPref += diet.ServerGetName + QStringLiteral(", ");
            appendEntry(diets, diet.ServerGetName);
        }
    }
    if (const std::optional<QList<Allergy>> userAllergies = _searchService->UserAllergies()) {
        count += static_cast<int>(userAllergies->size());
        for (const Allergy &allergy : *userAllergies) {
            dietPref += allergy.ServerGetName + QStringLiteral(", ");
            appendEntry(allergies, allergy.ServerGetName);
        }
    }

    // An absent or empty preference list has no text at all (null).
    SetAllergiesText(allergies.isEmpty() ? QString() : allergies);
    SetDietPrefText(withoutTrailingSeparator(dietPref));
    SetDietsText(diets.isEmpty() ? QString() : diets);
    SetDislikedIngredientsText(disliked.isEmpty() ? QString() : disliked);
    SetCuisinesText(withoutTrailingSeparator(cuisines));
    SetCoursesText(withoutTrailingSeparator(courses));
    SetTechniquesText(withoutTrailingSeparator(techniques));

    // Each value is paired with its own default and adds one to the count when it differs. A new
    // numeric filter needs a row here and a larger array size.
    const std::array<std::pair<double, double>, 11> values{{
        {PrepTimeValue(), Constants::PREPTIME_DEFAULT},
        {CaloriesValue(), Constants::CALORIES_DEFAULT},
        {CarbsValue(), Constants::CARBS_DEFAULT},
        {FatValue(), Constants::FAT_DEFAULT},
        {CholesterolValue(), Constants::CHOLESTEROL_DEFAULT},
        {SaltyValue(), Constants::TASTE_DEFAULT},
        {SavoryValue(), Constants::TASTE_DEFAULT},
        {SourValue(), Constants::TASTE_DEFAULT},
        {BitterValue(), Constants::TASTE_DEFAULT},
        {SweetValue(), Constants::TASTE_DEFAULT},
        {SpicyValue(), Constants::TASTE_DEFAULT},
    }};
    for (const auto &[value, noChange] : values) {
        if (value != noChange)
            ++count;
    }
    _filterCount = count;

    // The false is essential: with true, these calls would reach triggerReload, which calls
    // updateFilterUI again, without end.
    updateNutritionText(false);
    updateTastesText(false);
    publishCounts();
}

void SearchViewModel::updateTastesText(bool isReload)
{
    // On an inactive screen the previous summary stays, and a requested reload is skipped with it.
    if (!_isActivated)
        return;
    QString text;
    for (const QString &taste : {SaltyText(), SavoryText(), SourText(), BitterText(), SweetText(), SpicyText()}) {
        // Drops the leading ": ", so ": More Salty" and ": Less Sour" combine to "More Salty, Less
        // Sour".
        if (!taste.isEmpty())
            text += taste.mid(2) + QStringLiteral(", ");
    }
    SetTastesText(withoutTrailingSeparator(text));
    if (isReload)
        triggerReload();
}

void SearchViewModel::updateNutritionText(bool isReload)
{
    if (!_isActivated)
        return;
    QString text;
    // The detail text serves as the test for a changed value, but its wording does not fit here,
    // so the number is formatted again: limits of 500 and 30 give "< 500 Calories/serving, < 30
    // Carbs g/serving".
    if (!CaloriesText().isEmpty())
        text += QStringLiteral("< %1 Calories/serving, ").arg(number(CaloriesValue()));
    if (!CarbsText().isEmpty())
        text += QStringLiteral("< %1 Carbs g/serving, ").arg(number(CarbsValue()));
    if (!FatText().isEmpty())
        text += QStringLiteral("< %1 Fat g/serving, ").arg(number(FatValue()));
    if (!CholesterolText().isEmpty())
        text += QStringLiteral("< %1 Cholesterol mg/serving, ").arg(number(CholesterolValue()));
    SetNutritionText(withoutTrailingSeparator(text));
    if (isReload)
        triggerReload();
}

// The result is compared with Filter.Type and also appears as a word in the reset alert, so it
// serves as both key and visible text. Types without an option list give the empty text.
QString SearchViewModel::getFilterNameFromType(FilterTypes type)
{
    switch (type) {
    case FilterTypes::Cuisines:
        return Constants::FILTER_TYPE_CUISINE;
    case FilterTypes::Courses:
        return Constants::FILTER_TYPE_COURSE;
    case FilterTypes::Techniques:
        return Constants::FILTER_TYPE_TECHNIQUE;
    default:
        return QStringLiteral("");
    }
}

// --- Filter options ----------------------------------------------------------------------

QCoro::Task<std::optional<QList<Filter>>> SearchViewModel::LoadFilterOptionsAsync(FilterTypes type)
{
    // Loads the options of one kind on first use. nullopt means there was nothing to load, because
    // the list is filled or the type has none, or that the view model is gone. Otherwise the
    // result is the filters of that kind already chosen, possibly an empty list.
    const bool emptyKind = (type == FilterTypes::Cuisines && _cuisines.isEmpty()) ||
                           (type == FilterTypes::Courses && _courses.isEmpty()) ||
                           (type == FilterTypes::Techniques && _techniques.isEmpty());
    if (!emptyKind)
        co_return std::nullopt;

    QPointer<SearchViewModel> alive(this);
    const std::shared_ptr<IMetadataService> metadata = _metadataService;
    QCoro::Task<std::optional<MetaData>> fetched = metadata->GetData();
    const std::optional<MetaData> data = co_await fetched;
    if (!alive)
        co_return std::nullopt;
    // No metadata, or metadata without the kind's list, leaves the options empty for a later try.
    if (data) {
        if (type == FilterTypes::Cuisines)
            appendOptions(_cuisines, data->Cuisines);
        else if (type == FilterTypes::Courses)
            appendOptions(_courses, data->Courses);
        else
            appendOptions(_techniques, data->Techniques);
    }
    // Read after the wait, so filters toggled during loading are included. This also runs without
    // metadata.
    const QString kind = getFilterNameFromType(type);
    QList<Filter> chosen;
    for (const Filter &filter : _searchService->AllowedFilters()) {
        if (isOfType(filter, kind))
            chosen.append(filter);
    }
    co_return chosen;
}

QCoro::QmlTask SearchViewModel::LoadFilterOptions(Orzola::Enumerations::FilterTypes type)
{
    return loadFilterOptionsForPage(type);
}

// Turns the result into something QML can use: null when nothing was loaded or loading failed,
// otherwise a list, which may be empty. The page can therefore tell "no answer" from "nothing
// chosen".
QCoro::Task<QVariant> SearchViewModel::loadFilterOptionsForPage(FilterTypes type)
{
    std::optional<QList<Filter>> chosen;
    try {
        QCoro::Task<std::optional<QList<Filter>>> loaded = LoadFilterOptionsAsync(type);
        chosen = co_await loaded;
    } catch (...) {
        // The failure is the user's alert; the panel still opens, with nothing chosen.
        Mvvm::Execute::HandleFailure(std::current_exception());
        co_return QVariant::fromValue(nullptr);
    }
    if (!chosen)
        co_return QVariant::fromValue(nullptr);
    QVariantList filters;
    for (const Filter &filter : *chosen)
        filters.append(QVariant::fromValue(filter));
    co_return filters;
}

void SearchViewModel::FilterItemClick(const QVariant &item)
{
    const std::optional<Filter> filter = filterOf(item);
    if (!filter)
        return;
    // The service adds or removes the filter; the reload afterwards brings both the summary and
    // the results into line with it.
    _searchService->ToggleFilter(*filter);
    triggerReload();
}

// The setter has already stored the value, so confirming only has to repeat the search.
void SearchViewModel::ConfirmPrepTimeValue()
{
    triggerReload();
}

void SearchViewModel::ConfirmTastesValue()
{
    updateTastesText(true);
}

void SearchViewModel::ConfirmNutritionValue()
{
    updateNutritionText(true);
}

// --- Resets ------------------------------------------------------------------------------

QCoro::Task<bool> SearchViewModel::confirmResetAsync(QString filterName)
{
    std::shared_ptr<ResetFilterAlertViewModel> alert = DialogManager::GetDataContext<ResetFilterAlertViewModel>();
    // The name completes the alert's text and must be set before the dialog is shown.
    alert->FilterName = filterName;
    QCoro::Task<std::shared_ptr<ResetFilterAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
    const std::shared_ptr<ResetFilterAlertViewModel> closed = co_await shown;
    // A dialog that returns no alert counts as a refusal, so nothing is reset without a clear
    // confirmation.
    co_return closed && closed->IsConfirmed;
}

// Last step of a reset, to be called once the service holds the new values, since updateFilterUI
// reads them from there. It starts no search itself; resetAllFiltersAsync does that afterwards.
void SearchViewModel::finishReset(FilterTypes type)
{
    FilterClearMessage message;
    message.Filter = type;
    _eventAggregator->PublishOnUIThread(message);
    updateFilterUI();
}

void SearchViewModel::ResetTastes()
{
    Mvvm::Execute::FireAndForget(resetTastesAsync());
}

QCoro::Task<> SearchViewModel::resetTastesAsync()
{
    const std::array<double, 6> tastes{SaltyValue(),  SavoryValue(), SourValue(),
                                       BitterValue(), SweetValue(),  SpicyValue()};
    // With each taste at its default there is nothing to reset, so the user is not asked.
    if (std::all_of(tastes.begin(), tastes.end(), [](double v) { return v == Constants::TASTE_DEFAULT; }))
        co_return;
    QPointer<SearchViewModel> alive(this);
    QCoro::Task<bool> confirmed = confirmResetAsync(QStringLiteral("taste filters"));
    // Awaited on a line of its own (see "Coroutines" in CONTRIBUTING.md).
    const bool isConfirmed = co_await confirmed;
    if (!isConfirmed || !alive)
        co_return;
    // The setters announce the single values; the taste summary follows in finishReset.
    SetSaltyValue(Constants::TASTE_DEFAULT);
    SetSavoryValue(Constants::TASTE_DEFAULT);
    SetSourValue(Constants::TASTE_DEFAULT);
    SetBitterValue(Constants::TASTE_DEFAULT);
    SetSweetValue(Constants::TASTE_DEFAULT);
    SetSpicyValue(Constants::TASTE_DEFAULT);
    finishReset(FilterTypes::Tastes);
}

void SearchViewModel::ResetPrepTime()
{
    Mvvm::Execute::FireAndForget(resetPrepTimeAsync());
}

QCoro::Task<> SearchViewModel::resetPrepTimeAsync()
{
    if (PrepTimeValue() == Constants::PREPTIME_DEFAULT)
        co_return;
    QPointer<SearchViewModel> alive(this);
    QCoro::Task<bool> confirmed = confirmResetAsync(QStringLiteral("prep time filter"));
    // Awaited on a line of its own (see "Coroutines" in CONTRIBUTING.md).
    const bool isConfirmed = co_await confirmed;
    if (!isConfirmed || !alive)
        co_return;
    SetPrepTimeValue(Constants::PREPTIME_DEFAULT);
    finishReset(FilterTypes::PrepTime);
}

void SearchViewModel::ResetNutrition()
{
    Mvvm::Execute::FireAndForget(resetNutritionAsync());
}

QCoro::Task<> SearchViewModel::resetNutritionAsync()
{
    // One changed limit is enough to ask, and the confirmation then resets the four together.
    if (CaloriesValue() == Constants::CALORIES_DEFAULT && CarbsValue() == Constants::CARBS_DEFAULT &&
        FatValue() == Constants::FAT_DEFAULT && CholesterolValue() == Constants::CHOLESTEROL_DEFAULT)
        co_return;
    QPointer<SearchViewModel> alive(this);
    QCoro::Task<bool> confirmed = confirmResetAsync(QStringLiteral("nutrition filters"));
    // Awaited on a line of its own (see "Coroutines" in CONTRIBUTING.md).
    const bool isConfirmed = co_await confirmed;
    if (!isConfirmed || !alive)
        co_return;
    SetCaloriesValue(Constants::CALORIES_DEFAULT);
    SetCarbsValue(Constants::CARBS_DEFAULT);
    SetFatValue(Constants::FAT_DEFAULT);
    SetCholesterolValue(Constants::CHOLESTEROL_DEFAULT);
    finishReset(FilterTypes::Nutrition);
}

void SearchViewModel::ResetFilterOptions(Orzola::Enumerations::FilterTypes type)
{
    Mvvm::Execute::FireAndForget(resetFilterOptionsAsync(type));
}

QCoro::Task<> SearchViewModel::resetFilterOptionsAsync(FilterTypes type)
{
    const QString kind = getFilterNameFromType(type);
    // This copy only decides whether asking makes sense; the removal below works on a fresh one.
    const QList<Filter> before = _searchService->AllowedFilters();
    if (std::none_of(before.begin(), before.end(), [&kind](const Filter &f) { return isOfType(f, kind); }))
        co_return;
    QPointer<SearchViewModel> alive(this);
    QCoro::Task<bool> confirmed = confirmResetAsync(kind + QStringLiteral(" filters"));
    // Awaited on a line of its own (see "Coroutines" in CONTRIBUTING.md).
    const bool isConfirmed = co_await confirmed;
    if (!isConfirmed || !alive)
        co_return;
    // The filters as they are now: others may have been toggled while the alert was open.
    QList<Filter> remaining = _searchService->AllowedFilters();
    remaining.removeIf([&kind](const Filter &f) { return isOfType(f, kind); });
    _searchService->SetAllowedFilters(remaining);
    finishReset(type);
}

void SearchViewModel::ResetAllFilters()
{
    Mvvm::Execute::FireAndForget(resetAllFiltersAsync());
}

// Asks even when no filter is set, unlike the resets of single sections.
QCoro::Task<> SearchViewModel::resetAllFiltersAsync()
{
    QPointer<SearchViewModel> alive(this);
    QCoro::Task<bool> confirmed = confirmResetAsync(QStringLiteral("filters"));
    // Awaited on a line of its own (see "Coroutines" in CONTRIBUTING.md).
    const bool isConfirmed = co_await confirmed;
    if (!isConfirmed || !alive)
        co_return;
    SetCaloriesValue(Constants::CALORIES_DEFAULT);
    SetCarbsValue(Constants::CARBS_DEFAULT);
    SetFatValue(Constants::FAT_DEFAULT);
    SetCholesterolValue(Constants::CHOLESTEROL_DEFAULT);
    SetPrepTimeValue(Constants::PREPTIME_DEFAULT);
    SetSaltyValue(Constants::TASTE_DEFAULT);
    SetSavoryValue(Constants::TASTE_DEFAULT);
    SetSourValue(Constants::TASTE_DEFAULT);
    SetBitterValue(Constants::TASTE_DEFAULT);
    SetSweetValue(Constants::TASTE_DEFAULT);
    SetSpicyValue(Constants::TASTE_DEFAULT);
    // Empties the chosen filters but not the user's preferences: with two diets and one allergy,
    // the filter count after this reset is still 3.
    _searchService->SetAllowedFilters({});
    finishReset(FilterTypes::All);
    // Searches directly instead of through triggerReload, because finishReset has just rebuilt the
    // summaries.
    selectSearchTerm(_searchTerm);
}

} // namespace Orzola::ViewModels::Screens
