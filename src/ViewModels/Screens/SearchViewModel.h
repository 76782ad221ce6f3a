/*
 * Runs recipe searches, feeds their pages to a grid and turns filter values into the labels and
 * summaries that QML binds to. A term goes through selectSearchTerm to loadRecipesFromServer,
 * which restarts the list; the list then asks recipeSearchingFunc for its pages, and
 * showResultCount sets what the page shows. Filter edits are written to the search service, and
 * updateFilterUI rebuilds the section texts from them. Searches can overlap, so a false from
 * loadRecipesFromServer means that a newer one owns the list and the older one must leave the
 * shown state alone. QML learns of a change through the NOTIFY signals, so writing a field without
 * raising its signal leaves the page stale.
 */
#pragma once

#include "Models/Entities/Course.h"
#include "Models/Entities/Cuisine.h"
#include "Models/Entities/Filter.h"
#include "Models/Entities/Recipe.h"
#include "Models/Entities/Technique.h"
#include "Models/Messages/FilterPanelCloseMessage.h"
#include "Models/Messages/FilterPanelToggleMessage.h"
#include "Models/Messages/SearchClearMessage.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Mvvm/BindableCollection.h"
#include "Settings/Enumerations.h"
#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"
#include "ViewModels/Partials/ZoffViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"

#include <QCoroQmlTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>

namespace Orzola {
// Forward declarations are enough here, because the header uses these types just in shared_ptr and
// in member function pointer types. Code that calls a service has to include its full header, so
// such bodies cannot be written inline in this class.
class ICollectionsService;
class IMetadataService;
class IPlatformService;
class IRepository;
class ISearchService;
} // namespace Orzola

namespace Orzola::ViewModels::Screens {

/// The search screen: the term, the result grid fed page by page, the looks of the screen
/// (welcome, loading, results, none found) and the filter panel with its summaries. One
/// instance lives for the whole process; the filter values themselves are the search
/// service's.
class SearchViewModel : public Orzola::ViewModels::ScreenBaseViewModel,
                        public Mvvm::IHandle<FilterPanelCloseMessage>,
                        public Mvvm::IHandle<FilterPanelToggleMessage>,
                        public Mvvm::IHandle<SearchClearMessage>,
                        public Mvvm::IHandle<SearchSubmittedMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(QString SearchTerm READ SearchTerm WRITE SetSearchTerm NOTIFY SearchTermChanged FINAL)
    Q_PROPERTY(bool HasResults READ HasResults NOTIFY HasResultsChanged FINAL)
    Q_PROPERTY(bool IsNoResultsVisible READ IsNoResultsVisible NOTIFY IsNoResultsVisibleChanged FINAL)
    /// The latest search could not be made (the service failed it); the page offers to try again.
    Q_PROPERTY(bool IsSearchFailed READ IsSearchFailed NOTIFY IsSearchFailedChanged FINAL)
    Q_PROPERTY(bool IsPotAnimationVisible READ IsPotAnimationVisible NOTIFY IsPotAnimationVisibleChanged FINAL)
    Q_PROPERTY(bool IsWelcomeVisible READ IsWelcomeVisible NOTIFY IsWelcomeVisibleChanged FINAL)
    Q_PROPERTY(int NumberOfResults READ NumberOfResults NOTIFY NumberOfResultsChanged FINAL)
    Q_PROPERTY(QString CurrentState READ CurrentState WRITE SetCurrentState NOTIFY CurrentStateChanged FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::PaginatedRecipeListViewModel *RecipeListViewModel READ RecipeListViewModel
                   CONSTANT FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::ZoffViewModel *ZoffViewModel READ ZoffViewModel CONSTANT FINAL)

