#include "App/App.h"
#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/FrameAttached.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/KeyFileOnly.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/HomeFeed/HomeFeedService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/RecordingDialogHost.h"
#include "ViewModels/Screens/HomeViewModel.h"
#include "support/RecordingAnalyticsService.h"
#include "standin/StandInServer.h"
#include "support/TemporaryHome.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtQuickTest/quicktest.h>

#include <memory>

using namespace Orzola;
using Orzola::Testing::RecordingDialogHost;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::ServerErrorAlertViewModel;
using Orzola::ViewModels::Screens::HomeViewModel;
using StorageTesting::Await;

namespace {

const QByteArray feedPath = "/mapi/v6/homefeed";
const QByteArray zofPath = "/mapi/v6/collections/cook42/zof";

// A page of twenty recipes, more than a window shows: the grid asks for more only at its end.
QByteArray FullPage()
{
    QByteArray entries;
    for (int i = 1; i <= 20; ++i) {
        if (i > 1)
            entries += ',';
        entries += QStringLiteral(R"({"content": {"id": "Dish-%1", "name": "Dish %1", "zofs": {"count": %1, "this-user": "none"}},
                                      "display": {"flag": "Quick"}})")
                       .arg(i)
                       .toUtf8();
    }
    return "{\"feed\": [" + entries + "]}";
}

// Tiles as wide as the test's window; the installation counts as new until told otherwise.
class HomePlatform : public Testing::FixedPlatformService
{
public:
    bool IsNewApp() override { return NewApp; }
    void SetIsNewApp(bool value) override { NewApp = value; }
    int GetRecipeItemSize(int) const override { return ItemSize; }

    bool NewApp = true;
    int ItemSize = 400;
};

} // namespace

