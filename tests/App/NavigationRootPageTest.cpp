/*
 * Drives the running application through its shell and checks which page shows, what the back
 * stack holds and which menu entry is selected. Before each case and data row, init() stores a
 * signed-in user and starts a new TestApp; cleanup() closes leftover dialogs and destroys it.
 * Cases act through the QML menu, the navigation service or published messages, then read the
 * result from the current NavigationRootPage. Navigation and dialogs may need the event loop, so
 * many checks poll with the QTRY macros. The environment and the temporary home are shared by the
 * whole run, so a case that changes a variable sets it back at its end.
 */
#include "App/App.h"
#include "App/GuardedApplication.h"

#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Models/Messages/LoginIntentionMessage.h"
#include "Models/Messages/SystemNavBackRefreshMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/DataTransferManager.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "ShellTesting.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"
#include "ViewModels/Screens/MyZofsCategoryViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"
#include "Views/NavigationRootPage.h"
#include "standin/StandInServer.h"
#include "support/Fixtures.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Orzola;
using namespace Orzola::ShellTesting;
using ViewModels::DialogManager;

namespace Orzola::ViewModels::Screens {

#define ORZOLA_RECORDING_SCREEN(Name)                                                                                  \
    class Name : public RecordingScreen                                                                                \
    {                                                                                                                  \
        Q_OBJECT                                                                                                       \
                                                                                                                       \
    public:                                                                                                            \
        using RecordingScreen::RecordingScreen;                                                                        \
    };

/// The application's collections screen without its loading: the menu's tests need only its page.
class QuietMyZofsCategoryViewModel : public MyZofsCategoryViewModel
{
    Q_OBJECT

public:
    using MyZofsCategoryViewModel::MyZofsCategoryViewModel;

protected:
    // Names Mvvm::Screen explicitly, which passes over MyZofsCategoryViewModel's own activation
    // while the screen still goes through the base one.
    void OnActivate() override { Mvvm::Screen::OnActivate(); }
};

} // namespace Orzola::ViewModels::Screens

namespace {

using namespace Orzola::ViewModels::Screens;

/// The share messages in the order they came.
class ShareMessages : public QObject,
                      public Mvvm::IHandle<DataRequestedClearMessage>,
                      public Mvvm::IHandle<DataRequestedReaddMessage>
{
public:
    // Both handlers write to one list, so the order between the two kinds of message is kept as
    // well as their number.
    void Handle(const DataRequestedClearMessage &) override { Log.append(QStringLiteral("clear")); }
    void Handle(const DataRequestedReaddMessage &) override { Log.append(QStringLiteral("readd")); }

    // Read while the share is being presented and again afterwards; see
    // inviteSharesAndStaysOnThePage().
    QStringList Log;
};

/// The application with recording screens behind the menu's entries.
class TestApp : public App
{
public:
    // Belongs to the application object, so each case starts with an empty log.
    ShareMessages Shares;

protected:
    void Configure() override
    {
        // Goes first so that the registrations below come after the application's own and the
        // recording screens are the ones that count.
        App::Configure();
        // The macro is a string literal joined to the slash at compile time. To QUrl, a path
        // ending in a slash is a directory under which relative names resolve.
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
        _container->PerRequest<HomeViewModel, RecordingHomeViewModel>();
        _container->PerRequest<SearchViewModel, RecordingSearchViewModel>();
        _container->PerRequest<MyZofsCategoryViewModel, QuietMyZofsCategoryViewModel>();
        _container->PerRequest<RecipeDetailViewModel, RecordingRecipeDetailViewModel>();
        // The aggregator is taken from the container, so this line needs the container set up by
        // then.
        _container->GetInstance<Mvvm::EventAggregator>()->Subscribe(&Shares);
    }
};

// Looked up anew on each call and not kept: every case has its own shell, and a second page
// created by hand takes over as the current one. Null until a shell exists, which is why init()
// tests the pointer before it uses it.
NavigationRootPage *Shell()
{
    return NavigationRootPage::Current();
}

// Without a shell this gives a readable text, so a comparison fails with a message instead of
// following a null pointer.
QString ShownPage()
{
    return Shell() ? ShortName(Shell()->Frame()->SourcePageType()) : QStringLiteral("no shell");
}

} // namespace

class NavigationRootPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The directories are checked before their paths go into the environment, and the environment
    // is complete before the first application code runs. If a check fails here, Qt Test runs none
    // of the cases.
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_runtime.isValid());
        KeepOnThisMachine(m_home, m_runtime);
        // The ampersand is deliberate: the invitation test expects it escaped in the HTML and
        // unchanged in the plain link.
        qputenv("ORZOLA_SHARE_SHORT_URL", "https://example.com/get?app=orzola&from=invite");
        Await(App::initPlatformService());
    }

    // Every case starts signed in, on Home, with Home selected and nothing to go back to.
    void init()
    {
        // The user table lives in the home that all cases share and one case signs out, so the
        // user is written again before the application starts and reads it.
        SetSignedIn(true);
        m_app = std::make_unique<TestApp>();
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        // The start is asynchronous: first the shell has to exist, then its frame has to hold a
        // page. Shell() is tested first because it is null at the beginning.
        QTRY_VERIFY_WITH_TIMEOUT(Shell() && Shell()->Frame()->Content(), 20000);
        QTRY_COMPARE(ShownPage(), QStringLiteral("HomePage"));
        QCOMPARE(Shell()->SelectedIndex(), NavigationRootPage::HomeIndex);
        // The cases that send keys and mouse clicks need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_app->Window()));
    }

    // Also runs after a failed case, which may have left dialogs open. They are closed one at a
    // time until TryCloseDialog() reports that there is none left.
    void cleanup()
    {
        while (DialogManager::TryCloseDialog()) {
        }
        // Waits for the closing to finish while the application still exists; only then is it
        // destroyed.
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        m_app.reset();
    }

    void menuEntriesAreNamedForEveryone()
    {
        QStringList labels;
        for (const Views::Controls::NavMenuItem &item : Shell()->NavList())
            labels.append(item.Label);
        QCOMPARE(labels, QStringList({QStringLiteral("Home"), QStringLiteral("My Zofs"), QStringLiteral("Search"),
                                      QStringLiteral("Settings"), QStringLiteral("Invite Friends")}));
        // The list in C++ and the menu in QML are checked apart: the labels come from the first,
        // the number of entries from the second.
        QQuickItem *menu = Shell()->Menu();
        QCOMPARE(menu->property("count").toInt(), 5);
    }

    void invocationNavigates_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("backStack");

        // Every entry of the menu that opens a page, signed in; Home while on Home.
        const QList<Views::Controls::NavMenuItem> entries = NavigationRootPage::MenuEntries();
        // Asked of the class and not of Shell(): Qt Test calls a data function before init(), when
        // no application is running. Entries whose destination is not among the menu's pages get
        // no row. Home expects an empty back stack because the case already starts there; any
        // other page leaves Home behind it, which makes one.
        const QStringList pages = NavigationRootPage::MenuPages();
        for (int entry = 0; entry < entries.size(); ++entry) {
            const QString page = entries.at(entry).DestPage;
            if (pages.contains(page))
                QTest::newRow(qPrintable(entries.at(entry).Label))
                    << entry << ShortName(page) << (entry == NavigationRootPage::HomeIndex ? 0 : 1);
        }
    }

    // For Search, entry 2 leads to SearchPage with a back stack of 1 and a visible back button.
    // For Home the first invocation already targets the shown page, so the stack stays at 0 and
    // the button hidden.
    void invocationNavigates()
    {
        QFETCH(int, entry);
        QFETCH(QString, page);
        QFETCH(int, backStack);

        Invoke(entry);
        QTRY_COMPARE(ShownPage(), page);
        QCOMPARE(Shell()->Frame()->BackStack().size(), backStack);
        QCOMPARE(Shell()->SelectedIndex(), entry);
        QCOMPARE(Shell()->BackButtonVisible(), backStack > 0);
        // Invoking the page that shows changes nothing.
        Invoke(entry);
        // An unwanted second navigation could come late. Comparing at once would pass before it
        // had a chance to happen.
        QTest::qWait(50);
        QCOMPARE(Shell()->Frame()->BackStack().size(), backStack);
    }

    // Home chosen from the menu is a new navigation and not a step back: Home and Search both lie
    // on the stack afterwards, hence 2.
    void homeFromSearchNavigates()
    {
        Invoke(NavigationRootPage::SearchIndex);
        QTRY_COMPARE(ShownPage(), QStringLiteral("SearchPage"));
        Invoke(NavigationRootPage::HomeIndex);
        QTRY_COMPARE(ShownPage(), QStringLiteral("HomePage"));
        QCOMPARE(Shell()->Frame()->BackStack().size(), 2);
    }

    void myZofsAsksToSignInFirst_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("selected");

        QTest::newRow("signed in by e-mail") << true << "MyZofsCategoryPage" << int(NavigationRootPage::MyZofsIndex);
        // -1 means that no entry is selected: the refused visit leaves Home on show but does not
        // select Home again.
        QTest::newRow("alert closed") << false << "HomePage" << -1;
    }

    // Against the stand-in's sign-in: the page opens only once somebody is signed in.
    void myZofsAsksToSignInFirst()
    {
        QFETCH(bool, signIn);
        QFETCH(QString, page);
        QFETCH(int, selected);

        // Lives only as long as this function, and has to be started before BaseUrl() is used
        // below.
        Testing::StandInServer api;
        QVERIFY(api.Start());
        api.Route("GET", "/mapi/v6/auth",
                  Testing::StandInResponse::Json(R"({"access_token":"svc-token","expires":900})"));
        api.Route("GET", "/mapi/v6/user",
                  Testing::StandInResponse::Json(Testing::Fixture("Authentication/profile.json")));
        // The path is appended directly to the base address and has to match the routes above:
        // "auth" requested below it arrives as /mapi/v6/auth.
        qputenv("ORZOLA_SERVER_API_BASE_URL", api.BaseUrl().toUtf8() + "mapi/v6/");
        // Through the application's own service, which holds the user since the start checked
        // the sign-in with the service.
        Await(Mvvm::IoC::Get<IAuthenticationService>()->LogoutAsync());

        // With nobody signed in, the entry opens the login alert and the frame stays on Home until
        // the alert is answered.
        Invoke(NavigationRootPage::MyZofsIndex);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        auto *loginAlert = TopAlert<ViewModels::Partials::Alerts::LoginAlertViewModel>();
        QVERIFY(loginAlert);
        QCOMPARE(ShownPage(), QStringLiteral("HomePage"));
        if (signIn) {
            loginAlert->ShowLoginWithEmail();
            // The e-mail alert opens on top of the login alert, which stays open beneath it, so
            // the count is 2.
            QTRY_COMPARE(DialogManager::OpenDialogCount(), 2);
            auto *emailAlert = TopAlert<ViewModels::Partials::Alerts::LoginWithEmailAlertViewModel>();
            QVERIFY(emailAlert);
            emailAlert->LoginViewModel()->SetEmail(QStringLiteral("cook@example.org"));
            emailAlert->LoginViewModel()->SetPassword(QStringLiteral("secret"));
            // Starts the sign-in with a message on the aggregator, without a click; the e-mail and
            // password have to be set by then.
            Mvvm::IoC::Get<Mvvm::EventAggregator>()->PublishOnUIThread(LoginIntentionMessage(QStringLiteral("Login")));
        } else {
            QVERIFY(DialogManager::TryCloseDialog());
        }
        // Signing in has to close both alerts, from 2 to 0, and waits for answers over HTTP, hence
        // the longer limit. In the other row the single alert is already closing.
        QTRY_COMPARE_WITH_TIMEOUT(DialogManager::OpenDialogCount(), 0, 10000);
        QTRY_COMPARE(ShownPage(), page);
        QTRY_COMPARE(Shell()->SelectedIndex(), selected);
        QCOMPARE(Shell()->IsUserLoggedIn(), signIn);
        // Only the sign-in itself counts: a profile read the row before queued may still reach
        // this server, and is dropped as an earlier sign-in's.
        const auto signInRequests =
            std::count_if(api.Requests().cbegin(), api.Requests().cend(),
                          [](const auto &request) { return request.Target.startsWith("/mapi/v6/auth"); });
        QCOMPARE(signInRequests > 0, signIn);
        // The server ends with this function, so later cases get the unreachable address back.
        qputenv("ORZOLA_SERVER_API_BASE_URL", "http://127.0.0.1:9/");
    }

    void goingBackSelectsTheEntryOfThePageReturnedTo_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("selected");

        // "2": invoke menu entry 2; "recipe": open a recipe (no menu page); "clear": empty the
        // back stack; "back": go back.
        QTest::newRow("Search back to Home")
            << QStringList{QStringLiteral("2"), QStringLiteral("back")} << "HomePage" << 0;
        QTest::newRow("recipe back to Search")
            << QStringList{QStringLiteral("2"), QStringLiteral("recipe"), QStringLiteral("back")} << "SearchPage" << 2;
        // Pages in order: Home, Search, Settings, recipe 1, recipe 2. Going back shows recipe 1,
        // which has no menu entry, so the nearest menu page below it decides: Settings, entry 3.
        QTest::newRow("two recipes back to a recipe: Settings below")
            << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("recipe"), QStringLiteral("recipe"),
                           QStringLiteral("back")}
            << "RecipeDetailPage" << 3;
        // Clearing on recipe 1 removes Home and Search. Recipe 2 then puts recipe 1 on the stack,
        // and going back leaves nothing below it, so no entry can be selected: -1.
        QTest::newRow("back to a recipe with no menu page below")
            << QStringList{QStringLiteral("2"), QStringLiteral("recipe"), QStringLiteral("clear"),
                           QStringLiteral("recipe"), QStringLiteral("back")}
            << "RecipeDetailPage" << -1;
        QTest::newRow("twice back") << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("back"),
                                                   QStringLiteral("back")}
                                    << "HomePage" << 0;
    }

    void goingBackSelectsTheEntryOfThePageReturnedTo()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, page);
        QFETCH(int, selected);

        // Gives each recipe its own parameter, 1, 2 and so on, so that two recipe steps in a row
        // ask for different recipes.
        int recipes = 0;
        for (const QString &step : steps) {
            // Taken before the step, because a menu step is known to be finished when the stack
            // has grown by exactly one. The next step would otherwise start from the old page.
            const int before = Shell()->Frame()->BackStack().size();
            if (step == QLatin1String("back")) {
                QVERIFY(Shell()->GoBack());
            } else if (step == QLatin1String("clear")) {
                Shell()->Frame()->ClearBackStack();
            } else if (step == QLatin1String("recipe")) {
                QVERIFY(
                    Mvvm::IoC::Get<Mvvm::NavigationService>()->NavigateToViewModel<RecipeDetailViewModel>(++recipes));
            } else {
                Invoke(step.toInt());
                QTRY_COMPARE(Shell()->Frame()->BackStack().size(), before + 1);
            }
        }
        // Compared without polling: each row ends with "back", and GoBack() has to have changed
        // page and selection by the time it returns.
        QCOMPARE(ShownPage(), page);
        QCOMPARE(Shell()->SelectedIndex(), selected);
    }

    void backKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");

        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
        QTest::newRow("Back key") << int(Qt::Key_Back) << int(Qt::NoModifier);
        // No Qt key code is negative, so -1 can mark the row that uses the mouse; its modifiers
        // are not read.
        QTest::newRow("mouse back button") << -1 << 0;
    }

    // A dialog closes first, and only the dialog; then the shell goes back.
    void backKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // One way of going back per row, used three times: on a dialog, on Search and on Home. The
        // mouse click lands 20 pixels in from the lower left corner.
        const auto pressBack = [&] {
            if (key < 0) {
                QTest::mouseClick(m_app->Window(), Qt::BackButton, {}, QPoint(20, m_app->Window()->height() - 20));
            } else {
                QTest::keyClick(m_app->Window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            }
        };
        Invoke(NavigationRootPage::SearchIndex);
        QTRY_COMPARE(ShownPage(), QStringLiteral("SearchPage"));
        auto shown =
            DialogManager::ShowDialogAsync(std::make_shared<ViewModels::Partials::Alerts::ValidationAlertViewModel>(
                QStringLiteral("Enter your name.")));
        QCOMPARE(DialogManager::OpenDialogCount(), 1);
        QQuickItem *layer = m_app->Window()->property("dialogLayer").value<QQuickItem *>();
        // Waits until the dialog has stopped sliding, so that the press meets it at rest.
        QTRY_VERIFY(!layer->childItems().constFirst()->property("sliding").toBool());

        pressBack();
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        // The overlay item has to be gone as well as the count, or the next press could still meet
        // the closing dialog instead of the shell.
        QTRY_VERIFY(layer->childItems().isEmpty());
        QCOMPARE(ShownPage(), QStringLiteral("SearchPage"));

        pressBack();
        QTRY_COMPARE(ShownPage(), QStringLiteral("HomePage"));
        QCOMPARE(Shell()->SelectedIndex(), NavigationRootPage::HomeIndex);
        QVERIFY(!Shell()->BackButtonVisible());
        // Nowhere to go: on the desktop the window stays.
        pressBack();
        QVERIFY(m_app->Window()->isVisible());
    }

    // Clearing the frame's stack does not hide the button; it takes the refresh message. The check
    // after the message does not poll, so the message has to be handled before the publishing call
    // returns.
    void theBackButtonFollowsTheFrame()
    {
        auto *button = FindItem(QStringLiteral("backButton"));
        QVERIFY(!button->isVisible());
        Invoke(NavigationRootPage::SettingsIndex);
        QTRY_VERIFY(button->isVisible());
        // Emptied without a navigation: the home screen says so with a message.
        Shell()->Frame()->ClearBackStack();
        QVERIFY(button->isVisible());
        Mvvm::IoC::Get<Mvvm::EventAggregator>()->PublishOnUIThread(SystemNavBackRefreshMessage{});
        QVERIFY(!button->isVisible());

        Invoke(NavigationRootPage::SearchIndex);
        QTRY_VERIFY(button->isVisible());
        // Emits the button's signal directly, so neither its position nor its size matters. The
        // stack was emptied on Settings, so going back from Search leads there and not to Home.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QTRY_COMPARE(ShownPage(), QStringLiteral("SettingsPage"));
        QCOMPARE(Shell()->SelectedIndex(), NavigationRootPage::SettingsIndex);
    }

    void inviteSharesAndStaysOnThePage()
    {
        std::optional<Platform::DataPackage> shared;
        QStringList logWhenShared;
        // Takes the place of the share dialog and keeps the package. It writes to local variables
        // by reference, so it is meant for this function only.
        Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter(
            [&](const Platform::DataPackage &package) {
                shared = package;
                // A copy of the log at the moment of sharing. Compared with the log read
                // afterwards, it shows that both messages came before the package and none after
                // it.
                logWhenShared = m_app->Shares.Log;
            });
        Invoke(NavigationRootPage::InviteIndex);
        QTRY_VERIFY(shared);
        QCOMPARE(logWhenShared, QStringList({QStringLiteral("clear"), QStringLiteral("readd")}));
        QCOMPARE(m_app->Shares.Log, QStringList({QStringLiteral("clear"), QStringLiteral("readd")}));
        QCOMPARE(shared->Title, QStringLiteral("You have to try this great recipe app..."));
        QCOMPARE(
            shared->Text,
            QStringLiteral("I just found a great free Linux app called Orzola. It is a recipe inspiration app that "
                           "learns your tastes and makes personalized recipe suggestions. You should try it out."));
        // The ampersand of the address is written as an entity inside the HTML attribute. One
        // arg() call fills both places marked %1.
        const QString link = QStringLiteral("https://example.com/get?app=orzola&amp;from=invite");
        QCOMPARE(
            shared->Html,
            QStringLiteral("<p>Hi,<br />I just found a great free Linux app called <a href=\"%1\">Orzola</a>. It is "
                           "a recipe inspiration app that learns your tastes and makes personalized recipe "
                           "suggestions. You should <a href=\"%1\">try it out</a>.</p>")
                .arg(link));
        QCOMPARE(shared->WebLink, QUrl(QStringLiteral("https://example.com/get?app=orzola&from=invite")));
        QCOMPARE(ShownPage(), QStringLiteral("HomePage"));
        QCOMPARE(Shell()->Frame()->BackStack().size(), 0);
        // The entry becomes selected although it opens no page, so selection and shown page differ
        // here.
        QCOMPARE(Shell()->SelectedIndex(), NavigationRootPage::InviteIndex);

        // The share handler was only there for that one request.
        shared.reset();
        // Asks for sharing again without the menu. With no handler left there is no package, so
        // the presenter is not called and the log stays at two entries.
        Platform::DataTransferManager::ShowShareUI();
        QTest::qWait(50);
        QVERIFY(!shared);
        QCOMPARE(m_app->Shares.Log.size(), 2);
    }

    void aSelectionMadeBeforeTheMenuLoadsAppliesWhenItLoads()
    {
        QQmlComponent component(&m_app->Engine(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/NavigationRootPage.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // beginCreate() stops before the component is completed. That gives access to a page that
        // is already Current() but has no menu yet, a state that a normal creation passes through
        // unseen.
        std::unique_ptr<QObject> object(component.beginCreate(m_app->Engine().rootContext()));
        auto *page = qobject_cast<NavigationRootPage *>(object.get());
        QVERIFY(page);
        QCOMPARE(NavigationRootPage::Current(), page);
        page->SetSelectedItem(NavigationRootPage::SearchIndex);
        QVERIFY(!page->Menu());
        // Completes the page, which brings the menu into being; the selection stored before has to
        // reach it then.
        component.completeCreate();
        QVERIFY(page->Menu());
        QCOMPARE(page->Menu()->property("selectedIndex").toInt(), NavigationRootPage::SearchIndex);
    }

    // Last: closing the window ends the application's run.
    void onAPhoneBackWithNowhereToGoClosesTheApplication()
    {
        // Set after the application has started, so the shell has to look at the device family
        // when it goes back.
        qputenv("ORZOLA_DEVICE_FAMILY", "Mobile");
        QSignalSpy closing(m_app->Window(), &QQuickWindow::closing);
        Invoke(NavigationRootPage::SearchIndex);
        QTRY_COMPARE(ShownPage(), QStringLiteral("SearchPage"));
        // The first step back still has Home to return to: it gives true and leaves the window
        // alone. The second finds an empty stack, gives false and asks the window to close, once.
        QVERIFY(Shell()->GoBack());
        QCOMPARE(closing.size(), 0);
        QVERIFY(!Shell()->GoBack());
        QCOMPARE(closing.size(), 1);
        qunsetenv("ORZOLA_DEVICE_FAMILY");
    }

    // The container is global to the process. It is let go here, while main() still holds the Qt
    // application.
    void cleanupTestCase() { Mvvm::IoC::SetContainer(nullptr); }

private:
    // Calls the menu's QML function, whose parameter is untyped and therefore passed as a
    // QVariant. A failed QVERIFY leaves only this helper: the case is marked as failed but runs
    // on.
    void Invoke(int entry)
    {
        QVERIFY(QMetaObject::invokeMethod(Shell()->Menu(), "invokeItem", Q_ARG(QVariant, entry)));
    }

    /// The view model of the alert on top of the dialog layer.
    template <typename T>
    T *TopAlert() const
    {
        // Later children lie above earlier ones, so the last overlay is the top dialog. The result
        // is null when no dialog is open or when the top one has another view model; callers check
        // it before use.
        const QList<QQuickItem *> overlays =
            m_app->Window()->property("dialogLayer").value<QQuickItem *>()->childItems();
        auto *content = overlays.isEmpty() ? nullptr : overlays.constLast()->property("content").value<QQuickItem *>();
        return content ? qobject_cast<T *>(content->property("viewModel").value<QObject *>()) : nullptr;
    }

    // Searches the current shell by objectName through all levels, and needs a shell to exist.
    QQuickItem *FindItem(const QString &name) const { return Shell()->findChild<QQuickItem *>(name); }

    Testing::TemporaryHome m_home;
    QTemporaryDir m_runtime;
    // The launch registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    std::unique_ptr<TestApp> m_app;
};

// Written out because the tests need GuardedApplication, which the QTEST_MAIN macro would not
// create.
int main(int argc, char *argv[])
{
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    NavigationRootPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NavigationRootPageTest.moc"
