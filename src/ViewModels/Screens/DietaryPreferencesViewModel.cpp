/*
 * Drives the dietary preferences screen: it loads the diet and allergy catalogues, marks the
 * user's choices in them, and saves each tap or deletion. Arrival and Reload settle pending saves,
 * then a refresh reads the user and fills the lists. A change goes the other way: the lists and
 * the local user copy are updated first, then a save is started, and an outcome that did not store
 * it triggers another refresh. Every path shares _currentUser, whose comma-separated texts are the
 * source of the id lists. Work that resumes after an await checks that the screen still exists
 * before touching it.
 */
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"

#include "Models/Messages/AllergiesAndDietsRefreshMessage.h"
#include "Models/Messages/AllergiesClearMessage.h"
#include "Models/Messages/DietsClearMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Platform/ResourceLoader.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/LocalStorage/IRepository.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Screens/AddDislikedIngredientViewModel.h"
#include "ViewModels/ViewModelsLogging.h"

#include <QPointer>
#include <QStringList>

#include <exception>

namespace Orzola::ViewModels::Screens {

using Entities::DislikedIngredientViewModel;

namespace {

// The catalogue rows to list: the first row of each resource key, with its display text.
template <typename Entry>
QList<Entry> Listed(const QList<Entry> &rows, const QString &keyFormat)
{
    const Platform::ResourceLoader resources;
    QList<Entry> listed;
    QStringList keys;
    // Each row is copied, because the display text is written into it while the source list stays
    // const.
    for (Entry row : rows) {
        // Keys a, b, a give the rows a and b: the later duplicate is dropped and the order of
        // first appearance is kept.
        if (keys.contains(row.ResourceKey))
            continue;
        keys.append(row.ResourceKey);
        row.NameFromResource = resources.GetString(keyFormat.arg(row.ResourceKey));
        listed.append(row);
    }
    return listed;
}

} // namespace

// The base class is built before the members, so it gets copies of authService and
// eventAggregator; only _saver, which comes later, may move them. Moving them in the base call
// would leave _saver with null pointers.
DietaryPreferencesViewModel::DietaryPreferencesViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                                         std::shared_ptr<IAuthenticationService> authService,
                                                         std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                                         std::shared_ptr<IAnalyticsService> analyticsService,
                                                         std::shared_ptr<IRepository> repository, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), authService, eventAggregator, std::move(analyticsService),
                          parent)
    , _repository(std::move(repository))
    , _saver(std::move(authService), std::move(eventAggregator))
{
}

DietaryPreferencesViewModel::~DietaryPreferencesViewModel() = default;

// "3,x,7" gives 3 and 7, "3,,7" gives the same without a warning, and an empty text gives an empty
// list.
QList<int> DietaryPreferencesViewModel::IdsOf(const QString &text)
{
    QList<int> ids;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const int id = piece.toInt(&isNumber);
        if (isNumber)
            ids.append(id);
        else
            qCWarning(lcPreferences) << "A stored preference is not a catalogue number; it is left out";
    }
    return ids;
}

QString DietaryPreferencesViewModel::Joined(const QList<int> &ids)
{
    QStringList pieces;
    for (const int id : ids)
        pieces.append(QString::number(id));
    return TasteProfileSaver::ListText(pieces);
}

// Returns before the lists are filled; they follow when activateAsync gets through its awaits.
void DietaryPreferencesViewModel::OnActivate()
{
    ScreenBaseViewModel::OnActivate();
    Mvvm::Execute::FireAndForget(activateAsync());
}

void DietaryPreferencesViewModel::Reload()
{
    Mvvm::Execute::FireAndForget(activateAsync());
}