    // Filter values, kept by the search service.
    Q_PROPERTY(double PrepTimeValue READ PrepTimeValue WRITE SetPrepTimeValue NOTIFY PrepTimeValueChanged FINAL)
    Q_PROPERTY(double CaloriesValue READ CaloriesValue WRITE SetCaloriesValue NOTIFY CaloriesValueChanged FINAL)
    Q_PROPERTY(double CarbsValue READ CarbsValue WRITE SetCarbsValue NOTIFY CarbsValueChanged FINAL)
    Q_PROPERTY(double FatValue READ FatValue WRITE SetFatValue NOTIFY FatValueChanged FINAL)
    Q_PROPERTY(
        double CholesterolValue READ CholesterolValue WRITE SetCholesterolValue NOTIFY CholesterolValueChanged FINAL)
    Q_PROPERTY(double SaltyValue READ SaltyValue WRITE SetSaltyValue NOTIFY SaltyValueChanged FINAL)
    Q_PROPERTY(double SavoryValue READ SavoryValue WRITE SetSavoryValue NOTIFY SavoryValueChanged FINAL)
    Q_PROPERTY(double SourValue READ SourValue WRITE SetSourValue NOTIFY SourValueChanged FINAL)
    Q_PROPERTY(double BitterValue READ BitterValue WRITE SetBitterValue NOTIFY BitterValueChanged FINAL)
    Q_PROPERTY(double SweetValue READ SweetValue WRITE SetSweetValue NOTIFY SweetValueChanged FINAL)
    Q_PROPERTY(double SpicyValue READ SpicyValue WRITE SetSpicyValue NOTIFY SpicyValueChanged FINAL)
    Q_PROPERTY(bool UseDietPref READ UseDietPref WRITE SetUseDietPref NOTIFY UseDietPrefChanged FINAL)

    // The labels of the values, computed from them.
    Q_PROPERTY(QString PrepTimeText READ PrepTimeText NOTIFY PrepTimeTextChanged FINAL)
    Q_PROPERTY(QString PrepTimeDetailText READ PrepTimeDetailText NOTIFY PrepTimeDetailTextChanged FINAL)
    Q_PROPERTY(QString CaloriesText READ CaloriesText NOTIFY CaloriesTextChanged FINAL)
    Q_PROPERTY(QString CarbsText READ CarbsText NOTIFY CarbsTextChanged FINAL)
    Q_PROPERTY(QString FatText READ FatText NOTIFY FatTextChanged FINAL)
    Q_PROPERTY(QString CholesterolText READ CholesterolText NOTIFY CholesterolTextChanged FINAL)
    Q_PROPERTY(QString SaltyText READ SaltyText NOTIFY SaltyTextChanged FINAL)
    Q_PROPERTY(QString SavoryText READ SavoryText NOTIFY SavoryTextChanged FINAL)
    Q_PROPERTY(QString SourText READ SourText NOTIFY SourTextChanged FINAL)
    Q_PROPERTY(QString BitterText READ BitterText NOTIFY BitterTextChanged FINAL)
    Q_PROPERTY(QString SweetText READ SweetText NOTIFY SweetTextChanged FINAL)
    Q_PROPERTY(QString SpicyText READ SpicyText NOTIFY SpicyTextChanged FINAL)

    // The section summaries, refreshed by updateFilterUI.
    Q_PROPERTY(QString TastesText READ TastesText NOTIFY TastesTextChanged FINAL)
    Q_PROPERTY(QString NutritionText READ NutritionText NOTIFY NutritionTextChanged FINAL)
    Q_PROPERTY(QString TechniquesText READ TechniquesText NOTIFY TechniquesTextChanged FINAL)
    Q_PROPERTY(QString CoursesText READ CoursesText NOTIFY CoursesTextChanged FINAL)
    Q_PROPERTY(QString CuisinesText READ CuisinesText NOTIFY CuisinesTextChanged FINAL)
    Q_PROPERTY(QString DislikedIngredientsText READ DislikedIngredientsText NOTIFY DislikedIngredientsTextChanged FINAL)
    Q_PROPERTY(QString DietsText READ DietsText NOTIFY DietsTextChanged FINAL)
    Q_PROPERTY(QString DietPrefText READ DietPrefText NOTIFY DietPrefTextChanged FINAL)
    Q_PROPERTY(QString AllergiesText READ AllergiesText NOTIFY AllergiesTextChanged FINAL)

