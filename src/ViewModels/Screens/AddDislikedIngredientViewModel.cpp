/*
 * Lets the signed-in user edit the list of disliked ingredients, saving after each change. On
 * initialisation the user is loaded, the list is filled from the user's stored text, and the
 * search box opens. A term picked there goes to AddIngredient and a removal to
 * DeleteIngredientAsync; both change the shown list first and then call
 * UpdateUserDislikedIngredients, which writes the whole list back as one text. Without a user,
 * both ask for a sign-in instead. The coroutines hold a QPointer to the screen where they go on
 * using it after a wait, as it may be destroyed meanwhile.
 */
#include "ViewModels/Screens/AddDislikedIngredientViewModel.h"

#include "Mvvm/Execute.h"
#include "Mvvm/NavigationService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "ViewModels/Partials/ValidationAlert.h"
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace Orzola::ViewModels::Screens {

using Entities::DislikedIngredientViewModel;

// The base class is initialised before the members, so authService and eventAggregator are copied
// into it and moved only into _saver; moving them into the base would hand _saver null pointers.
AddDislikedIngredientViewModel::AddDislikedIngredientViewModel(
    std::shared_ptr<Mvvm::NavigationService> navigationService, std::shared_ptr<IAuthenticationService> authService,
    std::shared_ptr<Mvvm::EventAggregator> eventAggregator, std::shared_ptr<IAnalyticsService> analyticsService,
    std::shared_ptr<IRepository> repository, std::shared_ptr<ISearchService> searchService, QObject *parent)
    : ScreenBaseViewModel(std::move(navigationService), authService, eventAggregator, std::move(analyticsService),
                          parent)
    , _repository(std::move(repository))
    , _saver(std::move(authService), std::move(eventAggregator))
    , _searchBoxViewModel(std::make_unique<Partials::SearchBoxViewModel>(std::move(searchService)))
{
    // Ingredients only, and only the service's own names.
    _searchBoxViewModel->SearchIngredients = true;
    // Names typed freely are not offered, so what reaches AddIngredient through the signal is a
    // suggestion of the search service.
    _searchBoxViewModel->AllowCustomSuggestions = false;
    connect(_searchBoxViewModel.get(), &Partials::SearchBoxViewModel::SearchTermSelected, this,
            &AddDislikedIngredientViewModel::SearchBoxViewModel_SearchTermSelected);
}

AddDislikedIngredientViewModel::~AddDislikedIngredientViewModel() = default;

void AddDislikedIngredientViewModel::OnInitialize()
{
    ScreenBaseViewModel::OnInitialize();
    Mvvm::Execute::FireAndForget(initializeAsync());
}

QCoro::Task<> AddDislikedIngredientViewModel::initializeAsync()
{
    const QPointer<AddDislikedIngredientViewModel> alive(this);
    QCoro::Task<> loaded = LoadUserWithDislikedIngredients();
    // A failed load is rethrown here, and the search box then stays closed.
    co_await loaded;
    if (alive)
        _searchBoxViewModel->Open();
}

QCoro::Task<> AddDislikedIngredientViewModel::LoadUserWithDislikedIngredients()
{
    const QPointer<AddDislikedIngredientViewModel> alive(this);
    // A local copy of the pointer keeps the service alive during the wait even if this screen and
    // its members are destroyed.
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    _dislikedIngredients.Clear();
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    std::optional<User> user = co_await current;
    if (!alive)
        co_return;
    // User and list are replaced together after the wait, with no suspension between them, so they
    // match; with nobody signed in the list ends up empty.
    _currentUser = std::move(user);
    _dislikedIngredients.ReplaceAll(_currentUser
                                        ? DislikedIngredientViewModel::ListOf(_currentUser->DislikedIngredients)
                                        : QList<std::shared_ptr<DislikedIngredientViewModel>>());
}

void AddDislikedIngredientViewModel::SearchBoxViewModel_SearchTermSelected(QObject *, const QString &searchTerm)
{
    _searchBoxViewModel->Close();
    Mvvm::Execute::FireAndForget(AddIngredient(searchTerm));
}

QCoro::Task<> AddDislikedIngredientViewModel::AddIngredient(QString ingredient)
{
    // The chosen ingredient is not added after the sign-in. The list is reloaded for the new user,
    // and the ingredient has to be picked again.
    if (!_currentUser) {
        QCoro::Task<> signedIn = signInFirstAsync();
        co_await signedIn;
        co_return;
    }
    if (ingredient.contains(u',')) {
        Partials::ShowValidationAlert(_resourceLoader.GetString(QStringLiteral("DislikedIngredient_CommaRefused")));
        co_return;
    }
    // A blank name would be gone on the next load.
    if (ingredient.trimmed().isEmpty())
        co_return;
    // The comparison is exact and includes case. A name already listed ends here without a save.
    const bool listed = std::any_of(_dislikedIngredients.begin(), _dislikedIngredients.end(),
                                    [&](const auto &entry) { return entry->Name() == ingredient; });
    if (listed)
        co_return;
    // Added before the save, since UpdateUserDislikedIngredients builds its text from this list.
    _dislikedIngredients.Add(std::make_shared<DislikedIngredientViewModel>(ingredient));
    QCoro::Task<> saved = UpdateUserDislikedIngredients();
    co_await saved;
}

void AddDislikedIngredientViewModel::DeleteIngredient(DislikedIngredientViewModel *ingredient)
{
    Mvvm::Execute::FireAndForget(DeleteIngredientAsync(ingredient));
}

QCoro::Task<> AddDislikedIngredientViewModel::DeleteIngredientAsync(DislikedIngredientViewModel *ingredient)
{
    if (!_currentUser) {
        QCoro::Task<> signedIn = signInFirstAsync();
        co_await signedIn;
        co_return;
    }
    for (qsizetype i = 0; i < _dislikedIngredients.size(); ++i) {
        // Matched by identity, and the pointer is only compared, not followed, so an entry that
        // has already left the list matches nothing and causes no save.
        if (_dislikedIngredients.at(i).get() == ingredient) {
            _dislikedIngredients.RemoveAt(i);
            QCoro::Task<> saved = UpdateUserDislikedIngredients();
            co_await saved;
            co_return;
        }
    }
}

// Needs _currentUser to be set, as it is dereferenced without a check; both callers test it first,
// with no wait in between.
QCoro::Task<> AddDislikedIngredientViewModel::UpdateUserDislikedIngredients()
{
    const QPointer<AddDislikedIngredientViewModel> alive(this);
    const QString text =
        DislikedIngredientViewModel::TextOf({_dislikedIngredients.begin(), _dislikedIngredients.end()});
    _currentUser->DislikedIngredients = text;
    _currentUser->IsDietaryPreferencesChanged = true;
    // C++ forbids co_await inside a catch block, so the exception is kept here and dealt with
    // after it. `outcome` then still reads Saved, which is why `failure` is tested separately
    // below.
    std::exception_ptr failure;
    TasteProfileSaver::Outcome outcome = TasteProfileSaver::Outcome::Saved;
    try {
        // The change is passed as a function that sets this one field on the user it is given; it
        // captures the text by value and so does not depend on the screen.
        QCoro::Task<TasteProfileSaver::Outcome> saved =
            _saver.SaveAsync([text](User &user) { user.DislikedIngredients = text; });
        outcome = co_await saved;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Nobody is signed in any more. The sign-in path reloads the list itself, so the reload below
    // is not needed.
    if (outcome == TasteProfileSaver::Outcome::NoUser) {
        QCoro::Task<> signedIn = signInFirstAsync();
        co_await signedIn;
        co_return;
    }
    if (outcome == TasteProfileSaver::Outcome::Dropped || outcome == TasteProfileSaver::Outcome::ReadBack || failure) {
        // The list shows again what is stored.
        QCoro::Task<> reloaded = LoadUserWithDislikedIngredients();
        co_await reloaded;
    }
    // Rethrown only after the reload, so the caller hears of the failure once the list no longer
    // shows the change that was not stored.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AddDislikedIngredientViewModel::signInFirstAsync()
{
    const QPointer<AddDislikedIngredientViewModel> alive(this);
    QCoro::Task<> shown = DietaryPreferencesViewModel::ShowDietLoginAlertAsync();
    co_await shown;
    if (!alive)
        co_return;
    // Runs whether or not the user signed in: after a cancelled dialog there is still no user, and
    // the list is simply empty.
    QCoro::Task<> reloaded = LoadUserWithDislikedIngredients();
    co_await reloaded;
}

void AddDislikedIngredientViewModel::NavigateBack()
{
    // Reached only from the dietary-preferences screen, which is there to go back to.
    if (_navigationService)
        _navigationService->GoBack();
}

} // namespace Orzola::ViewModels::Screens
