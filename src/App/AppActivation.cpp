/*
 * Turns a link, a notification or a voice command into a Target and brings it to the screen. When
 * the shell's frame exists the target is opened at once; otherwise it is parked in the _activation
 * fields, and RegisterFrame takes it out when the shell loads and hands over its frame. A cold
 * activation first waits for the start-up check, then parks its target and shows the shell, in
 * that order. Navigation after that goes through the NavigationService that RegisterFrame put in
 * the container, so nothing here navigates before a frame is registered.
 */
#include "App/App.h"

#include "App/AppLogging.h"
#include "App/CommandLine.h"

#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Services/Activation/ActivationArguments.h"
#include "Settings/AppSettings.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "Views/NavigationRootPage.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QQuickWindow>

#include <exception>
#include <utility>

// Activation: what a link, a notification or a voice command asks to open, held until the
// shell's frame is there or opened at once, and the activations a later start forwards.
namespace Orzola {

namespace {

// The home screen is reached by name, so a misspelling here compiles and shows up only at run
// time, as the warning in navigateTo.
const QString homeViewModel = QStringLiteral("Orzola::ViewModels::Screens::HomeViewModel");

} // namespace

// Decides whether the window has to be started first. A running or suspended application already
// has one, and a plain launch has nothing to open here: activateAsync returns at once for it.
void App::OnActivated(const Mvvm::ActivatedEventArgs &args)
{
    const bool warm = args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Running ||
                      args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Suspended;
    if (warm || args.Kind == Mvvm::ActivationKind::Launch) {
        Mvvm::Execute::FireAndForget(activateAsync(args));
        return;
    }
    // The lambda runs after this function has returned, so it copies args instead of keeping the
    // reference. The preload comes first so that the shell compiles while activateAsync waits for
    // the start-up check.
    startAfterFirstFrame([this, args] {
        preloadShell();
        Mvvm::Execute::FireAndForget(activateAsync(args));
    });
}

// Takes args by value: the coroutine can outlive the caller's object once it suspends. A warm
// activation finishes without suspending; a cold one waits for the data before any view is shown.
QCoro::Task<> App::activateAsync(Mvvm::ActivatedEventArgs args)
{
    if (args.Kind == Mvvm::ActivationKind::Launch)
        co_return;
    const Target target = targetOf(args);
    const bool warm = args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Running ||
                      args.PreviousExecutionState == Mvvm::ApplicationExecutionState::Suspended;
    if (warm) {
        if (!target.Opens) {
            co_return;
        }
        // The pointer turns null by itself when the shell's frame is destroyed, so this also sends
        // a target to the holding path after the shell has been replaced by another root view.
        if (_shellFrame) {
            navigateNow(target);
            co_return;
        }
        // Without the shell (the tour is showing, or the start-up has not finished) a screen in
        // the root frame would have no way back: the shell opens the target once it is there.
        holdTarget(target);
        Mvvm::Frame *frame = RootFrame();
        // Only a root view other than the shell is replaced. An empty frame means that the
        // start-up has yet to show its first view, and a shell that is already there but not
        // registered picks the target up when it loads.
        if (frame && frame->Content() && frame->SourcePageType() != rootPage) {
            showRootView(rootPage);
        }
        co_return;
    }

    // The application may be destroyed while the check is awaited; no member may be touched
    // afterwards until this pointer has been tested.
    const QPointer<App> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> checked = startUpSignInCheckAsync();
        co_await checked;
    } catch (...) {
        // The failure is kept rather than handled here, so that the shell is shown even when the
        // check failed and the failure policy runs with a root view in place.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Must precede showRootView: loading the shell can call RegisterFrame, which opens Home when
    // it finds nothing held.
    if (target.Opens) {
        holdTarget(target);
    }
    showRootView(rootPage);
    if (failure) {
        Mvvm::Execute::HandleFailure(failure);
    }
}

// Fills in only what the activation names. A link or notification that names no recipe leaves both
// texts empty and Opens true, which later leads to Home; a recipe with an unusable identifier sets
// RecipeRefused instead, so the two cases stay apart although RecipePath is empty in both.
App::Target App::targetOf(const Mvvm::ActivatedEventArgs &args)
{
    Target target;
    switch (args.Kind) {
    case Mvvm::ActivationKind::VoiceCommand:
        target.Search =
            args.CommandName == ActivationArguments::SearchCommand
                ? ActivationArguments::VoiceIngredient(getSemanticValue(ActivationArguments::IngredientProperty, args))
                : QString();
        // A command without its ingredient cannot search: it counts as any other command.
        target.Opens = !target.Search.isEmpty();
        break;
    case Mvvm::ActivationKind::Protocol:
        target.RecipePath = ActivationArguments::RecipePathFromLink(args.Uri);
        target.RecipeRefused = target.RecipePath.isEmpty() && ActivationArguments::NamesRecipe(args.Uri);
        break;
    case Mvvm::ActivationKind::ToastNotification:
        target.RecipePath = ActivationArguments::RecipePathFromToast(args.Arguments);
        target.RecipeRefused = target.RecipePath.isEmpty() && ActivationArguments::NamesRecipe(args.Arguments);
        break;
    case Mvvm::ActivationKind::Launch:
        target.Opens = false;
        break;
    }
    return target;
}

QString App::getSemanticValue(const QString &keyName, const Mvvm::ActivatedEventArgs &args)
{
    // Both lookups fall back to a default, so a missing property and one without values give the
    // same empty string.
    return args.SemanticProperties.value(keyName).value(0);
}

// Writes all three fields each time, so a recipe held after a search leaves no search term behind.
// RegisterFrame tests the search first and would otherwise open the old term.
void App::holdTarget(const Target &target)
{
    // The newest target replaces any older one, which would otherwise open at a later load of
    // the shell.
    _activationSearch = target.Search.isEmpty() ? QString() : target.Search;
    _activationPath = target.RecipePath.isEmpty() ? QString() : target.RecipePath;
    _activationRecipeRefused = target.RecipeRefused;
}

// The flag has to be tested too: a refused recipe is held with both texts empty.
bool App::hasPendingTarget() const
{
    return !_activationSearch.isEmpty() || !_activationPath.isEmpty() || _activationRecipeRefused;
}

// Uses the same precedence as RegisterFrame: search, then recipe, then Home. A refused recipe
// reaches navigateToRecipe with an empty identifier.
void App::navigateNow(const Target &target)
{
    if (!target.Search.isEmpty()) {
        // Both settings are written before the navigation, so they are in place when the search
        // screen opens.
        AppSettings::SearchNeedsRefresh = true;
        AppSettings::LastSearch = target.Search;
        navigateToSearch(target.Search);
    } else if (!target.RecipePath.isEmpty() || target.RecipeRefused) {
        navigateToRecipe(target.RecipePath);
    } else {
        navigateTo(homeViewModel);
    }
}

bool App::navigateTo(const QString &viewModelType, const QVariant &parameter)
{
    const QString pageType = Mvvm::ViewLocator::LocateForModelType(viewModelType);
    if (pageType.isEmpty()) {
        qCWarning(lcActivation) << "No view found for" << viewModelType;
        return false;
    }
    // The service is fetched for each navigation and not cached, because RegisterFrame replaces it
    // whenever the shell loads again.
    return _container->GetInstance<Mvvm::NavigationService>()->Navigate(pageType, parameter);
}

bool App::navigateToSearch(const QString &term)
{
    return _container->GetInstance<Mvvm::NavigationService>()
        ->NavigateToViewModel<ViewModels::Screens::SearchViewModel>(term);
}

bool App::navigateToRecipe(const QString &recipeId)
{
    // One sign-in prompt at a time: this link's request replaces the ones earlier links still
    // show, whose recipes are no longer the ones asked for.
    QList<const ViewModels::AlertBaseViewModel *> earlier;
    // The predicate is used to visit the alerts, not to find one: it collects the sign-in prompts
    // and answers false each time, so that a match does not end the walk. Collecting before the
    // navigation keeps a prompt raised by the new recipe out of the list.
    ViewModels::DialogManager::IsOpen([&earlier](const ViewModels::AlertBaseViewModel &alert) {
        if (dynamic_cast<const ViewModels::Partials::Alerts::LoginAlertViewModel *>(&alert)) {
            earlier.append(&alert);
        }
        return false;
    });
    const bool shown = _container->GetInstance<Mvvm::NavigationService>()
                           ->NavigateToViewModel<ViewModels::Screens::RecipeDetailViewModel>(recipeId);
    for (const ViewModels::AlertBaseViewModel *prompt : std::as_const(earlier)) {
        ViewModels::DialogManager::CloseDialog(prompt);
    }
    return shown;
}

void App::RegisterFrame(Mvvm::Frame *frame)
{
    if (!frame || !_container) {
        return;
    }
    // The shell can load more than once; the handler bound to the previous frame is removed so
    // that the new one is the only one registered.
    if (_container->HasHandler<Mvvm::NavigationService>()) {
        _container->UnregisterHandler<Mvvm::NavigationService>();
    }
    _container->Instance(std::make_shared<Mvvm::NavigationService>(frame, _container));
    _shellFrame = frame;

    if (!_activationSearch.isEmpty()) {
        AppSettings::LastSearch = _activationSearch;
        // The field is emptied before navigating, so a held target opens once and a later load of
        // the shell goes to Home.
        const QString term = std::exchange(_activationSearch, QString());
        navigateToSearch(term);
        selectMenuEntry(NavigationRootPage::SearchIndex);
    } else if (_activationPath.isEmpty() && !_activationRecipeRefused) {
        navigateTo(homeViewModel);
        selectMenuEntry(NavigationRootPage::HomeIndex);
    } else {
        // A refused identifier opens the recipe screen with none to show.
        _activationRecipeRefused = false;
        const QString path = std::exchange(_activationPath, QString());
        navigateToRecipe(path);
    }
}

void App::selectMenuEntry(int index)
{
    if (NavigationRootPage *shell = NavigationRootPage::Current()) {
        shell->SetSelectedItem(index);
    }
}

// Parses the arguments behind this program's own path, so a forwarded [link] becomes [path, link],
// the shape of a full command line. Anything that is not an activation is logged and dropped, and
// leaves the window as it is.
void App::ActivateForwarded(const QStringList &arguments)
{
    const CommandLine commandLine =
        CommandLine::Parse(QStringList{QCoreApplication::applicationFilePath()} + arguments);
    if (commandLine.GetMode() != CommandLine::Mode::Activate) {
        qCWarning(lcActivation).noquote()
            << "A later start was ignored:"
            << (commandLine.Error().isEmpty() ? QStringLiteral("not an activation") : commandLine.Error());
        return;
    }
    Mvvm::ActivatedEventArgs args = commandLine.Activation();
    // Marks the activation as warm, so OnActivated neither starts the window again nor repeats the
    // start-up check, even if the first start is still under way.
    args.PreviousExecutionState = Mvvm::ApplicationExecutionState::Running;
    Activate(args);
    if (QQuickWindow *window = Window(); window && window->isVisible()) {
        // Raising alone does not restore a minimized window.
        if (window->windowStates() & Qt::WindowMinimized) {
            window->showNormal();
        }
        window->raise();
        window->requestActivate();
    }
}

} // namespace Orzola