    // Visible (true) or collapsed (false).
    Q_PROPERTY(bool TastesVisibility READ TastesVisibility NOTIFY TastesVisibilityChanged FINAL)
    Q_PROPERTY(bool NutritionVisibility READ NutritionVisibility NOTIFY NutritionVisibilityChanged FINAL)
    Q_PROPERTY(bool TechniquesVisibility READ TechniquesVisibility NOTIFY TechniquesVisibilityChanged FINAL)
    Q_PROPERTY(bool CoursesVisibility READ CoursesVisibility NOTIFY CoursesVisibilityChanged FINAL)
    Q_PROPERTY(bool CuisinesVisibility READ CuisinesVisibility NOTIFY CuisinesVisibilityChanged FINAL)
    Q_PROPERTY(bool DislikedIngredientsVisibility READ DislikedIngredientsVisibility NOTIFY
                   DislikedIngredientsVisibilityChanged FINAL)
    Q_PROPERTY(bool DietsVisibility READ DietsVisibility NOTIFY DietsVisibilityChanged FINAL)
    Q_PROPERTY(bool DietPrefVisibility READ DietPrefVisibility NOTIFY DietPrefVisibilityChanged FINAL)
    Q_PROPERTY(bool AllergiesVisibility READ AllergiesVisibility NOTIFY AllergiesVisibilityChanged FINAL)
    Q_PROPERTY(bool PrepTimeVisibility READ PrepTimeVisibility NOTIFY PrepTimeVisibilityChanged FINAL)
    Q_PROPERTY(bool IsFilterSetVisibility READ IsFilterSetVisibility NOTIFY IsFilterSetVisibilityChanged FINAL)
    Q_PROPERTY(bool UseDietPrefVisibility READ UseDietPrefVisibility NOTIFY UseDietPrefVisibilityChanged FINAL)
    Q_PROPERTY(bool UseDietPrefInverseVisibility READ UseDietPrefInverseVisibility NOTIFY
                   UseDietPrefInverseVisibilityChanged FINAL)

    // The options of the three list kinds, loaded once per process.
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Courses READ CoursesModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Cuisines READ CuisinesModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Techniques READ TechniquesModel CONSTANT FINAL)

