/*
 * Runs recipe searches and suggestion requests, and holds the filter state that shapes a search.
 * The constructor loads this state from the settings and the filter file, the setters and
 * ToggleFilter change it, and Suspend writes it back. GetRecipesAsync joins the search term, the
 * user's dietary preferences and the filters into one address, then reads the answer. The
 * preference lists are cached per user, and a generation counter keeps a slow read from refilling
 * a cache that was cleared meanwhile. Suggestions use none of the filters, only the term and the
 * user.
 */
#include "Services/Search/SearchService.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Mvvm/EventAggregator.h"
#include "Platform/LocalFiles.h"
#include "Services/Json/AnswerReading.h"
#include "Services/Search/SavedFilters.h"
#include "Services/Search/SearchRecipeJsonParser.h"
#include "Services/Search/SuggestionsJsonParser.h"
#include "Services/Search/SuggestionsUriBuilder.h"
#include "Services/Server/HttpRequestException.h"
#include "Services/Server/ServiceRequest.h"
#include "Services/Server/UriEncoding.h"
#include "Services/ServicesLogging.h"
#include "Settings/AppSettings.h"
#include "Settings/Constants.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>

namespace Orzola {

namespace {

// Ends in an open "q=" value, so the encoded search term has to follow it directly.
constexpr char recipesUrl[] = "recipes.mobile?adsSearch=0&q=";
// Sent in place of the preference lists when the user has switched dietary preferences off.
constexpr char noPreferences[] = "&userPreferences.foodfinder-apply-dietary-restrictions=no"
                                 "&userPreferences.foodfinder-apply-allergy-restrictions=no"
                                 "&userPreferences.foodfinder-exclude-disliked-ingredients=no";
constexpr int requestTimeoutStatus = 408;

constexpr double prepTimeNoLimit = Constants::PREPTIME_DEFAULT;
// Indexed by the step of the preparation-time scale: step 0 is "300", step 7 is "3600" and step 13
// is "anytime". The order and the number of entries must match the scale.
constexpr std::array<const char *, 14> prepTimeSeconds{"300",  "600",  "900",  "1200",  "1500",  "1800",  "2700",
                                                       "3600", "5400", "7200", "14400", "28800", "43200", "anytime"};

// The bounds are kept as texts because they go into the address exactly as written, with no number
// formatting in between.
struct TasteBounds
{
    const char *Min;
    const char *Max;
};
// Indexed by taste level, 0 to 6. Level 3 spans the full range; lower levels reduce the maximum
// and higher ones raise the minimum, so level 2 means 0 to 0.66 and level 4 means 0.4 to 1.
constexpr std::array<TasteBounds, 7> tasteBounds{
    {{"0", "0.16"}, {"0", "0.4"}, {"0", "0.66"}, {"0", "1"}, {"0.4", "1"}, {"0.66", "1"}, {"0.83", "1"}}};

/// "&name=value" with the value percent-encoded on its own.
QByteArray Parameter(const QByteArray &name, const QString &value)
{
    return '&' + name + '=' + UriEncoding::PercentEncode(value);
}

/// The shortest text that reads back as the same double, with a point and no group separators.
QString Number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The fraction is cut off, not rounded: 7.9 becomes step 7 and gives "3600". A step outside the
// table gives a null text.
QString PrepTimeApiValue(double value)
{
    const auto step = static_cast<long long>(value);
    if (step < 0 || step >= static_cast<long long>(prepTimeSeconds.size()))
        return {};
    return QString::fromLatin1(prepTimeSeconds.at(std::size_t(step)));
}

// Adds both bounds as a pair. For "flavor.salty" at level 1 the result is
// "&flavor.salty.min=0&flavor.salty.max=0.4". A level outside the table leaves both values empty
// instead of reading past its end.
QByteArray TasteValueParams(const QByteArray &name, double value)
{
    const auto level = static_cast<long long>(value);
    const bool known = level >= 0 && level < static_cast<long long>(tasteBounds.size());
    const QString min = known ? QString::fromLatin1(tasteBounds.at(std::size_t(level)).Min) : QString();
    const QString max = known ? QString::fromLatin1(tasteBounds.at(std::size_t(level)).Max) : QString();
    return Parameter(name + ".min", min) + Parameter(name + ".max", max);
}

/// A failed status 408: the service's own time-out of the request.
bool IsRequestTimeout(std::exception_ptr failure)
{
    // The type behind an exception_ptr can be examined only by throwing it again. Anything other
    // than an HttpRequestException answers false and so remains a failure for the caller.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpRequestException &e) {
        return e.StatusCode() == requestTimeoutStatus;
    } catch (...) {
        return false;
    }
}

// Empty pieces are dropped, so "a,,b" gives two entries and an empty text gives an empty list, not
// a list with one empty entry. Spaces around a piece are kept.
QStringList CommaSeparated(const QString &text)
{
    return text.split(u',', Qt::SkipEmptyParts);
}

/// The catalogue rows whose local Id the comma-separated text lists, in table order.
template <typename Entry>
QCoro::Task<QList<Entry>> RowsListed(std::shared_ptr<IRepository> repository, QString ids)
{
    // Serves only as a membership test, so an identifier listed twice still yields its row once,
    // and one without a row in the table is silently passed over.
    QList<int> wanted;
    for (const QString &piece : CommaSeparated(ids)) {
        bool isNumber = false;
        const int id = piece.toInt(&isNumber);
        // A damaged entry must not make every search fail; the others still apply.
        if (isNumber)
            wanted.append(id);
        else
            qCWarning(lcSearch) << "A stored preference identifier is not a number; it is left out";
    }
    QCoro::Task<QList<Entry>> all = repository->GetAllAsync<Entry>();
    const QList<Entry> rows = co_await all;
    QList<Entry> listed;
    for (const Entry &row : rows) {
        if (wanted.contains(row.Id))
            listed.append(row);
    }
    co_return listed;
}

// Shared by initializeData and Suspend, so that loading and saving cannot drift to different
// files.
QString SavedFiltersPath()
{
    return Platform::LocalFiles::PathOf(Constants::SEARCH_FILTER_FILE);
}

} // namespace

