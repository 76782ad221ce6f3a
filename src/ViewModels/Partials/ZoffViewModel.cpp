/*
 * Switches a recipe's Zof on or off at the service, then brings the button, the local row and
 * analytics in line with the answer. The button has flipped before ZoffRecipe runs, so the
 * recipe's IsZoffed is the wanted state, not the old one. _inFlight maps a server id to the state
 * being asked for and stops a second call for that recipe. _unsettled keeps recipes whose call
 * ended with an unknown outcome, until settleAsync reads their state back. A user who is not
 * signed in gets the login alert instead.
 */
#include "ViewModels/Partials/ZoffViewModel.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Mvvm/Execute.h"
#include "Services/Analytics/AnalyticsEventBuilder.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/LocalStorage/IRepository.h"
#include "Services/Server/ServiceFailure.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/ViewModelsLogging.h"

#include <QPointer>

#include <exception>
#include <optional>
#include <utility>

namespace Orzola::ViewModels::Partials {

using Entities::RecipeViewModel;

ZoffViewModel::ZoffViewModel(std::shared_ptr<ICollectionsService> collectionsService,
                             std::shared_ptr<IAuthenticationService> authService,
                             std::shared_ptr<IAnalyticsService> analyticsService,
                             std::shared_ptr<IRepository> repository, QObject *parent)
    : PropertyChangedBase(parent)
    , _collectionsService(std::move(collectionsService))
    , _authService(std::move(authService))
    , _analyticsService(std::move(analyticsService))
    , _repository(std::move(repository))
{
    connect(this, &PropertyChangedBase::PropertyChanged, this, &ZoffViewModel::ZoffViewModel_PropertyChanged);
}

ZoffViewModel::~ZoffViewModel() = default;

void ZoffViewModel::SetIsUserLoggedIn(bool value)
{
    Set(_isUserLoggedIn, value, QStringLiteral("IsUserLoggedIn"));
    // Checked on each call with true, not just when the value changes, so a repeated sign-in check
    // retries what is still unsettled.
    if (value && !_unsettled.isEmpty())
        Mvvm::Execute::FireAndForget(settleAsync());
}

QCoro::Task<> ZoffViewModel::settleAsync()
{
    QPointer<ZoffViewModel> alive(this);
    const std::shared_ptr<ICollectionsService> collections = _collectionsService;
    // Empties the member before the first await: the loop walks a map nobody else changes, and
    // entries found in the member later are newer than this pass.
    const QHash<QString, std::weak_ptr<RecipeViewModel>> unsettled = std::exchange(_unsettled, {});
    for (auto entry = unsettled.cbegin(); entry != unsettled.cend(); ++entry) {
        // The map does not keep recipes alive, so one that is no longer held elsewhere is dropped;
        // the lock then holds it across the await.
        const std::shared_ptr<RecipeViewModel> recipe = entry.value().lock();
        if (!recipe)
            continue;
        // Two values tell three cases apart: a read that threw is tried again later, an answer
        // without a state drops the entry and leaves the button alone, and an answer with a state
        // sets the button.
        std::optional<bool> state;
        bool answered = false;
        try {
            QCoro::Task<std::optional<bool>> read = collections->ReadZofStateAsync(entry.key());
            state = co_await read;
            answered = true;
        } catch (...) {
            qCInfo(lcMyZofs) << "The state of a Zof of unknown outcome could not be read; asked again later";
        }
        if (!alive)
            co_return;
        // A tap since then asked anew; its own call settles it.
        if (_inFlight.contains(entry.key()) || _unsettled.contains(entry.key()))
            continue;
        // Goes back into the member, to wait for the next SetIsUserLoggedIn(true).
        if (!answered) {
            _unsettled.insert(entry.key(), recipe);
            continue;
        }
        if (state)
            recipe->SetIsZoffed(*state);
    }
}

void ZoffViewModel::ZoffViewModel_PropertyChanged(const QString &propertyName)
{
    if (propertyName == QLatin1String("IsUserLoggedIn"))
        NotifyOfPropertyChange(QStringLiteral("CanZoff"));
    else if (propertyName == QLatin1String("IsZoffVisible"))
        NotifyOfPropertyChange(QStringLiteral("IsAnimationEnabled"));
}

QCoro::Task<> ZoffViewModel::ZoffRecipe(std::shared_ptr<RecipeViewModel> recipe)
{
    if (!recipe)
        co_return;
    if (!_isUserLoggedIn) {
        // Whatever the alert's outcome, nothing is saved: the user taps again.
        QCoro::Task<> signIn = signInFirstAsync();
        co_await signIn;
        co_return;
    }
    // A state that is not set counts as false and so asks for the Zof to be removed.
    const bool zoffed = recipe->IsZoffed().value_or(false);
    // While a call asking for true runs, a second tap flips the button to false; it is put back to
    // true here and no second call starts.
    const auto running = _inFlight.constFind(recipe->ServerId());
    if (running != _inFlight.constEnd()) {
        // The button flipped again; it shows what the call in flight asks for.
        recipe->SetIsZoffed(running.value());
        co_return;
    }
    QCoro::Task<> zof = zoffOrUnzofAsync(recipe, zoffed);
    co_await zof;
}

void ZoffViewModel::ZoffRecipe(RecipeViewModel *recipe)
{
    if (!recipe)
        return;
    // A view's item without an owner cannot outlive the call safely; it is not acted on.
    if (std::shared_ptr<RecipeViewModel> owned = recipe->weak_from_this().lock())
        Mvvm::Execute::FireAndForget(ZoffRecipe(std::move(owned)));
}

QCoro::Task<> ZoffViewModel::zoffOrUnzofAsync(std::shared_ptr<RecipeViewModel> recipe, bool zoffed)
{
    const QString serverId = recipe->ServerId();
    const QString sourceName = recipe->SourceName();
    // Entered before the await, so that a tap during the call finds it. The older unknown outcome
    // is dropped because this call's answer replaces it.
    _inFlight.insert(serverId, zoffed);
    _unsettled.remove(serverId);
    QPointer<ZoffViewModel> alive(this);
    const std::shared_ptr<ICollectionsService> collections = _collectionsService;
    bool accepted = false;
    // The failure is kept rather than handled in the catch block, so that the entry in _inFlight
    // is removed first on every path.
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> call =
            zoffed ? collections->ZoffRecipeAsync(serverId) : collections->YuckRecipeAsync(serverId);
        accepted = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    // Were the entry left behind, later taps on this recipe would only restore its state and never
    // reach the service.
    if (alive)
        _inFlight.remove(serverId);
    if (failure && ServiceFailure::IsOutcomeUnknown(failure)) {
        // The service may well have made the change: the button keeps it, and the next sign-in
        // check of the screen asks the service.
        if (alive)
            _unsettled.insert(serverId, recipe);
        std::rethrow_exception(failure);
    }
    // Covers an exception with a known outcome as well as a plain refusal. The recipe is held by
    // the coroutine, so the button is put back even when this object is gone.
    if (failure || !accepted) {
        // The button and its count go back to what the service still holds.
        recipe->SetIsZoffed(!zoffed);
        if (failure)
            std::rethrow_exception(failure);
        // A refusal that came without an exception is turned into one, so the awaiting caller sees
        // both kinds as a failure.
        throw ServerException(ServerException::SendMessage);
    }
    if (!alive)
        co_return;

    AnalyticsEventBuilder event;
    if (zoffed) {
        event.Zof(sourceName, serverId);
    } else {
        event.Unzof(sourceName, serverId);
        // A recipe without its Zof leaves its collections too. The list is emptied on a copy that
        // is then set back; an absent list stays absent.
        Recipe unsaved = recipe->Entity();
        if (unsaved.Collections) {
            unsaved.Collections->clear();
            recipe->SetEntity(unsaved);
        }
    }
    _analyticsService->SendEvent(event.Build());
    // Not waited for, so RecipeZoffed may reach its receivers before the row is written.
    Mvvm::Execute::FireAndForget(UpdateRecipeToDb(recipe));
    Q_EMIT RecipeZoffed(recipe.get());
}

QCoro::Task<> ZoffViewModel::signInFirstAsync()
{
    QPointer<ZoffViewModel> alive(this);
    const std::shared_ptr<IAuthenticationService> auth = _authService;
    QCoro::Task<std::shared_ptr<Alerts::LoginAlertViewModel>> shown =
        DialogManager::ShowDialogAsync<Alerts::LoginAlertViewModel>();
    co_await shown;
    // Asked whatever way the alert closed. A positive answer passed to SetIsUserLoggedIn also
    // starts settling the recipes of unknown outcome.
    QCoro::Task<bool> checked = auth->CheckLoggedInLocallyAsync();
    const bool loggedIn = co_await checked;
    if (alive)
        SetIsUserLoggedIn(loggedIn);
}

QCoro::Task<> ZoffViewModel::UpdateRecipeToDb(std::shared_ptr<RecipeViewModel> recipe)
{
    const std::shared_ptr<IRepository> repository = _repository;
    // Loads the stored row and changes just its Zof state and count, so its other fields stay as
    // stored; a recipe without a row is not added.
    QCoro::Task<std::optional<Recipe>> found = repository->GetByIdAsync<Recipe>(recipe->Id());
    std::optional<Recipe> row = co_await found;
    if (!row)
        co_return;
    row->IsZoffed = recipe->IsZoffed().value_or(false);
    row->Zofs = recipe->Entity().Zofs;
    QCoro::Task<> updated = repository->UpdateAsync(*row);
    co_await updated;
}

} // namespace Orzola::ViewModels::Partials