public:
    // CurrentState holds one of these names at a time. The header pair and the filter pair share
    // that one string, so it cannot report the header's state and the filter's state together. QML
    // sees plain text, so a renamed value here must also be renamed wherever a page spells it out.
    static inline const QString HeaderOpenState = QStringLiteral("HeaderOpen");
    static inline const QString HeaderClosedState = QStringLiteral("HeaderClosed");
    static inline const QString FilterOpenState = QStringLiteral("FilterOpen");
    static inline const QString FilterClosedState = QStringLiteral("FilterClosed");
    static constexpr int SearchPageSize = 15;

    // Only the search and metadata services have a field declared in this class. The collections,
    // platform and repository services have none, so whatever needs them later must receive its
    // own pointer during construction. The navigation, authentication, event and analytics
    // services are the four that ScreenBaseViewModel takes.
    SearchViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                    std::shared_ptr<IAuthenticationService> authService,
                    std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                    std::shared_ptr<ICollectionsService> collectionsService,
                    std::shared_ptr<IAnalyticsService> analyticsService, std::shared_ptr<ISearchService> searchService,
                    std::shared_ptr<IPlatformService> platformService, std::shared_ptr<IRepository> repository,
                    std::shared_ptr<IMetadataService> metadataService, QObject *parent = nullptr);
    ~SearchViewModel() override;

    // Returned by value, which is cheap because QString shares its data until one copy is changed.
    // A caller can keep the result while a new search replaces the field.
    QString SearchTerm() const { return _searchTerm; }
    void SetSearchTerm(const QString &value);
    bool HasResults() const { return _hasResults; }
    bool IsNoResultsVisible() const { return _isNoResultsVisible; }
    bool IsSearchFailed() const { return _isSearchFailed; }
    bool IsPotAnimationVisible() const { return _isPotAnimationVisible; }
    bool IsWelcomeVisible() const { return _isWelcomeVisible; }
    int NumberOfResults() const { return _numberOfResults; }
    QString CurrentState() const { return _currentState; }
    void SetCurrentState(const QString &value);
    // A plain pointer to an object that the unique_ptr field owns, so callers must not delete it.
    // The property is CONSTANT and has no NOTIFY signal: if the object were replaced after QML had
    // read it, bindings would keep the old, destroyed one.
    Partials::PaginatedRecipeListViewModel *RecipeListViewModel() const { return _recipeListViewModel.get(); }
    // Inside this class the bare name ZoffViewModel means this method and not the type, which is
    // why the type is written with Partials:: here and at the field. The ownership rule of
    // RecipeListViewModel holds here too.
    Partials::ZoffViewModel *ZoffViewModel() const { return _zoffViewModel.get(); }
    /// The number of set filters of the last summary refresh.
    int FilterCount() const { return _filterCount; }

    // The getters and setters of the filter values are defined out of line because they need the
    // search service, which is an incomplete type in this header. No field here mirrors the
    // values, so there is no second copy to keep in step.
    double PrepTimeValue() const;
    void SetPrepTimeValue(double value);
    double CaloriesValue() const;
    void SetCaloriesValue(double value);
    double CarbsValue() const;
    void SetCarbsValue(double value);
    double FatValue() const;
    void SetFatValue(double value);
    double CholesterolValue() const;
    void SetCholesterolValue(double value);
    double SaltyValue() const;
    void SetSaltyValue(double value);
    double SavoryValue() const;
    void SetSavoryValue(double value);
    double SourValue() const;
    void SetSourValue(double value);
    double BitterValue() const;
    void SetBitterValue(double value);
    double SweetValue() const;
    void SetSweetValue(double value);
    double SpicyValue() const;
    void SetSpicyValue(double value);
    // The one filter value that is a bool. It does not match the double signatures of Getter and
    // Setter, so it cannot go through setValue as the numeric values can.
    bool UseDietPref() const;
    void SetUseDietPref(bool value);

    // The labels have no field and are worked out at each read. A changed value therefore needs
    // two signals: after a new preparation time, PrepTimeValueChanged refreshes the slider's
    // binding, but a bound label stays old until PrepTimeTextChanged is raised as well.
    QString PrepTimeText() const;
    QString PrepTimeDetailText() const;
    QString CaloriesText() const;
    QString CarbsText() const;
    QString FatText() const;
    QString CholesterolText() const;
    QString SaltyText() const;
    QString SavoryText() const;
    QString SourText() const;
    QString BitterText() const;
    QString SweetText() const;
    QString SpicyText() const;

    // Unlike the value labels above, the section summaries are stored. A getter returns the last
    // text that was set, even if the filters have changed since, so the summary has to be rebuilt
    // before the page can show the new choice.
    QString TastesText() const { return _tastesText; }
    void SetTastesText(const QString &value);
    QString NutritionText() const { return _nutritionText; }
    void SetNutritionText(const QString &value);
    QString TechniquesText() const { return _techinquesText; }
    void SetTechniquesText(const QString &value);
    QString CoursesText() const { return _coursesText; }
    void SetCoursesText(const QString &value);
    QString CuisinesText() const { return _cuisinesText; }
    void SetCuisinesText(const QString &value);
    QString DislikedIngredientsText() const { return _dislikedIngredientsText; }
    void SetDislikedIngredientsText(const QString &value);
    QString DietsText() const { return _dietsText; }
    void SetDietsText(const QString &value);
    QString DietPrefText() const { return _dietPrefText; }
    void SetDietPrefText(const QString &value);
    QString AllergiesText() const { return _allergiesText; }
    void SetAllergiesText(const QString &value);

    // Visibility is derived from the stored text and has no setter. An empty summary gives false
    // and hides the section, and one with at least one character gives true. To hide a section,
    // empty its text; a text of spaces would still show it.
    bool TastesVisibility() const { return !_tastesText.isEmpty(); }
    bool NutritionVisibility() const { return !_nutritionText.isEmpty(); }
    bool TechniquesVisibility() const { return !_techinquesText.isEmpty(); }
    bool CoursesVisibility() const { return !_coursesText.isEmpty(); }
    bool CuisinesVisibility() const { return !_cuisinesText.isEmpty(); }
    bool DislikedIngredientsVisibility() const { return !_dislikedIngredientsText.isEmpty(); }
    bool DietsVisibility() const { return !_dietsText.isEmpty(); }
    bool DietPrefVisibility() const { return !_dietPrefText.isEmpty(); }
    bool AllergiesVisibility() const { return !_allergiesText.isEmpty(); }
    // Follows the label computed from the current value and not a stored summary, so it can change
    // as soon as the preparation time does, without a run of updateFilterUI.
    bool PrepTimeVisibility() const { return !PrepTimeText().isEmpty(); }
    bool IsFilterSetVisibility() const;
    // This and the inverse below read the same flag, so exactly one of them is true. When the flag
    // flips, both of their signals are needed along with UseDietPrefChanged; with one missing, QML
    // could show both parts or neither.
    bool UseDietPrefVisibility() const { return UseDietPref(); }
    bool UseDietPrefInverseVisibility() const { return !UseDietPref(); }

    // The typed references are for C++ callers, who need the element type to fill or search a
    // collection. The properties of the same names do not read these methods but the Model
    // variants below.
    Mvvm::BindableCollection<Course> &Courses() { return _courses; }
    Mvvm::BindableCollection<Cuisine> &Cuisines() { return _cuisines; }
    Mvvm::BindableCollection<Technique> &Techniques() { return _techniques; }
    // QML cannot use a class template directly, so the property exposes the non-template base. The
    // address is that of a member held by value: it stays the same for the life of the view model,
    // which is what CONSTANT requires, and it must never be deleted by the receiver.
    Mvvm::BindableCollectionBase *CoursesModel() { return &_courses; }
    Mvvm::BindableCollectionBase *CuisinesModel() { return &_cuisines; }
    Mvvm::BindableCollectionBase *TechniquesModel() { return &_techniques; }

    /// The result list's page source: one page of the current term from `start`.
    QCoro::Task<QList<Recipe>> recipeSearchingFunc(int start, int limit, int imageSize);
    /// Starts a new search for the term and returns at once.
    void selectSearchTerm(const QString &searchTerm);
    /// Restarts the list for the term; false when a newer search took the list over meanwhile.
    QCoro::Task<bool> loadRecipesFromServer(QString searchTerm);
    /// Refreshes the summary and repeats the search, only while the screen is active.
    void triggerReload();
    /// The count of a search's matches, and what shows with it (results or none, no welcome).
    void showResultCount(int numberOfResults);

    /// Recomputes every section summary and the count of set filters, and publishes the counts.
    void updateFilterUI();
    void updateTastesText(bool isReload);
    void updateNutritionText(bool isReload);
    // Static because the name depends on the type alone and not on which filters are set.
    static QString getFilterNameFromType(FilterTypes type);

    /// Fills the options of a list kind on its first call and then gives the chosen filters of
    /// that kind; none for the other kinds or when the options were there already.
    QCoro::Task<std::optional<QList<Filter>>> LoadFilterOptionsAsync(FilterTypes type);
    /// The same for the page: never fails, since a failed load has been reported already and
    /// the panel then opens with nothing chosen. Completes with a list of filters or null.
    Q_INVOKABLE QCoro::QmlTask LoadFilterOptions(Orzola::Enumerations::FilterTypes type);

    /// The option lists' item click: a filter is switched on or off and the search repeated.
    Q_INVOKABLE void FilterItemClick(const QVariant &item);
    // The Confirm methods take no argument and so work from the values already held. The matching
    // setter has to run before the call, or the confirmation applies to the previous value.
    Q_INVOKABLE void ConfirmPrepTimeValue();
    Q_INVOKABLE void ConfirmTastesValue();
    Q_INVOKABLE void ConfirmNutritionValue();
    // The Reset methods return nothing, so the page cannot wait for them or read an outcome from
    // the call. It sees the effect through the property signals, which may come later, since the
    // matching private coroutines can suspend.
    Q_INVOKABLE void ResetTastes();
    Q_INVOKABLE void ResetPrepTime();
    Q_INVOKABLE void ResetNutrition();
    // The enum is written with its full namespace because moc records parameter types as text and
    // the meta-object system looks them up by that text. The private methods are not seen by QML
    // and can use the short name.
    Q_INVOKABLE void ResetFilterOptions(Orzola::Enumerations::FilterTypes type);
    Q_INVOKABLE void ResetAllFilters();
    Q_INVOKABLE void EditDietPrefs();
    /// Makes the failed search again, with its term and filters.
    Q_INVOKABLE void RetrySearch();
    /// Opens the recipe screen on the grid's own item.
    Q_INVOKABLE void NavigateToRecipeDetails(Orzola::ViewModels::Entities::RecipeViewModel *recipe);
    /// The grid's width changed; a negative or missing previous width always recomputes the
    /// tile size (the page came back).
    Q_INVOKABLE void RecipeListSizeChanged(double previousWidth = -1, double newWidth = -1);
    /// The HTML that a dragged tile carries; empty when the drag carries no recipe.
    Q_INVOKABLE QString RecipeListDragItemsStarting(const QVariantList &items);

    using ScreenBaseViewModel::Handle;
    // Declaring Handle here hides the overloads inherited from the base class, and the using line
    // above makes them visible again. A new message type needs both an override here and its
    // IHandle in the list of base classes.
    void Handle(const SearchSubmittedMessage &message) override;
    void Handle(const SearchClearMessage &message) override;
    void Handle(const FilterPanelToggleMessage &message) override;
    void Handle(const FilterPanelCloseMessage &message) override;