// The event aggregator is not owned and may be null; the service then receives no messages, and
// cached preferences are cleared only by a change of user or of the diet setting.
SearchService::SearchService(std::shared_ptr<IAuthenticationService> authenticationService,
                             Mvvm::EventAggregator *eventAggregator, std::shared_ptr<IPlatformService> platformService,
                             std::shared_ptr<IRepository> repository)
    : _authenticationService(std::move(authenticationService))
    , _platformService(std::move(platformService))
    , _repository(std::move(repository))
    , _eventAggregator(eventAggregator)
{
    if (_eventAggregator)
        _eventAggregator->Subscribe(this);
    initializeData();
}

QStringList SearchService::ExcludedSources()
{
    return AppSettings::ExcludedRecipeSources();
}

// Everything is read here, before the first search can start, so no search runs without
// the saved filters.
void SearchService::initializeData()
{
    SetUseDietPref(AppSettings::SearchDietPref());
    _prepTimeValue = AppSettings::PrepTimeValue();
    _caloriesValue = AppSettings::CaloriesValue();
    _carbsValue = AppSettings::CarbsValue();
    _fatValue = AppSettings::FatValue();
    _cholesterolValue = AppSettings::CholesterolValue();
    _saltyValue = AppSettings::SaltyValue();
    _savoryValue = AppSettings::SavoryValue();
    _sourValue = AppSettings::SourValue();
    _bitterValue = AppSettings::BitterValue();
    _sweetValue = AppSettings::SweetValue();
    _spicyValue = AppSettings::SpicyValue();

    // A missing file is the normal state before the first save, so it leaves the filter list empty
    // without a warning.
    QFile file(SavedFiltersPath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSearch) << "The saved filters cannot be read; the search starts without them";
        return;
    }
    const std::optional<QList<Filter>> saved = SavedFilters::Parse(file.readAll());
    if (saved)
        _allowedFilters = *saved;
    else
        qCWarning(lcSearch) << "The saved filters are not a list of filters; the search starts without them";
}

void SearchService::SetUseDietPref(bool value)
{
    // Setting the same value again keeps the cached lists, so the next search need not read the
    // catalogue tables again.
    if (value == _useDietPref)
        return;
    _useDietPref = value;
    clearUserPrefs();
}

