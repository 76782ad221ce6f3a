/*
 * Tests how the application reacts to being started, activated again, forwarded to and suspended.
 * Each test builds a TestApp, usually brings it up with LaunchCold, passes it activation arguments
 * and reads the result from two nested frames: the window's root frame, which holds the tour or
 * the shell, and the shell's own frame, which holds the page opened. A target that cannot open yet
 * waits in the application until a shell registers its frame, and TestApp records what was waiting
 * then. The temporary home, the fake systemd and the static settings are shared by the tests, so
 * counts are compared with earlier readings and settings are reset.
 */
#include "App/App.h"
#include "App/GuardedApplication.h"

#include "Infrastructure/Storage/Db.h"
#include "Models/Entities/Recipe.h"
#include "Models/Entities/User.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/TestScreens.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/SingleInstance.h"
#include "Platform/VoiceCommandDefinitionManager.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Recipes/IRecipeService.h"
#include "Services/Search/ISearchService.h"
#include "Settings/AppSettings.h"
#include "ShellTesting.h"
#include "Views/NavigationRootPage.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

#include <algorithm>

using namespace Orzola;
using namespace Orzola::ShellTesting;
using Mvvm::ActivationKind;
using Mvvm::ApplicationExecutionState;

// The data table keeps the kind in a column and QFETCH reads it back, both through the metatype.
// The macro has to stand outside every namespace, which is why the type is written with its full
// name.
Q_DECLARE_METATYPE(Orzola::Mvvm::ActivationKind)

namespace {

using namespace Orzola::ViewModels::Screens;

// These names are compared with the short form of a root frame's page type, see RootPage.
const QString shell = QStringLiteral("NavigationRootPage");
const QString tour = QStringLiteral("TourPage");
// Means "does not apply" in the data table, as opposed to an empty string, which is an expected
// value. A pending search of "" says that nothing may be waiting; "-" says that the check is left
// out.
const QString none = QStringLiteral("-");

/// The alerts that failures turn into.
class AlertRecorder : public QObject, public Mvvm::IHandle<ServerErrorMessage>
{
public:
    // Only the number of alerts is kept, because the tests ask whether a failure was reported and
    // how often, not what it said.
    void Handle(const ServerErrorMessage &) override { ++Alerts; }

    int Alerts = 0;
};

/// The application as it runs, with stand-ins for the screens that other parts build.
class TestApp : public App
{
public:
    using App::_activationPath;
    using App::_activationSearch;

    AlertRecorder Alerts;
    /// What waited for the shell when it last registered its frame: search term, recipe path.
    QString PendingSearchAtRegistration = none;
    // Stays "-" until a shell registers, so a test cannot mistake "never registered" for
    // "registered with nothing waiting", which gives "".
    QString PendingPathAtRegistration = none;
    // Lets a test tell a new shell from the one an earlier launch had already registered: it waits
    // until the number exceeds the one it noted before activating.
    int Registrations = 0;