QCoro::Task<> DietaryPreferencesViewModel::activateAsync()
{
    // The screen can be destroyed while the coroutine is suspended. The QPointer lives in the
    // coroutine frame and turns null then, so it can be tested after each await without touching
    // the members.
    const QPointer<DietaryPreferencesViewModel> alive(this);
    // Counted before settling starts, so that a tap made while settling is seen as newer than this
    // refresh.
    const quint64 savesAsked = TasteProfileSaver::SavesAsked();
    // The lists show what the saves waiting in line store, and a save left unsettled is read
    // from the service, before the lists show the user.
    QCoro::Task<bool> settled = _saver.SettleAsync();
    co_await settled;
    if (!alive)
        co_return;
    QCoro::Task<> refreshed = refreshDietaryPrefs(true, savesAsked);
    co_await refreshed;
}

// The signal is sent on a change between signed in and signed out, not when one user replaces
// another. The old state has to be read before the assignment, as IsUserLoggedIn looks at
// _currentUser itself.
void DietaryPreferencesViewModel::setCurrentUser(std::optional<User> user)
{
    const bool wasLoggedIn = IsUserLoggedIn();
    _currentUser = std::move(user);
    if (wasLoggedIn != IsUserLoggedIn())
        Q_EMIT IsUserLoggedInChanged();
}

// Order counts in the comparison: going from 1, 2 to 2, 1 notifies, while setting the same list
// again does not.
void DietaryPreferencesViewModel::setUserDiets(const QList<int> &ids)
{
    if (_userDiets == ids)
        return;
    _userDiets = ids;
    Q_EMIT UserDietsChanged();
}

void DietaryPreferencesViewModel::setUserAllergies(const QList<int> &ids)
{
    if (_userAllergies == ids)
        return;
    _userAllergies = ids;
    Q_EMIT UserAllergiesChanged();
}

QCoro::Task<> DietaryPreferencesViewModel::refreshDietaryPrefs(bool forceUIRefresh,
                                                               std::optional<quint64> savesAskedBefore)
{
    const QPointer<DietaryPreferencesViewModel> alive(this);
    // The local copy keeps the service alive during the await, even if the screen and its own
    // pointer go away.
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    std::optional<User> user = co_await current;
    if (!alive)
        co_return;
    // A tap since the refresh was asked for shows already what its save is to store, which
    // the user read may not hold yet: the lists keep it.
    const bool tappedSince = savesAskedBefore && *savesAskedBefore != TasteProfileSaver::SavesAsked() && _currentUser &&
                             user && User::SignInOf(_currentUser->Token) == User::SignInOf(user->Token);
    // With a count of 4 on arrival and 5 now, the user on screen stays, provided both hold the
    // same sign-in. After a change of sign-in, or when no count was given, the user just read
    // replaces it.
    if (!tappedSince)
        setCurrentUser(std::move(user));
    if (_currentUser) {
        // Null and empty lists read the same here.
        loadUserDislikedIngredients();
    } else {
        // Signed out, the choices are emptied, but the catalogues below are still loaded so that
        // the rows can be listed.
        _dislikedIngredients.Clear();
        setUserAllergies({});
        setUserDiets({});
    }
    QCoro::Task<> diets = loadUserDiets();
    co_await diets;
    if (!alive)
        co_return;
    QCoro::Task<> allergies = loadUserAllergies();
    co_await allergies;
    if (!alive)
        co_return;
    // Published after both loads, so receivers find the catalogues and the choices already in
    // place.
    if (forceUIRefresh)
        _eventAggregator->PublishOnUIThread(AllergiesAndDietsRefreshMessage{});
}

QCoro::Task<> DietaryPreferencesViewModel::loadUserDiets()
{
    const QPointer<DietaryPreferencesViewModel> alive(this);
    const std::shared_ptr<IRepository> repository = _repository;
    QCoro::Task<QList<Diet>> rows = repository->GetAllAsync<Diet>();
    const QList<Diet> all = co_await rows;
    if (!alive)
        co_return;
    // Cleared and filled in one step: an overlapping refresh cannot list a row twice.
    _diets.ReplaceAll(Listed(all, QStringLiteral("DietaryPreferences_Diets_%1")));
    // _currentUser is read after the await on purpose: a tap made meanwhile has already written
    // its text there, so it is not undone by this call.
    setUserDiets(_currentUser ? IdsOf(_currentUser->Diets) : QList<int>());
}