// Clearing alone would not be enough: a search waiting for the repository could store its older
// lists afterwards. The raised counter tells it that they are out of date.
void SearchService::clearUserPrefs()
{
    _dislikedIngredients.reset();
    _userAllergies.reset();
    _userDiets.reset();
    ++_preferencesGeneration;
}

// The lists are not reloaded here; the next search that applies preferences rebuilds them from the
// user it is given.
void SearchService::Handle(const DietaryPreferencesUpdatedMessage &)
{
    clearUserPrefs();
}

void SearchService::Handle(const LogoutMessage &)
{
    clearUserPrefs();
}

void SearchService::ToggleFilter(const Filter &filter)
{
    // The qualification is required: inside the class the plain name finds the member function,
    // which hides the free function of the same name.
    Orzola::ToggleFilter(_allowedFilters, filter);
}

// The user's Diets text holds local catalogue identifiers separated by commas, and getAllergies
// relies on the same format.
QCoro::Task<QList<Diet>> SearchService::getDiets(User user)
{
    QCoro::Task<QList<Diet>> rows = RowsListed<Diet>(_repository, user.Diets);
    co_return co_await rows;
}

QCoro::Task<QList<Allergy>> SearchService::getAllergies(User user)
{
    QCoro::Task<QList<Allergy>> rows = RowsListed<Allergy>(_repository, user.Allergies);
    co_return co_await rows;
}

// Has three outcomes: the fixed "no" parameters when preferences are off, an empty text when they
// are on but nobody is signed in, and otherwise one parameter for each allergy, diet and disliked
// ingredient.
QCoro::Task<QByteArray> SearchService::preferenceParameters(std::optional<User> user)
{
    if (!_useDietPref)
        co_return QByteArray(noPreferences);

    // One user's preferences must never filter another user's search.
    const PreferencesOwner owner = user ? PreferencesOwner(std::pair(user->Id, user->Username)) : PreferencesOwner();
    // Runs before any cached list is used and before the first wait. A change from one user to
    // another, or to no user, empties the caches, and the new owner is recorded even when nobody
    // is signed in.
    if (owner != _preferencesOwner) {
        clearUserPrefs();
        _preferencesOwner = owner;
    }
    if (!user)
        co_return QByteArray();

    // Must be copied after the owner check, whose clearing raises the counter. If it is 4 here and
    // a logout during getDiets raises it to 5, the rows still serve this search but are not
    // cached.
    const quint64 generation = _preferencesGeneration;
    // The search works on local copies, because the members can be reset during the waits below.
    // Without them the loops at the end could meet an empty optional.
    std::optional<QList<Diet>> diets = _userDiets;
    if (!diets) {
        QCoro::Task<QList<Diet>> read = getDiets(*user);
        diets = co_await read;
        if (generation == _preferencesGeneration)
            _userDiets = diets;
    }
    std::optional<QList<Allergy>> allergies = _userAllergies;
    if (!allergies) {
        QCoro::Task<QList<Allergy>> read = getAllergies(*user);
        allergies = co_await read;
        if (generation == _preferencesGeneration)
            _userAllergies = allergies;
    }
    std::optional<QStringList> disliked = _dislikedIngredients;
    if (!disliked) {
        disliked = CommaSeparated(user->DislikedIngredients);
        // This list needs no wait of its own, but the two reads above may have let a clearing in
        // between, so the generation is compared here too.
        if (generation == _preferencesGeneration)
            _dislikedIngredients = disliked;
    }

    QByteArray parameters;
    for (const Allergy &allergy : *allergies) {
        // Index and name form one value joined by "^": index 3 and name "x" become "3^x", which is
        // then encoded as a whole.
        parameters += Parameter("allowedAllergy[]", QString::number(allergy.Index) + u'^' + allergy.ServerPostName);
    }
    for (const Diet &diet : *diets) {
        parameters += Parameter("allowedDiet[]", QString::number(diet.Index) + u'^' + diet.ServerPostName);
    }
    // Lower-cased for the request only; the cached list that DislikedIngredients can hand out
    // keeps the user's spelling.
    for (const QString &ingredient : *disliked)
        parameters += Parameter("excludedIngredient[]", ingredient.toLower());
    co_return parameters;
}