// The home page over the real home screen, against the stand-in recipe service and a
// database in a temporary folder, in a window of the offscreen platform.
class HomePageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_keyHome.isValid());
        UseOnlyAKeyFileIn(m_keyHome);
        App::ConfigureEngine(m_engine);
    }

    void init()
    {
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->Start());
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server->BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        m_server->Route("GET", feedPath, StandInResponse::Json(FullPage()));
        m_server->Route("POST", zofPath, StandInResponse::Json(R"({"success": true})"));
        AppSettings::SetRecipesWithImages(false);

        m_dbFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dbFolder->isValid());
        Db::SetFolder(m_dbFolder->path());
        Await(Db::CreateDbAsync());
        m_repository = std::make_shared<Repository>();
        m_platform = std::make_shared<HomePlatform>();
        m_events = std::make_shared<Mvvm::EventAggregator>();
        m_auth = std::make_shared<AuthenticationService>(m_events.get(), m_repository, m_platform);
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        auto collections = std::make_shared<CollectionsService>(m_auth, m_events.get(), m_platform);
        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->Instance(m_events);
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<IAuthenticationService>(m_auth);
        auto navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container);
        m_container->Instance(navigation);
        m_container->PerRequest<LoginAlertViewModel>();
        m_container->PerRequest<ServerErrorAlertViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_dialogs = std::make_unique<RecordingDialogHost>();
        m_failures = 0;
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });

        m_screen = std::make_unique<HomeViewModel>(m_auth, navigation, m_events, m_analytics, collections,
                                                   std::make_shared<HomeFeedService>(m_auth, m_platform),
                                                   m_repository, m_platform);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 760);
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/HomePage.qml")));
        m_page.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(m_screen.get())}})));
        QVERIFY2(m_page, qPrintable(component.errorString()));
        m_page->setParentItem(m_window->contentItem());
        m_page->setSize(m_window->size());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        for (const auto &entry : m_dialogs->Shown)
            entry.viewModel->Close();
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        m_page.reset();
        m_window.reset();
        Mvvm::ViewLocator::SetViewRoot(QUrl(QStringLiteral("qrc:/qt/qml/")));
        m_screen.reset();
        m_dialogs.reset();
        m_container.reset();
        m_auth.reset();
        Mvvm::Execute::SetFailureHook({});
        m_frame.reset();
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    void signedIn_theFeedShowsAndAZofReachesTheServiceOnce()
    {
        SignIn();
        m_screen->Activate();

        QQuickItem *grid = Grid();
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QTRY_VERIFY(Named(QStringLiteral("refreshBar"))->isVisible());
        QCOMPARE(m_failures, 0);
        QQuickItem *button = ZofButtonOfFirstTile();
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QVERIFY(button->property("canToggle").toBool());

        Click(button);

        QTRY_COMPARE(Requests(zofPath), 1);
        QTRY_COMPARE(m_analytics->Events.size(), 1);
        const auto tile = m_screen->RecipeListViewModel()->Recipes().at(0);
        QCOMPARE(tile->IsZoffed(), std::optional<bool>(true));
        QCOMPARE(tile->NumberOfZofs(), 2);
        QVERIFY(button->property("checked").toBool());
        QCOMPARE(m_failures, 0);
    }

    void signedOut_aZofAsksToSignInAndSavesNothing()
    {
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QQuickItem *button = ZofButtonOfFirstTile();
        QVERIFY(button);
        QVERIFY(!button->property("canToggle").toBool());

        Click(button);

        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        QVERIFY(!button->property("checked").toBool());
        QCOMPARE(m_screen->RecipeListViewModel()->Recipes().at(0)->IsZoffed(), std::optional<bool>(false));
        QCOMPARE(Requests(zofPath), 0);
    }

    void signingInThroughAZofRefreshesTheFeedOnce()
    {
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        Click(ZofButtonOfFirstTile());
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);

        SignIn();
        m_dialogs->All<LoginAlertViewModel>().constFirst()->Close();

        QTRY_COMPARE(FeedStarts(), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
        QTRY_VERIFY(m_screen->IsUserLoggedIn());
        QTRY_VERIFY(ZofButtonOfFirstTile() && ZofButtonOfFirstTile()->property("canToggle").toBool());
        QCOMPARE(Requests(zofPath), 0);
        QCOMPARE(m_failures, 0);
    }

    void aServerErrorHidesTheBarAndThePot()
    {
        m_server->Route("GET", feedPath, StandInResponse::Text(500));
        QQuickItem *bar = Named(QStringLiteral("refreshBar"));
        m_screen->Activate();
        QTRY_COMPARE(m_failures, 1);
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->property("spinning").toBool());

        // What the failure policy publishes for the failed page.
        m_events->PublishOnUIThread(ServerErrorMessage{});

        QTRY_COMPARE(m_dialogs->All<ServerErrorAlertViewModel>().size(), 1);
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(!Named(QStringLiteral("potAnimation"))->isVisible());
        QVERIFY(Named(QStringLiteral("emptyState"))->isVisible());
    }

    void aTileOpensTheRecipeScreenOnItself_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }

    void aTileOpensTheRecipeScreenOnItself()
    {
        QFETCH(bool, byKeyboard);
        App::AddCustomConventions();
        Mvvm::ViewLocator::SetViewRoot(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
        m_screen->Activate();
        QQuickItem *grid = Grid();
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QVERIFY(ZofButtonOfFirstTile());
        QSignalSpy navigated(m_frame.get(), &Mvvm::Frame::Navigated);

        if (byKeyboard) {
            grid->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(m_window.get(), Qt::Key_Down);
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        } else {
            QQuickItem *tile = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 1));
            QVERIFY(tile);
            // On the picture, away from the Zof button.
            const QPoint onPicture = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 4)).toPoint();
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, onPicture);
        }

        QTRY_COMPARE(navigated.size(), 1);
        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.RecipeDetailPage"));
        QCOMPARE(navigated.at(0).at(1).value<std::shared_ptr<QObject>>().get(),
                 m_screen->RecipeListViewModel()->Recipes().at(1).get());
    }

    void scrollingToTheEndLoadsTheNextPage()
    {
        m_screen->Activate();
        QQuickItem *grid = Grid();
        QTRY_COMPARE(grid->property("count").toInt(), 20);
        QCOMPARE(FeedStarts(), QStringList{QStringLiteral("0")});

        QMetaObject::invokeMethod(grid, "positionViewAtEnd");

        QTRY_COMPARE(FeedStarts(), QStringList({QStringLiteral("0"), QStringLiteral("20")}));
        QTRY_COMPARE(grid->property("count").toInt(), 40);
        QCOMPARE(m_failures, 0);
    }

    void theBarsTapRefreshesTheFeed()
    {
        m_screen->Activate();
        QQuickItem *bar = Named(QStringLiteral("refreshBar"));
        QTRY_VERIFY(bar->isVisible() && !bar->property("sliding").toBool());
        QTRY_VERIFY(!bar->property("spinning").toBool());

        Click(bar);

        QTRY_COMPARE(FeedStarts(), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
        QTRY_VERIFY(!bar->property("spinning").toBool());
        QCOMPARE(m_failures, 0);
    }

    void thePotSimmersUntilTheFirstRecipesArrive()
    {
        QQuickItem *pot = Named(QStringLiteral("potAnimation"));
        QQuickItem *empty = Named(QStringLiteral("emptyState"));

        m_screen->Activate();

        QVERIFY(pot->isVisible());
        QVERIFY(!empty->isVisible());
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        QTRY_VERIFY(!pot->isVisible());
        QVERIFY(!empty->isVisible());
    }

    void anEmptyFeedSaysSo()
    {
        m_server->Route("GET", feedPath, StandInResponse::Json(R"({"feed": []})"));

        m_screen->Activate();

        QTRY_VERIFY(Named(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(!Named(QStringLiteral("potAnimation"))->isVisible());
        QCOMPARE(m_failures, 0);
    }

    // The kept page may come back to a window of another width: only then are the tiles sized again.
    void aReturnToThePageSizesTheTilesAgain_data()
    {
        QTest::addColumn<Mvvm::Frame::NavigationMode>("mode");
        QTest::addColumn<int>("itemSize");
        QTest::newRow("back") << Mvvm::Frame::NavigationMode::Back << 300;
        QTest::newRow("forward") << Mvvm::Frame::NavigationMode::New << 400;
    }

    void aReturnToThePageSizesTheTilesAgain()
    {
        QFETCH(Mvvm::Frame::NavigationMode, mode);
        QFETCH(int, itemSize);
        m_screen->Activate();
        QTRY_COMPARE(Grid()->property("count").toInt(), 20);
        const qreal cellBefore = Grid()->property("itemSize").toReal();
        m_platform->ItemSize = 300;

        Q_EMIT Mvvm::FrameAttached::Of(m_page.get())->navigatedTo(mode);

        QCOMPARE(m_screen->RecipeListViewModel()->RecipeItemSize(), itemSize);
        QCOMPARE(m_screen->RecipeListViewModel()->Recipes().at(0)->ItemSize(), double(itemSize));
        QCOMPARE(Grid()->property("itemSize").toReal() != cellBefore, itemSize == 300);
    }

    void theWelcomeMessageClosesForGood()
    {
        m_screen->Activate();
        QQuickItem *welcome = Named(QStringLiteral("welcomeMessage"));
        QTRY_VERIFY(welcome->isVisible());

        Click(Named(QStringLiteral("closeWelcomeMessage")));

        QVERIFY(!welcome->isVisible());
        QVERIFY(!m_screen->IsNewApp());
        QVERIFY(!m_platform->NewApp);
    }

private:
    void SignIn()
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = QStringLiteral("cook42");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("tok-1");
        Await(m_auth->UpdateCurrentUserAsync(user));
    }

    QQuickItem *Named(const QString &name) const
    {
        auto *item = m_page->findChild<QQuickItem *>(name);
        if (!item)
            qFatal("The home page has no %s", qPrintable(name));
        return item;
    }

    QQuickItem *Grid() const { return Named(QStringLiteral("recipeGrid")); }

    // Delegates are children of the grid's content item, not QObject children of the page.
    QQuickItem *ZofButtonOfFirstTile() const
    {
        // The grid makes its delegates when it is polished.
        if (!QQuickTest::qWaitForPolish(m_window.get()))
            return nullptr;
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(Grid(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0));
        return tile ? tile->findChild<QQuickItem *>(QStringLiteral("zoffButton")) : nullptr;
    }

    void Click(QQuickItem *item)
    {
        QVERIFY(item);
        // Layouts place their children when they are polished.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
    }

    int Requests(const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : m_server->Requests())
            count += request.Path() == path ? 1 : 0;
        return count;
    }

    QStringList FeedStarts() const
    {
        QStringList starts;
        for (const auto &request : m_server->Requests()) {
            if (request.Path() == feedPath)
                starts.append(QUrlQuery(QString::fromUtf8(request.RawQuery())).queryItemValue(QStringLiteral("start")));
        }
        return starts;
    }

    Orzola::Testing::TemporaryHome m_home;
    QTemporaryDir m_keyHome;
    QQmlEngine m_engine;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dbFolder;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<HomePlatform> m_platform;
    std::shared_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<AuthenticationService> m_auth;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    std::unique_ptr<HomeViewModel> m_screen;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;
    int m_failures = 0;
};

QTEST_MAIN(HomePageTest)
#include "HomePageTest.moc"