QCoro::Task<> DietaryPreferencesViewModel::loadUserAllergies()
{
    const QPointer<DietaryPreferencesViewModel> alive(this);
    const std::shared_ptr<IRepository> repository = _repository;
    QCoro::Task<QList<Allergy>> rows = repository->GetAllAsync<Allergy>();
    const QList<Allergy> all = co_await rows;
    if (!alive)
        co_return;
    _allergies.ReplaceAll(Listed(all, QStringLiteral("DietaryPreferences_Allergies_%1")));
    setUserAllergies(_currentUser ? IdsOf(_currentUser->Allergies) : QList<int>());
}

// The caller must have checked that _currentUser is set, as it is dereferenced here without a
// test.
void DietaryPreferencesViewModel::loadUserDislikedIngredients()
{
    _dislikedIngredients.ReplaceAll(DislikedIngredientViewModel::ListOf(_currentUser->DislikedIngredients));
}

void DietaryPreferencesViewModel::DietItemClick(const QVariant &item)
{
    Mvvm::Execute::FireAndForget(itemClickAsync(item, Catalogue::Diets));
}

void DietaryPreferencesViewModel::AllergyItemClick(const QVariant &item)
{
    Mvvm::Execute::FireAndForget(itemClickAsync(item, Catalogue::Allergies));
}

// The item is taken by value, since the coroutine can outlive the reference its caller holds. With
// a signed-in user nothing is awaited, so another tap cannot slip in between reading the ids and
// storing them.
QCoro::Task<> DietaryPreferencesViewModel::itemClickAsync(QVariant item, Catalogue catalogue)
{
    if (!_currentUser) {
        if (catalogue == Catalogue::Diets)
            _eventAggregator->PublishOnUIThread(DietsClearMessage{});
        else
            _eventAggregator->PublishOnUIThread(AllergiesClearMessage{});
        // The tap itself is not applied after the sign-in; the refresh shows the choices stored
        // for the user, and a further tap is needed.
        QCoro::Task<> signedIn = signInFirstAsync();
        co_await signedIn;
        co_return;
    }
    const bool isDiets = catalogue == Catalogue::Diets;
    // Without this test a foreign value could turn into a default-built row, and that row's id
    // would be switched.
    if (item.metaType() != (isDiets ? QMetaType::fromType<Diet>() : QMetaType::fromType<Allergy>()))
        co_return;
    const int id = isDiets ? item.value<Diet>().Id : item.value<Allergy>().Id;
    QList<int> ids = isDiets ? _userDiets : _userAllergies;
    // With 3 and 7 chosen, a tap on 7 leaves 3, and a tap on 5 gives 3, 7, 5.
    if (ids.contains(id))
        ids.removeOne(id);
    else
        ids.append(id);
    const QString text = Joined(ids);
    _currentUser->IsDietaryPreferencesChanged = true;
    if (isDiets) {
        setUserDiets(ids);
        _currentUser->Diets = text;
        // The change carries the whole new list by value and sets this one field, leaving the
        // other fields of the user it is given as they are.
        Mvvm::Execute::FireAndForget(saveAsync([text](User &user) { user.Diets = text; }));
    } else {
        setUserAllergies(ids);
        _currentUser->Allergies = text;
        Mvvm::Execute::FireAndForget(saveAsync([text](User &user) { user.Allergies = text; }));
    }
}