// A setting at its default adds no parameter, which leaves that property unrestricted. The members
// are read at the moment of the call, so a filter changed while the preferences were loading still
// counts. A cholesterol value of 300 is sent as 0.3.
QByteArray SearchService::filterParameters() const
{
    QByteArray parameters;
    // Two encodings are applied in this order: HTML encoding here, then percent-encoding in
    // Parameter.
    for (const QString &source : ExcludedSources())
        parameters += Parameter("excludedSource[]", UriEncoding::HtmlEncode(source));
    for (const Filter &filter : _allowedFilters)
        parameters += Parameter("allowedAttribute[]", filter.SearchValue);
    if (_prepTimeValue != prepTimeNoLimit)
        parameters += Parameter("maxTotalTimeInSeconds", PrepTimeApiValue(_prepTimeValue));
    if (_caloriesValue != Constants::CALORIES_DEFAULT)
        parameters += Parameter("nutrition.ENERC_KCAL.max", Number(_caloriesValue));
    if (_carbsValue != Constants::CARBS_DEFAULT)
        parameters += Parameter("nutrition.CHOCDF.max", Number(_carbsValue));
    if (_fatValue != Constants::FAT_DEFAULT)
        parameters += Parameter("nutrition.FASAT.max", Number(_fatValue));
    // The service takes cholesterol in grams.
    if (_cholesterolValue != Constants::CHOLESTEROL_DEFAULT)
        parameters += Parameter("nutrition.CHOLE.max", Number(_cholesterolValue / 1000));

    // Pairs the service's names with the members, and some differ: savory is sent as "meaty" and
    // spicy as "piquant".
    const std::array<std::pair<QByteArray, double>, 6> tastes{{
        {"flavor.salty", _saltyValue},
        {"flavor.meaty", _savoryValue},
        {"flavor.sour", _sourValue},
        {"flavor.bitter", _bitterValue},
        {"flavor.sweet", _sweetValue},
        {"flavor.piquant", _spicyValue},
    }};
    for (const auto &[name, value] : tastes) {
        if (value != Constants::TASTE_DEFAULT)
            parameters += TasteValueParams(name, value);
    }
    return parameters;
}

QCoro::Task<SearchResult> SearchService::GetRecipesAsync(QString searchTerm, int start, int limit, int imageSize)
{
    QCoro::Task<std::optional<User>> current = _authenticationService->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    ServiceRequest request(_platformService, user);

    QCoro::Task<QByteArray> preferences = preferenceParameters(user);
    const QByteArray preferenceText = co_await preferences;
    // Read once and kept, so that the address and the later removal of recipes follow the same
    // choice even if the setting changes during the request.
    const bool withImages = AppSettings::RecipesWithImages();
    // The order of the first parts is fixed: the base address, then the path with its open query
    // value, then the term. Each part after the term brings its own leading "&", so an empty
    // preference text leaves no gap.
    const QUrl url =
        UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) + recipesUrl +
                                 UriEncoding::PercentEncode(searchTerm) + preferenceText + filterParameters() +
                                 "&start=" + QByteArray::number(start) + "&maxResult=" + QByteArray::number(limit) +
                                 (withImages ? "&requirePictures=1" : "&requirePictures=0"));

    QCoro::Task<HttpResponse> fetched = request.GetAsync(url, ServerException::RetrieveMessage);
    const HttpResponse response = co_await fetched;

    // The body is read as the UTF-8 it is, not decoded to a text to be encoded again.
    QCoro::Task<SearchResult> read = AnswerReading::ReadAsync(
        response.Body.size(), [body = response.Body] { return SearchRecipeJsonParser::ParseSearchResult(body); });
    SearchResult result = co_await read;
    // Drops recipes that came without an image although pictures were required. A page can
    // therefore be shorter than limit, for example 18 of 20, while TotalMatchCount keeps the
    // service's number.
    if (withImages)
        result.Recipes.removeIf([](const Recipe &recipe) { return recipe.ImagePath.isEmpty(); });
    for (Recipe &recipe : result.Recipes)
        recipe.ImageSize = imageSize;
    co_return result;
}

QCoro::Task<std::optional<QStringList>> SearchService::GetSearchSuggestionsAsync(QString searchTerm,
                                                                                 CancellationToken token)
{
    QCoro::Task<std::optional<QStringList>> suggestions = GetSuggestionsAsync(std::move(searchTerm), false, token);
    co_return co_await suggestions;
}