    /// Makes the search service's suspension fail: it can no longer be made.
    void DropSearchService() { _container->UnregisterHandler<ISearchService>(); }

protected:
    // The base goes first, so that the screens, view root and frame registrar set here come after
    // its own. The recording screens take the place of the real view models.
    void Configure() override
    {
        App::Configure();
        // Subscribed during configuration, before any page is opened, so that failures in the
        // start-up check are counted too.
        _container->GetInstance<Mvvm::EventAggregator>()->Subscribe(&Alerts);
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
        _container->PerRequest<HomeViewModel, RecordingHomeViewModel>();
        _container->PerRequest<SearchViewModel, RecordingSearchViewModel>();
        _container->PerRequest<RecipeDetailViewModel, RecordingRecipeDetailViewModel>();
        // The two fields are copied before RegisterFrame because registering uses the waiting
        // target up: afterwards both are empty. The registrar is static and captures this
        // application, so it serves the TestApp that was configured last.
        NavigationRootPage::SetFrameRegistrar([this](Mvvm::Frame *frame) {
            PendingSearchAtRegistration = _activationSearch;
            PendingPathAtRegistration = _activationPath;
            ++Registrations;
            RegisterFrame(frame);
        });
    }
};

// Empty until the application has a root frame, which is what LaunchCold polls for.
QString RootPage(const App &app)
{
    return app.RootFrame() ? ShortName(app.RootFrame()->SourcePageType()) : QString();
}

// Reaches the inner frame through the "frame" property of the root frame's content. The result is
// null without a root frame, without content or when the content has no such property, as with the
// tour; callers use null to mean that no shell is showing.
Mvvm::Frame *ShellFrame(const App &app)
{
    QQuickItem *content = app.RootFrame() ? app.RootFrame()->Content() : nullptr;
    return content ? content->property("frame").value<Mvvm::Frame *>() : nullptr;
}

// Fills only the field that belongs to the kind: a link travels in Uri, a toast in Arguments, a
// voice command in CommandName. PreviousExecutionState keeps its default, so a test that means a
// running application has to set it afterwards.
Mvvm::ActivatedEventArgs Activation(ActivationKind kind, const QString &value, const QString &ingredient)
{
    Mvvm::ActivatedEventArgs args;
    args.Kind = kind;
    switch (kind) {
    case ActivationKind::Protocol:
        args.Uri = value;
        break;
    case ActivationKind::ToastNotification:
        args.Arguments = value;
        break;
    case ActivationKind::VoiceCommand:
        args.CommandName = value;
        // With "-" the property is left out altogether, which is how a voice command without an
        // ingredient is told from one whose ingredient is empty.
        if (ingredient != none)
            args.SemanticProperties.insert(QStringLiteral("ingredient"), {ingredient});
        break;
    case ActivationKind::Launch:
        break;
    }
    return args;
}

/// The menu entry the shell shows selected (-1 for none); -2 without a shell.
int SelectedEntry()
{
    NavigationRootPage *page = NavigationRootPage::Current();
    return page ? page->SelectedIndex() : -2;
}

/// Starts the application as from the desktop; a shell registers its frame, which opens Home.
bool LaunchCold(TestApp &app)
{
    // Default arguments stand for a plain start. Which page comes up depends on SetSignedIn, so
    // that has to be called first.
    app.Activate(Mvvm::ActivatedEventArgs{});
    if (!QTest::qWaitFor([&app] { return !RootPage(app).isEmpty(); }, 20000))
        return false;
    // The root page appears before the shell's frame has navigated, so the shell case waits a
    // second time until Home is open. The tour has no inner frame, and for it the first wait is
    // enough.
    if (RootPage(app) == shell)
        return QTest::qWaitFor([&app] { return Shown(ShellFrame(app)) == QLatin1String("HomePage "); });
    return true;
}

// Counts the recorded systemd-run calls that name the tile task's unit. The record belongs to the
// whole test class, so a caller compares two readings instead of expecting a fixed number.
int TileRegistrations(const Testing::FakeSystemd &systemd)
{
    int registrations = 0;
    for (const QStringList &call : systemd.CallsOf(QStringLiteral("systemd-run")))
        registrations += call.contains(QStringLiteral("--unit=orzola-task-TileUpdateTask")) ? 1 : 0;
    return registrations;
}

// Counts the queries for existing units. A launch makes one to see whether the tile task is
// already there, so the number shows that the check took place even when nothing was registered.
int TaskListings(const Testing::FakeSystemd &systemd)
{
    int listings = 0;
    for (const QStringList &call : systemd.CallsOf(QStringLiteral("systemctl")))
        listings += call.contains(QStringLiteral("list-units")) ? 1 : 0;
    return listings;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the first test relies on that. A slot
// ending in _data supplies the rows for the slot of the same name without the suffix.
class ActivationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any application is built: the home and runtime folders have to be
    // redirected before code under test looks for its files or its bus.
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_systemd.IsValid());
        KeepOnThisMachine(m_home, m_runtime);
        Await(App::initPlatformService());
    }

    // Runs before each test and before each row of a table. The settings are static and would
    // carry a search from one row into the next, and the manager has to answer again after the
    // test that takes it offline.
    void init()
    {
        AppSettings::LastSearch = QString();
        AppSettings::SearchNeedsRefresh = false;
        m_systemd.SetManager(Testing::FakeSystemd::Manager::Answers);
    }

    void launchInstallsVoiceCommandsAndTheTileTaskOnce()
    {
        // The first test of all, so that no other launch's tile check is still under way.
        SetSignedIn(false);
        // Without the stored file, a command found later can only have been installed by this
        // launch.
        QFile::remove(Platform::VoiceCommandDefinitionManager::StorePath());
        const int registrationsBefore = TileRegistrations(m_systemd);
        const int listingsBefore = TaskListings(m_systemd);

        TestApp app;
        QVERIFY(LaunchCold(app));
        // The registration goes on after the first page is shown, so it is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(TileRegistrations(m_systemd), registrationsBefore + 1, 10000);
        // Taken right after the tile registration has been seen, so the last systemd-run call is
        // that one. The task's name has to be the final argument, directly after --run-task.
        const QStringList registration = m_systemd.CallsOf(QStringLiteral("systemd-run")).constLast();
        QVERIFY(registration.contains(QStringLiteral("--on-unit-active=15min")));
        QCOMPARE(registration.mid(registration.size() - 2),
                 QStringList({QStringLiteral("--run-task"), QStringLiteral("Orzola.BackgroundTasks.TileUpdateTask")}));
        QCOMPARE(Platform::VoiceCommandDefinitionManager::InstalledCommands().size(), 1);

        // A second launch while running: the definitions again, the task checked, not added.
        QFile::remove(Platform::VoiceCommandDefinitionManager::StorePath());
        Mvvm::ActivatedEventArgs again;
        // Marks the activation as reaching an application that is already up, the case in which a
        // second timer must not be added.
        again.PreviousExecutionState = ApplicationExecutionState::Running;
        app.Activate(again);
        // The second listing is awaited before the registrations are counted. Counting at once
        // would pass simply because the check had not begun. Two listings are expected, one for
        // each launch.
        QTRY_COMPARE_WITH_TIMEOUT(TaskListings(m_systemd), listingsBefore + 2, 10000);
        QTRY_COMPARE(Platform::VoiceCommandDefinitionManager::InstalledCommands().size(), 1);
        QCOMPARE(TileRegistrations(m_systemd), registrationsBefore + 1);
        QCOMPARE(RootPage(app), tour);
    }

    // With the manager offline, background access is refused. The launch has to reach its first
    // page all the same, and no tile task may be registered.
    void deniedBackgroundAccessSkipsTheTileTask()
    {
        m_systemd.SetManager(Testing::FakeSystemd::Manager::Offline);
        const int registrationsBefore = TileRegistrations(m_systemd);
        // Counts calls whose argument list equals this one exactly, so other uses of systemctl,
        // such as the listings, are not included.
        const auto accessRequests = [this] {
            return m_systemd.CallsOf(QStringLiteral("systemctl"))
                .count({QStringLiteral("--user"), QStringLiteral("show"), QStringLiteral("--property=Version")});
        };
        const qsizetype requestsBefore = accessRequests();
        SetSignedIn(true);
        // Called directly to see the refusal as a return value. This is the first of the two
        // access requests expected below; the launch makes the second.
        QCOMPARE(Await(App::tryScheduleBgdTasks()), false);
        TestApp app;
        QVERIFY(LaunchCold(app));
        // The launch asked too, and went on without the task.
        QTRY_COMPARE_WITH_TIMEOUT(accessRequests(), requestsBefore + 2, 10000);
        QCOMPARE(TileRegistrations(m_systemd), registrationsBefore);
    }

    // Each row describes one activation and everything it should leave behind. Cold rows activate
    // a new application; warm rows first launch one and then activate it as running.
    void activationOpensItsTarget_data()
    {
        QTest::addColumn<ActivationKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ingredient");
        QTest::addColumn<bool>("warm");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("root");
        // What waits for the shell ("-" when the activation navigates at once).
        QTest::addColumn<QString>("pendingSearch");
        QTest::addColumn<QString>("pendingPath");
        // What the shell then shows, with its parameter; "-" for no shell.
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("lastSearch");
        QTest::addColumn<bool>("needsRefresh");
        // Pages the shell can go back to: one where a running application navigated at once.
        QTest::addColumn<int>("backStack");
        // The menu entry selected then: 0 Home, 2 Search, -1 none, -2 no shell.
        QTest::addColumn<int>("selected");

        const QString search = QStringLiteral("searchRecipesWithIngredient");
        const auto launch = ActivationKind::Launch;
        const auto voice = ActivationKind::VoiceCommand;
        const auto link = ActivationKind::Protocol;
        const auto toast = ActivationKind::ToastNotification;
        // Shown gives the page name, a space and the parameter, so a page without a parameter ends
        // in a space.
        const QString home = QStringLiteral("HomePage ");
        const QString recipe = QStringLiteral("RecipeDetailPage abc");
        // The recipe screen without a recipe: it shows that the recipe is not available.
        const QString noRecipe = QStringLiteral("RecipeDetailPage ");

        // kind, value, ingredient, warm, signed in, root, pending search, pending path, opened, LastSearch,
        // SearchNeedsRefresh, back stack, selected entry
        QTest::newRow("launch, cold, signed in") << launch << "" << none << false << true << shell << ""
                                                 << "" << home << "" << false << 0 << 0;
        // A plain start with nobody signed in leads to the tour. No shell exists then, hence "-"
        // for the opened page and -2 for the menu, and the empty pending fields are read from the
        // application itself.
        QTest::newRow("launch, cold, nobody") << launch << "" << none << false << false << tour << ""
                                              << "" << none << "" << false << 0 << -2;
        QTest::newRow("launch, running, signed in")
            << launch << "" << none << true << true << shell << none << none << home << "" << false << 0 << 0;
        QTest::newRow("launch, running, nobody") << launch << "" << none << true << false << tour << ""
                                                 << "" << none << "" << false << 0 << -2;

        QTest::newRow("voice, cold, signed in") << voice << search << "egg" << false << true << shell << "egg"
                                                << ""
                                                << "SearchPage egg"
                                                << "egg" << false << 0 << 2;
        // The same result as with a user signed in: an activation with a target skips the tour,
        // and "egg" waits for the shell.
        QTest::newRow("voice, cold, nobody") << voice << search << "egg" << false << false << shell << "egg"
                                             << ""
                                             << "SearchPage egg"
                                             << "egg" << false << 0 << 2;
        QTest::newRow("voice, cold, other command") << voice << "openSaved"
                                                    << "egg" << false << true << shell << ""
                                                    << "" << home << "" << false << 0 << 0;
        QTest::newRow("voice, cold, no ingredient") << voice << search << none << false << true << shell << ""
                                                    << "" << home << "" << false << 0 << 0;
        QTest::newRow("voice, cold, ingredient cleaned")
            << voice << search << " egg\u0007 " << false << true << shell << "egg"
            << ""
            << "SearchPage egg"
            << "egg" << false << 0 << 2;
        // A running shell navigates at once, which shows in three values: Home stays behind on the
        // back stack (1), the menu keeps its Home entry (0) and SearchNeedsRefresh is set. In the
        // cold row for the same command these are 0, 2 and false.
        QTest::newRow("voice, running, signed in")
            << voice << search << "egg" << true << true << shell << none << none << "SearchPage egg"
            << "egg" << true << 1 << 0;
        // A command without a target leaves the running shell as it was. The back stack of 0
        // proves that Home was not opened a second time, unlike the link with the scheme alone
        // below, which gives 1.
        QTest::newRow("voice, running, other command")
            << voice << "openSaved"
            << "egg" << true << true << shell << none << none << home << "" << false << 0 << 0;
        QTest::newRow("voice, running, tour showing") << voice << search << "egg" << true << false << shell << "egg"
                                                      << ""
                                                      << "SearchPage egg"
                                                      << "egg" << false << 0 << 2;
        // The tour stays, because this command names no target. Links and toasts differ: with
        // nobody signed in, even one that names no recipe opens the shell with Home.
        QTest::newRow("voice, running, tour showing, other command") << voice << "openSaved"
                                                                     << "egg" << true << false << tour << ""
                                                                     << "" << none << "" << false << 0 << -2;

        QTest::newRow("link, cold, signed in") << link << "orzola://recipe/abc" << none << false << true << shell << ""
                                               << "abc" << recipe << "" << false << 0 << -1;
        QTest::newRow("link, cold, nobody") << link << "orzola://recipe/abc" << none << false << false << shell << ""
                                            << "abc" << recipe << "" << false << 0 << -1;
        // A repeated "recipe/" is dropped, so the identifier is still "abc".
        QTest::newRow("link, cold, recipe/ twice")
            << link << "orzola://recipe/recipe/abc" << none << false << true << shell << ""
            << "abc" << recipe << "" << false << 0 << -1;
        QTest::newRow("link, cold, scheme alone") << link << "orzola://" << none << false << true << shell << ""
                                                  << "" << home << "" << false << 0 << 0;
        QTest::newRow("link, cold, another path")
            << link << "orzola://search/abc" << none << false << false << shell << ""
            << "" << home << "" << false << 0 << 0;
        // Nothing is readable in the two pending fields, yet the recipe page opens. The row above
        // for the scheme alone has the same empty fields and opens Home, so a rejected identifier
        // must stay distinct from no target at all.
        QTest::newRow("link, cold, bad identifier")
            << link << "orzola://recipe/../../etc/passwd" << none << false << true << shell << ""
            << "" << noRecipe << "" << false << 0 << -1;
        QTest::newRow("link, cold, two dots") << link << "orzola://recipe/.." << none << false << true << shell << ""
                                              << "" << noRecipe << "" << false << 0 << -1;
        QTest::newRow("link, running, signed in") << link << "orzola://recipe/abc" << none << true << true << shell
                                                  << none << none << recipe << "" << false << 1 << 0;
        QTest::newRow("link, running, scheme alone")
            << link << "orzola://" << none << true << true << shell << none << none << home << "" << false << 1 << 0;
        QTest::newRow("link, running, bad identifier") << link << "orzola://recipe/a b" << none << true << true << shell
                                                       << none << none << noRecipe << "" << false << 1 << 0;
        // Two dots are refused inside an identifier too, not just when they make up the whole of
        // it.
        QTest::newRow("link, running, two dots inside") << link << "orzola://recipe/a..b" << none << true << true
                                                        << shell << none << none << noRecipe << "" << false << 1 << 0;
        // The line break is not trimmed away: an identifier followed by one is refused, where a
        // voice ingredient would be cleaned.
        QTest::newRow("toast, running, line break after the identifier")
            << toast << "recipe/lemon-tart\n"
            << none << true << true << shell << none << none << noRecipe << "" << false << 1 << 0;
        QTest::newRow("toast, running, dot") << toast << "recipe/." << none << true << true << shell << none << none
                                             << noRecipe << "" << false << 1 << 0;
        // Running, but without a shell to navigate in: the target has to wait as on a cold start,
        // so back stack and menu entry match the cold rows.
        QTest::newRow("link, running, tour showing")
            << link << "orzola://recipe/abc" << none << true << false << shell << ""
            << "abc" << recipe << "" << false << 0 << -1;

        QTest::newRow("toast, cold, signed in") << toast << "recipe/abc" << none << false << true << shell << ""
                                                << "abc" << recipe << "" << false << 0 << -1;
        QTest::newRow("toast, cold, nobody") << toast << "recipe/abc" << none << false << false << shell << ""
                                             << "abc" << recipe << "" << false << 0 << -1;
        QTest::newRow("toast, cold, empty") << toast << "" << none << false << false << shell << ""
                                            << "" << home << "" << false << 0 << 0;
        QTest::newRow("toast, running, recipe/ twice") << toast << "recipe/recipe/abc" << none << true << true << shell
                                                       << none << none << recipe << "" << false << 1 << 0;
        // An argument without "recipe/" is no recipe, so the shell navigates to Home again and the
        // earlier Home goes on the back stack.
        QTest::newRow("toast, running, other argument")
            << toast << "abc" << none << true << true << shell << none << none << home << "" << false << 1 << 0;
        QTest::newRow("toast, running, tour showing") << toast << "recipe/abc" << none << true << false << shell << ""
                                                      << "abc" << recipe << "" << false << 0 << -1;
    }

    void activationOpensItsTarget()
    {
        QFETCH(ActivationKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, ingredient);
        QFETCH(bool, warm);
        QFETCH(bool, signedIn);
        QFETCH(QString, root);
        QFETCH(QString, pendingSearch);
        QFETCH(QString, pendingPath);
        QFETCH(QString, opened);
        QFETCH(QString, lastSearch);
        QFETCH(bool, needsRefresh);
        QFETCH(int, backStack);
        QFETCH(int, selected);

        SetSignedIn(signedIn);
        TestApp app;
        if (warm) {
            QVERIFY(LaunchCold(app));
            // Forgets whatever the preparing launch stored, so that the value checked at the end
            // comes from the activation under test.
            AppSettings::LastSearch = QString();
        }
        // Taken after the warm launch, whose shell may already have registered once.
        const int registrationsBefore = app.Registrations;

        Mvvm::ActivatedEventArgs args = Activation(kind, value, ingredient);
        args.PreviousExecutionState = warm ? ApplicationExecutionState::Running : ApplicationExecutionState::NotRunning;
        app.Activate(args);
        QTRY_COMPARE_WITH_TIMEOUT(RootPage(app), root, 20000);

        // There are three cases. With a shell expected, the fields are already used up, so the
        // copies made at registration are checked; with the tour, the fields are read live; with
        // "-", the activation never waits and there is nothing to check.
        if (pendingSearch != none && root == shell) {
            // The shell that was shown found the target waiting when it registered its frame.
            QTRY_VERIFY_WITH_TIMEOUT(app.Registrations > registrationsBefore, 20000);
            QCOMPARE(app.PendingSearchAtRegistration, pendingSearch);
            QCOMPARE(app.PendingPathAtRegistration, pendingPath);
        } else if (pendingSearch != none) {
            QTRY_COMPARE(app._activationSearch, pendingSearch);
            QCOMPARE(app._activationPath, pendingPath);
        }
        if (opened == none) {
            QCOMPARE(ShellFrame(app), nullptr);
        } else {
            QTRY_COMPARE(Shown(ShellFrame(app)), opened);
            // Nothing is left waiting, and nothing else was opened.
            QVERIFY(app._activationSearch.isEmpty() && app._activationPath.isEmpty());
            QCOMPARE(ShellFrame(app)->BackStack().size(), backStack);
            // The window's frame keeps nothing behind the shell.
            QCOMPARE(app.RootFrame()->BackStack().size(), 0);
        }
        // Waited for separately, since the menu selection may follow the page.
        QTRY_COMPARE(SelectedEntry(), selected);
        QCOMPARE(AppSettings::LastSearch, lastSearch);
        QCOMPARE(AppSettings::SearchNeedsRefresh, needsRefresh);
        // Refused identifiers and unknown commands are ordinary outcomes here and must not raise
        // an alert.
        QCOMPARE(app.Alerts.Alerts, 0);
    }

    // An activation that does not claim a running application loads a second shell in place of the
    // first. The waiting target has to open in the new one, once.
    void shellLoadedAgainOpensHome()
    {
        SetSignedIn(true);
        TestApp app;
        QVERIFY(LaunchCold(app));
        // Kept only to compare addresses. It must not be dereferenced later, since the first shell
        // may be gone by then.
        const Mvvm::Frame *firstShell = ShellFrame(app);
        app.Activate(Activation(ActivationKind::Protocol, QStringLiteral("orzola://recipe/abc"), none));
        // A start of its own, not forwarded: held until a new shell is there, then opened once.
        QTRY_VERIFY_WITH_TIMEOUT(ShellFrame(app) != firstShell, 20000);
        QTRY_COMPARE(app.PendingPathAtRegistration, QStringLiteral("abc"));
        QTRY_COMPARE(Shown(ShellFrame(app)), QStringLiteral("RecipeDetailPage abc"));
        QVERIFY(app._activationPath.isEmpty());
        // The earlier shell is not kept to go back to.
        QCOMPARE(app.RootFrame()->BackStack().size(), 0);
        // Registering the same frame again opens Home, which shows that "abc" was used up by the
        // first registration and is not opened twice.
        app.RegisterFrame(ShellFrame(app));
        QCOMPARE(Shown(ShellFrame(app)), QStringLiteral("HomePage "));
        QCOMPARE(SelectedEntry(), 0);
    }

    // Covers two activations that arrive before any shell has registered: there is room for one
    // held target, not a queue.
    void newestHeldTargetWins()
    {
        SetSignedIn(false);
        TestApp app;
        QVERIFY(LaunchCold(app));
        QCOMPARE(RootPage(app), tour);
        // While the tour shows, each activation waits for the shell; only the last one opens.
        Mvvm::ActivatedEventArgs link =
            Activation(ActivationKind::Protocol, QStringLiteral("orzola://recipe/abc"), none);
        link.PreviousExecutionState = ApplicationExecutionState::Running;
        app.Activate(link);
        Mvvm::ActivatedEventArgs voice = Activation(
            ActivationKind::VoiceCommand, QStringLiteral("searchRecipesWithIngredient"), QStringLiteral("egg"));
        voice.PreviousExecutionState = ApplicationExecutionState::Running;
        // Made without waiting after the link, so the shell has had no chance to register in
        // between and take the recipe.
        app.Activate(voice);
        QCOMPARE(RootPage(app), shell);
        QTRY_COMPARE(Shown(ShellFrame(app)), QStringLiteral("SearchPage egg"));
        // One shell served both activations. A second registration would mean that each had loaded
        // its own.
        QCOMPARE(app.Registrations, 1);
        QCOMPARE(SelectedEntry(), 2);
        // The tour is not kept to go back to.
        QCOMPARE(app.RootFrame()->BackStack().size(), 0);
        // The recipe that was replaced must not turn up now: with nothing held, registering opens
        // Home.
        app.RegisterFrame(ShellFrame(app));
        QCOMPARE(Shown(ShellFrame(app)), QStringLiteral("HomePage "));
    }

    // Each row is the command line of a second process, with the page that the first one should
    // then show. The malformed link is still forwarded and ends on the recipe page without a
    // parameter.
    void laterStartIsForwardedToTheRunningApplication_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("opened");

        QTest::newRow("recipe link") << QStringList{QStringLiteral("orzola://recipe/abc")} << "RecipeDetailPage abc";
        QTest::newRow("malformed link") << QStringList{QStringLiteral("orzola://recipe/<script>")}
                                        << "RecipeDetailPage ";
        QTest::newRow("toast") << QStringList{QStringLiteral("--toast"), QStringLiteral("recipe/xyz")}
                               << "RecipeDetailPage xyz";
        QTest::newRow("voice") << QStringList{QStringLiteral("--voice-command"),
                                              QStringLiteral("searchRecipesWithIngredient"),
                                              QStringLiteral("--ingredient"), QStringLiteral("rice")}
                               << "SearchPage rice";
    }

    void laterStartIsForwardedToTheRunningApplication()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, opened);

        SetSignedIn(true);
        TestApp app;
        // Has to hold the primary role before the second process starts, or that process would
        // have nobody to forward to. Being declared after the application, it is destroyed before
        // it.
        Platform::SingleInstance instance(QStringLiteral("orzola.instance"));
        QCOMPARE(instance.Start({}), Platform::SingleInstance::Role::Primary);
        connect(&instance, &Platform::SingleInstance::MessageReceived, &app, &App::ActivateForwarded);
        QVERIFY(LaunchCold(app));
        // Somewhere else first, so that Home, too, shows that something happened.
        Mvvm::ActivatedEventArgs first =
            Activation(ActivationKind::ToastNotification, QStringLiteral("recipe/first"), none);
        first.PreviousExecutionState = ApplicationExecutionState::Running;
        app.Activate(first);
        // Compared without waiting, because a running shell navigates within Activate.
        QCOMPARE(Shown(ShellFrame(app)), QStringLiteral("RecipeDetailPage first"));

        QProcess later;
        // Passes the child's error output through to the test's own, so that its messages are
        // visible when a row fails.
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        later.start(QStringLiteral(ORZOLA_EXECUTABLE), arguments);
        // This wait comes before the one for the process because it keeps this side's event loop
        // running, and the forwarded message is received there. waitForFinished alone would block
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(Shown(ShellFrame(app)), opened, 20000);
        QVERIFY(later.state() == QProcess::NotRunning || later.waitForFinished(20000));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(app.RootFrame()->BackStack().size(), 0);
    }

    // What arrives from another process is parsed anew and not taken as already checked by its
    // sender.
    void forwardedArgumentsAreCheckedAgain()
    {
        SetSignedIn(true);
        TestApp app;
        QVERIFY(LaunchCold(app));
        // An expected message has to be announced before each call that causes it, and the test
        // fails if it does not come. That makes these lines the proof that both starts were
        // refused.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("later start was ignored")));
        app.ActivateForwarded({QStringLiteral("--frobnicate")});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("later start was ignored")));
        // A task start is refused when forwarded, although --run-task is what the timer
        // registration passes on the command line.
        app.ActivateForwarded({QStringLiteral("--run-task"), QStringLiteral("Orzola.BackgroundTasks.TileUpdateTask")});
        // The ingredient of 300 characters is not refused but cut: the search page shows the first
        // 200.
        app.ActivateForwarded({QStringLiteral("--voice-command"), QStringLiteral("searchRecipesWithIngredient"),
                               QStringLiteral("--ingredient"), QString(300, QLatin1Char('x'))});
        QCOMPARE(Shown(ShellFrame(app)), QStringLiteral("SearchPage ") + QString(200, QLatin1Char('x')));
    }

    // The rows break one part of the suspension at a time. The reminder is expected in all of
    // them, so a failure while saving the filters must not stop the rest of the work.
    void suspensionSavesFiltersAndRegistersTheReminder_data()
    {
        QTest::addColumn<bool>("filterFileBlocked");
        QTest::addColumn<bool>("searchServiceFails");

        QTest::newRow("filters saved") << false << false;
        QTest::newRow("filter file cannot be written") << true << false;
        QTest::newRow("search service fails") << false << true;
    }

    void suspensionSavesFiltersAndRegistersTheReminder()
    {
        QFETCH(bool, filterFileBlocked);
        QFETCH(bool, searchServiceFails);

        const QString filters = m_home.FilePath(QStringLiteral("data/Orzola/sf.dat"));
        const QString reminder = m_home.FilePath(QStringLiteral("data/Orzola/rr.zof"));
        QFile::remove(filters);
        QFile::remove(reminder);
        // QFile::remove does not delete a directory, so one left by a row that ended early is
        // removed here.
        QDir().rmdir(filters);
        // A directory standing at the file's path makes it impossible to open that path for
        // writing.
        if (filterFileBlocked)
            QVERIFY(QDir().mkpath(filters));
        SetSignedIn(true);
        TestApp app;
        QVERIFY(LaunchCold(app));
        Recipe recipe;
        recipe.ServerId = QStringLiteral("abc");
        recipe.Name = QStringLiteral("Soup");
        // Gives the reminder a recipe to be about; it has to be saved before the suspension.
        Mvvm::IoC::Get<IRecipeService>()->SaveLastRecipeViewedInDetail(recipe);
        // The launch may still be registering its tile task: count the reminder's own calls.
        const auto reminderRegistrations = [this] {
            const auto calls = m_systemd.CallsOf(QStringLiteral("systemd-run"));
            return std::count_if(calls.cbegin(), calls.cend(), [](const auto &call) {
                return call.contains(QStringLiteral("--unit=orzola-task-RecipeReminderTask"));
            });
        };
        const auto registeredBefore = reminderRegistrations();
        // Removed only after the launch, so that the application starts normally and the failure
        // falls into the suspension.
        if (searchServiceFails)
            app.DropSearchService();

        // Ended by its work, not by the deadline.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("deadline")));
        Await(app.SuspendAsync());
        // A filter file that cannot be written passes without an alert, whereas a search service
        // that cannot be made raises exactly one.
        QCOMPARE(app.Alerts.Alerts, searchServiceFails ? 1 : 0);
        QCOMPARE(QFileInfo(filters).isFile(), !filterFileBlocked && !searchServiceFails);
        QVERIFY(QFile::exists(reminder));
        QCOMPARE(reminderRegistrations(), registeredBefore + 1);
        // Frees the path for later tests. In the rows where a regular file is there, rmdir fails
        // and leaves it alone.
        QDir().rmdir(filters);
    }

    // Preparing the data fails here, and the activation has to survive it: one alert is raised,
    // the shell appears and the toast's recipe still opens.
    void failedStartUpCheckStillShowsTheShell()
    {
        // A file where the database's folder should be: the data cannot be prepared.
        const QString folder = QFileInfo(Db::FullPath()).absolutePath();
        QFile blocker(m_home.FilePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path leads through a regular file, so no folder can be created below it.
        Db::SetFolder(blocker.fileName() + QStringLiteral("/Orzola"));
        {
            // The inner block ends the application before the database folder is set back.
            TestApp app;
            app.Activate(Activation(ActivationKind::ToastNotification, QStringLiteral("recipe/abc"), none));
            QTRY_COMPARE_WITH_TIMEOUT(RootPage(app), shell, 20000);
            QTRY_COMPARE(app.Alerts.Alerts, 1);
            QTRY_COMPARE(Shown(ShellFrame(app)), QStringLiteral("RecipeDetailPage abc"));
        }
        Db::SetFolder(folder);
    }

    // Runs after the last test, while the folders and the fake systemd of the class still exist.
    void cleanupTestCase() { Mvvm::IoC::SetContainer(nullptr); }

private:
    // These three last for the whole run, so files and recorded calls from one test are still
    // there in the next. A test removes the files it checks or counts from a reading of its own.
    Testing::TemporaryHome m_home;
    QTemporaryDir m_runtime;
    Testing::FakeSystemd m_systemd;
};

int main(int argc, char *argv[])
{
    // Created before the test object and therefore destroyed after it. Qt Test is started by hand
    // instead of through QTEST_MAIN because the tests need this application class.
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    ActivationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ActivationTest.moc"