Q_SIGNALS:
    // Each name must match the NOTIFY entry of its property, which moc checks when it builds the
    // class. The signals carry no value, so a receiver reads the property again, and the field
    // must hold its new value before the signal is raised.
    void SearchTermChanged();
    void HasResultsChanged();
    void IsNoResultsVisibleChanged();
    void IsSearchFailedChanged();
    void IsPotAnimationVisibleChanged();
    void IsWelcomeVisibleChanged();
    void NumberOfResultsChanged();
    void CurrentStateChanged();
    void PrepTimeValueChanged();
    void CaloriesValueChanged();
    void CarbsValueChanged();
    void FatValueChanged();
    void CholesterolValueChanged();
    void SaltyValueChanged();
    void SavoryValueChanged();
    void SourValueChanged();
    void BitterValueChanged();
    void SweetValueChanged();
    void SpicyValueChanged();
    void UseDietPrefChanged();
    // Separate from the value signals because QML subscribes to the signal of the property it
    // binds. SaltyValueChanged alone, for example, does not refresh a binding to SaltyText.
    void PrepTimeTextChanged();
    void PrepTimeDetailTextChanged();
    void CaloriesTextChanged();
    void CarbsTextChanged();
    void FatTextChanged();
    void CholesterolTextChanged();
    void SaltyTextChanged();
    void SavoryTextChanged();
    void SourTextChanged();
    void BitterTextChanged();
    void SweetTextChanged();
    void SpicyTextChanged();
    void TastesTextChanged();
    void NutritionTextChanged();
    void TechniquesTextChanged();
    void CoursesTextChanged();
    void CuisinesTextChanged();
    void DislikedIngredientsTextChanged();
    void DietsTextChanged();
    void DietPrefTextChanged();
    void AllergiesTextChanged();
    // These go with the text signals. When TastesText goes from empty to filled, TastesVisibility
    // turns from false to true, but a binding on it is evaluated again only on
    // TastesVisibilityChanged; without that, the section stays hidden although its text is ready.
    void TastesVisibilityChanged();
    void NutritionVisibilityChanged();
    void TechniquesVisibilityChanged();
    void CoursesVisibilityChanged();
    void CuisinesVisibilityChanged();
    void DislikedIngredientsVisibilityChanged();
    void DietsVisibilityChanged();
    void DietPrefVisibilityChanged();
    void AllergiesVisibilityChanged();
    void PrepTimeVisibilityChanged();
    void IsFilterSetVisibilityChanged();
    void UseDietPrefVisibilityChanged();
    void UseDietPrefInverseVisibilityChanged();

