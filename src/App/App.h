#pragma once

#include "Mvvm/ApplicationBase.h"
#include "Mvvm/SimpleContainer.h"

#include <QCoroTask>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace Orzola {

class PlatformService;

namespace Views::Dialogs {
class DialogHost;
}
namespace Mvvm {
class NavigationService;
class SuspendingDeferral;
} // namespace Mvvm

/// The application object. Its construction starts the reporting channels and installs the
/// failure policy before anything else runs; launches prepare the local data first. It owns
/// the container that builds every service and view model. Its functions are kept by job: the
/// life cycle and the window in App.cpp, the container in AppContainer.cpp, activation in
/// AppActivation.cpp and the tasks of every launch in AppLaunchTasks.cpp.
class App : public Mvvm::ApplicationBase
{
    Q_OBJECT

public:
    explicit App(QObject *parent = nullptr);
    ~App() override;

    /// Prepares the database and the stored version, then the installation and session
    /// identifiers; fails with whatever failed there.
    static QCoro::Task<std::shared_ptr<PlatformService>> initPlatformService();

    /// What every engine that shows the application's views needs: the modules' import path,
    /// the provider of stored image bytes and that of the application's icon.
    static void ConfigureEngine(QQmlEngine &engine);

    /// Ties view models to views by name: screens of "ViewModels.Screens" to pages of "Views",
    /// partials and alerts to the user controls of "Views.UserControls" and ".Alerts".
    static void AddCustomConventions();

    /// How long a start waits for its first screen's content before it counts as drawn (1.5 s).
    static void SetFirstContentWait(std::chrono::milliseconds wait);

    /// The session is ending: closing the window runs the suspension work before the process
    /// quits; without a window there is nothing to suspend.
    void Close();

    /// The navigation shell hands over its frame each time it is loaded: every navigation goes
    /// there from now on, and it opens what a cold activation left waiting, or Home.
    void RegisterFrame(Mvvm::Frame *frame);

    /// A later start of the program handed its arguments over: they are read and checked like a
    /// command line, and act on the running application, whose window comes to the front.
    void ActivateForwarded(const QStringList &arguments);

    /// Installs the voice-command definitions of the package; a failure is logged, never thrown.
    static QCoro::Task<> tryRegisterVoiceCommands();
    /// Makes sure the tile task is registered, without ever replacing a registration; true when
    /// it is in place. Denied background access is no failure; nothing is ever thrown.
    static QCoro::Task<bool> tryScheduleBgdTasks();
    /// The first value of a voice command's property; empty when it has none.
    static QString getSemanticValue(const QString &keyName, const Mvvm::ActivatedEventArgs &args);

protected:
    void Configure() override;
    void PrepareViewFirst(Mvvm::Frame *rootFrame) override;
    void OnLaunched(const Mvvm::ActivatedEventArgs &args) override;
    void OnActivated(const Mvvm::ActivatedEventArgs &args) override;
    void OnSuspending(Mvvm::SuspendingOperation &operation) override;

    std::shared_ptr<Mvvm::SimpleContainer> _container;
    /// What a cold activation opens once the shell registers its frame: a search term, or the
    /// identifier of a recipe. Null when nothing waits.
    QString _activationSearch;
    QString _activationPath;
    /// A cold activation named a recipe by an identifier that cannot be one.
    bool _activationRecipeRefused = false;

private:
    /// The navigation shell's page: the root view of every start but the tour's.
    static inline const QString rootPage = QStringLiteral("Orzola.Views.NavigationRootPage");

    /// What an activation asks to open.
    struct Target
    {
        /// False for a voice command that is not the search, or has no ingredient.
        bool Opens = true;
        QString Search;
        QString RecipePath;
        /// "recipe/" came with an identifier that cannot be one: the recipe screen shows that
        /// there is no such recipe, without asking for it.
        bool RecipeRefused = false;
    };

    static void initializeTrackers();
    static Target targetOf(const Mvvm::ActivatedEventArgs &args);
    /// Prepares the data and reports whether a user is signed in locally, whose profile is
    /// refreshed behind the first screen. Its services are its own, made outside the container: it runs behind the
    /// splash, before the first root view, and showing that view is what makes the container.
    QCoro::Task<bool> startUpSignInCheckAsync();
    /// The stored sign-in checked with the service, once the first screen is drawn.
    QCoro::Task<> checkSignInBehindAsync();
    /// Marks the start's first screen as shown once a frame has drawn it (or after a bound).
    void markFirstScreenWhenDrawn();
    void registerServices();
    QCoro::Task<> initializeGeoPositionAsync();
    QCoro::Task<> launchAsync();
    /// Lets the splash tell that the keyring waits for the person, and go on without it.
    void watchKeyringWait();
    /// Shows the window with the splash and runs start after its first frame.
    void startAfterFirstFrame(std::function<void()> start);
    /// Compiles the shell's and the home screen's components on the engine's loader thread
    /// while the start-up check runs, so showing them later only creates them.
    void preloadShell();
    /// Loads the font faces the first texts of the shell need.
    void warmFonts();

    std::unique_ptr<Views::Dialogs::DialogHost> _dialogHost;
    /// The voice commands, then the tile task, without waiting for the latter.
    static QCoro::Task<> installLaunchTasksAsync();
    QCoro::Task<> activateAsync(Mvvm::ActivatedEventArgs args);
    QCoro::Task<> suspendAsync(Mvvm::SuspendingDeferral deferral);
    void holdTarget(const Target &target);
    bool hasPendingTarget() const;
    /// Shows pageType as the root view, or the shell where that page cannot be shown.
    void showRootView(const QString &pageType);
    void navigateNow(const Target &target);
    bool navigateTo(const QString &viewModelType, const QVariant &parameter = {});
    /// The search screen with a term the activation brought.
    bool navigateToSearch(const QString &term);
    /// The recipe screen for a recipe identifier.
    bool navigateToRecipe(const QString &recipeId);
    /// Selects an entry of the newest shell's menu.
    static void selectMenuEntry(int index);

    /// The root frame's navigation, kept for pages shown there after the shell took over.
    std::shared_ptr<Mvvm::NavigationService> _rootNavigationService;
    QPointer<Mvvm::Frame> _shellFrame;
    /// Held so the engine keeps their compiled types; the frames make components of their own.
    std::vector<std::unique_ptr<QQmlComponent>> _preloaded;
    /// Hold their faces until the root view's texts do.
    QList<QFont> _warmFonts;
};

} // namespace Orzola