QCoro::Task<std::optional<QStringList>> SearchService::GetIngredientsSuggestionsAsync(QString searchTerm,
                                                                                      CancellationToken token)
{
    QCoro::Task<std::optional<QStringList>> suggestions = GetSuggestionsAsync(std::move(searchTerm), true, token);
    co_return co_await suggestions;
}

// Both public suggestion calls end here and differ only in the flag given to the parser. No value
// means an empty term or a cancelled call; an empty list means that there was nothing to suggest.
QCoro::Task<std::optional<QStringList>> SearchService::GetSuggestionsAsync(QString searchTerm, bool useIngredients,
                                                                           CancellationToken cancellationToken)
{
    // Checked before the user is looked up, so clearing the search box causes no request.
    if (searchTerm.isEmpty())
        co_return std::nullopt;
    QCoro::Task<std::optional<User>> current = _authenticationService->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    ServiceRequest request(_platformService, user);
    const QUrl url = SuggestionsUriBuilder().WithSearchTerm(searchTerm).Build();

    // The request is never aborted: a caller that gave up gets nothing from it, not even its failure.
    QString text = QStringLiteral("");
    // The failure is stored instead of leaving the handler at once, because the token has to be
    // checked first: a caller that cancelled gets no value, and only one still waiting gets the
    // exception.
    std::exception_ptr failure;
    try {
        QCoro::Task<HttpResponse> fetched = request.GetAsync(url, ServerException::RetrieveMessage);
        const HttpResponse response = co_await fetched;
        text = response.Text();
    } catch (const ServerException &e) {
        // A time-out of the suggestion request is no failure: there are simply no suggestions.
        if (!IsRequestTimeout(e.InnerException()))
            failure = std::current_exception();
    }
    if (cancellationToken.IsCancellationRequested())
        co_return std::nullopt;
    if (failure)
        std::rethrow_exception(failure);
    // A large answer is read on a worker: the caller may give up meanwhile, and then it gets
    // nothing, not even the reading's failure.
    QStringList suggestions;
    try {
        // The worker gets its own copies of the text and the flag and no pointer to the service,
        // so the reading does not depend on the service's state.
        QCoro::Task<QStringList> read = AnswerReading::ReadAsync(text.size(), [text, useIngredients] {
            return SuggestionsJsonParser::ParseSuggestions(text, useIngredients);
        });
        suggestions = co_await read;
    } catch (...) {
        // The variable is empty at this point, since a failed request was rethrown above, so what
        // it holds from here on comes from the reading.
        failure = std::current_exception();
    }
    // Checked a second time because the token may have been cancelled during the reading, and
    // again before the failure is passed on.
    if (cancellationToken.IsCancellationRequested())
        co_return std::nullopt;
    if (failure)
        std::rethrow_exception(failure);
    co_return suggestions;
}

// The counterpart of initializeData: a filter value added to one must be added to the other, or it
// is lost between runs. The cached preference lists are left out because they are rebuilt from the
// user.
QCoro::Task<> SearchService::Suspend()
{
    AppSettings::SetSearchDietPref(_useDietPref);
    AppSettings::SetPrepTimeValue(_prepTimeValue);
    AppSettings::SetCaloriesValue(_caloriesValue);
    AppSettings::SetCarbsValue(_carbsValue);
    AppSettings::SetFatValue(_fatValue);
    AppSettings::SetCholesterolValue(_cholesterolValue);
    AppSettings::SetSaltyValue(_saltyValue);
    AppSettings::SetSavoryValue(_savoryValue);
    AppSettings::SetSourValue(_sourValue);
    AppSettings::SetBitterValue(_bitterValue);
    AppSettings::SetSweetValue(_sweetValue);
    AppSettings::SetSpicyValue(_spicyValue);

    // Written whole to a temporary file that replaces the old one, so a crash leaves either.
    if (!Platform::LocalFiles::WriteAtomically(SavedFiltersPath(), SavedFilters::Text(_allowedFilters)))
        qCWarning(lcSearch) << "The search filters could not be saved";
    // Nothing is waited for, so all writing is done by the time this is reached. The statement
    // makes the function a coroutine, which gives the caller its task.
    co_return;
}

} // namespace Orzola