public:
    /// The search shown, run again for the sign-in now current.
    void Reload() override;

protected:
    void OnActivate() override;
    void OnDeactivate(bool close) override;

private:
    using Getter = double (ISearchService::*)() const;
    using Setter = void (ISearchService::*)(double);

    // These setters are private and their properties have no WRITE, so the page can read the
    // search's state but not change it. The property name is passed as a string, so the compiler
    // does not notice when a property is renamed and the string here is not.
    void SetHasResults(bool value) { Set(_hasResults, value, QStringLiteral("HasResults")); }
    void SetIsNoResultsVisible(bool value) { Set(_isNoResultsVisible, value, QStringLiteral("IsNoResultsVisible")); }
    void SetIsSearchFailed(bool value) { Set(_isSearchFailed, value, QStringLiteral("IsSearchFailed")); }
    void SetIsPotAnimationVisible(bool value)
    {
        Set(_isPotAnimationVisible, value, QStringLiteral("IsPotAnimationVisible"));
    }
    void SetIsWelcomeVisible(bool value) { Set(_isWelcomeVisible, value, QStringLiteral("IsWelcomeVisible")); }
    void SetNumberOfResults(int value) { Set(_numberOfResults, value, QStringLiteral("NumberOfResults")); }

    // Lets one helper serve the numeric filters: the getter and setter pointers choose the
    // service's value, and the list names what to announce, such as the value and its label. The
    // list's storage ends with the calling expression, so it must not be kept for later use.
    void setValue(Getter getter, Setter setter, double value, std::initializer_list<const char *> notified);
    // The field comes in as a non-const reference, so the one helper can replace any of the stored
    // summaries. The name must belong to the same section as the field, since nothing in the types
    // ties the two together.
    void setSectionText(QString &field, const QString &value, const char *name, bool countsAsFilter);
    // Takes the term by value, unlike selectSearchTerm. A coroutine copies its parameters into its
    // frame, but a reference parameter stays a reference, and the caller's string may be gone when
    // the coroutine resumes after its first suspension.
    QCoro::Task<> selectSearchTermAsync(QString searchTerm);
    QCoro::Task<> activateAsync();
    QCoro::Task<> reloadAsync();
    // Carries the options' result as a QVariant because QML cannot read a std::optional. A null
    // variant can then stand for the case without a list.
    QCoro::Task<QVariant> loadFilterOptionsForPage(FilterTypes type);
    void clearResults();
    void publishCounts();
    /// Shows the reset alert and tells whether the user confirmed it.
    static QCoro::Task<bool> confirmResetAsync(QString filterName);
    // A QCoro task starts running when it is called and goes on even if the returned task is
    // dropped. These coroutines use this object after each suspension, so it has to outlive them,
    // and filters may have changed in the meantime: read state again after a co_await and do not
    // rely on what was read before it.
    QCoro::Task<> resetTastesAsync();
    QCoro::Task<> resetPrepTimeAsync();
    QCoro::Task<> resetNutritionAsync();
    QCoro::Task<> resetFilterOptionsAsync(FilterTypes type);
    QCoro::Task<> resetAllFiltersAsync();
    void finishReset(FilterTypes type);

    // Members are destroyed in reverse order of declaration. Because the services stand first, the
    // two child view models below are destroyed while this object still holds its references to
    // the services; moving these lines to the end would reverse that.
    std::shared_ptr<ISearchService> _searchService;
    std::shared_ptr<IMetadataService> _metadataService;
    int _filterCount = 0;
    bool _isActivated = false;
    bool _isEmptySearch = false;
    QString _allergiesText;
    // Held by value, since CoursesModel gives QML the address of this member. Refill the
    // collection in place and do not turn it into something that is replaced, or the page's
    // pointer would no longer be valid.
    Mvvm::BindableCollection<Course> _courses;
    QString _coursesText;
    Mvvm::BindableCollection<Cuisine> _cuisines;
    QString _cuisinesText;
    // Starts as an empty string, which equals none of the four state names, until a state is
    // assigned.
    QString _currentState;
    QString _dietPrefText;
    QString _dietsText;
    QString _dislikedIngredientsText;
    // This flag and the next four start false, so before the first update the page is told of no
    // results, no failure, no loading and no welcome. The looks are separate flags and not one
    // enum, so code that turns one on must also turn off those that should not show with it.
    bool _hasResults = false;
    bool _isNoResultsVisible = false;
    bool _isSearchFailed = false;
    bool _isPotAnimationVisible = false;
    bool _isWelcomeVisible = false;
    int _numberOfResults = 0;
    QString _nutritionText;
    std::unique_ptr<Partials::PaginatedRecipeListViewModel> _recipeListViewModel;
    QString _searchTerm;
    QString _tastesText;
    // Both TechniquesText and TechniquesVisibility read this field, so one write changes the text
    // and the section's visibility.
    QString _techinquesText;
    Mvvm::BindableCollection<Technique> _techniques;
    std::unique_ptr<Partials::ZoffViewModel> _zoffViewModel;
};

} // namespace Orzola::ViewModels::Screens