// Entries are matched by pointer, not by name. Of a, b, c with b deleted, a and c make up the text
// to save, and index 1 is removed. A pointer that is not in the list changes nothing.
void DietaryPreferencesViewModel::DeleteIngredient(DislikedIngredientViewModel *ingredient)
{
    if (!_currentUser) {
        Mvvm::Execute::FireAndForget(signInFirstAsync());
        return;
    }
    QList<std::shared_ptr<DislikedIngredientViewModel>> remaining;
    bool found = false;
    for (const auto &entry : _dislikedIngredients) {
        if (entry.get() == ingredient && !found)
            found = true;
        else
            remaining.append(entry);
    }
    if (!found)
        return;
    // Built before the removal, because dropping the entry from the list may destroy the object
    // behind the pointer.
    const QString text = DislikedIngredientViewModel::TextOf(remaining);
    for (qsizetype i = 0; i < _dislikedIngredients.size(); ++i) {
        if (_dislikedIngredients.at(i).get() == ingredient) {
            _dislikedIngredients.RemoveAt(i);
            break;
        }
    }
    _currentUser->DislikedIngredients = text;
    _currentUser->IsDietaryPreferencesChanged = true;
    Mvvm::Execute::FireAndForget(saveAsync([text](User &user) { user.DislikedIngredients = text; }));
}

// A failure is kept and rethrown at the end because co_await is not allowed inside a catch
// handler, and the lists have to be refreshed first.
QCoro::Task<> DietaryPreferencesViewModel::saveAsync(TasteProfileSaver::Change change)
{
    const QPointer<DietaryPreferencesViewModel> alive(this);
    std::exception_ptr failure;
    TasteProfileSaver::Outcome outcome = TasteProfileSaver::Outcome::Saved;
    try {
        QCoro::Task<TasteProfileSaver::Outcome> saved = _saver.SaveAsync(std::move(change));
        outcome = co_await saved;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // signInFirstAsync refreshes by itself, so this branch ends here.
    if (outcome == TasteProfileSaver::Outcome::NoUser) {
        QCoro::Task<> signedIn = signInFirstAsync();
        co_await signedIn;
        co_return;
    }
    // After a plain Saved the lists already show the change. The refresh gets no save count, so
    // the user read replaces the local copy with its unsaved change.
    if (outcome == TasteProfileSaver::Outcome::Dropped || outcome == TasteProfileSaver::Outcome::ReadBack || failure) {
        // The lists show again what is stored.
        QCoro::Task<> refreshed = refreshDietaryPrefs(true);
        co_await refreshed;
    }
    if (failure)
        std::rethrow_exception(failure);
}

// How the dialog ended is not asked: the refresh reads the user again, and if there is still none,
// the choices stay empty.
QCoro::Task<> DietaryPreferencesViewModel::signInFirstAsync()
{
    const QPointer<DietaryPreferencesViewModel> alive(this);
    QCoro::Task<> shown = ShowDietLoginAlertAsync();
    co_await shown;
    if (!alive)
        co_return;
    QCoro::Task<> refreshed = refreshDietaryPrefs(true);
    co_await refreshed;
}

// Static and free of screen state, so it needs no check that a screen is alive; callers find out
// about a sign-in by reading the user afterwards.
QCoro::Task<> DietaryPreferencesViewModel::ShowDietLoginAlertAsync()
{
    const Platform::ResourceLoader resources;
    auto alert = DialogManager::GetDataContext<Partials::Alerts::LoginAlertViewModel>();
    alert->SetLoginAlertTitle1(resources.GetString(QStringLiteral("LoginAlert_Diet_Title1")));
    alert->SetLoginAlertTitle2(resources.GetString(QStringLiteral("LoginAlert_Diet_Title2")));
    alert->SetLoginAlertDescription(resources.GetString(QStringLiteral("LoginAlert_Diet_Description")));
    QCoro::Task<std::shared_ptr<Partials::Alerts::LoginAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
    co_await shown;
}

// A sign-in started from here does not go on to the ingredient page; the user has to ask for it
// again.
void DietaryPreferencesViewModel::GoToAddDislikedIngredient()
{
    if (!_currentUser) {
        Mvvm::Execute::FireAndForget(signInFirstAsync());
        return;
    }
    if (_navigationService)
        _navigationService->NavigateToViewModel<AddDislikedIngredientViewModel>();
}

void DietaryPreferencesViewModel::NavigateBack()
{
    if (_navigationService && _navigationService->CanGoBack())
        _navigationService->GoBack();
}

} // namespace Orzola::ViewModels::Screens
