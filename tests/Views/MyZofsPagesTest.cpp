#include "App/App.h"
#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "Platform/KeyFileOnly.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Recipes/RecipeService.h"
#include "Services/Server/FixedPlatformService.h"
#include "ViewModels/CollectionsStandIn.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/RecordingDialogHost.h"
#include "ViewModels/ScreenConventions.h"
#include "ViewModels/Screens/MyZofsCategoryViewModel.h"
#include "ViewModels/Screens/MyZofsViewModel.h"
#include "support/RecordingAnalyticsService.h"
#include "standin/StandInServer.h"
#include "support/TemporaryHome.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::CollectionsStandIn;
using Orzola::Testing::RecordingDialogHost;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Screens::MyZofsCategoryViewModel;
using Orzola::ViewModels::Screens::MyZofsViewModel;
using StorageTesting::Await;

// The collections page over the real collections screen, against the stand-in recipe service
// and a database in a temporary folder, in a window of the offscreen platform; a collection
// opens the application's own collection page in a frame.
class MyZofsPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_keyHome.isValid());
        UseOnlyAKeyFileIn(m_keyHome);
        App::ConfigureEngine(m_engine);
        Orzola::Testing::UseScreenConventions(QUrl(QStringLiteral("qrc:/qt/qml/")));
    }

    void init()
    {
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->Start());
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server->BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        m_standIn = std::make_unique<CollectionsStandIn>(*m_server);
        m_standIn->Collections = CollectionsStandIn::Sample();

        m_dbFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dbFolder->isValid());
        Db::SetFolder(m_dbFolder->path());
        Await(Db::CreateDbAsync());
        auto repository = std::make_shared<Repository>();
        auto platform = std::make_shared<Testing::FixedPlatformService>();
        m_events = std::make_shared<Mvvm::EventAggregator>();
        m_auth = std::make_shared<AuthenticationService>(m_events.get(), repository, platform);
        auto analytics = std::make_shared<RecordingAnalyticsService>();
        auto collections = std::make_shared<CollectionsService>(m_auth, m_events.get(), platform);
        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->Instance(m_events);
        m_container->Instance<IAnalyticsService>(analytics);
        m_container->Instance<IAuthenticationService>(m_auth);
        m_container->Instance<ICollectionsService>(collections);
        m_container->Instance<IRepository>(repository);
        m_container->Instance<IPlatformService>(platform);
        auto navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container);
        m_container->Instance(navigation);
        m_container->PerRequest<LoginAlertViewModel>();
        m_container->PerRequest<MyZofsViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_dialogs = std::make_unique<RecordingDialogHost>();
        m_failures = 0;
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });

        m_screen = std::make_unique<MyZofsCategoryViewModel>(m_auth, navigation, m_events, analytics, collections,
                                                             std::make_shared<RecipeService>(m_auth, platform));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 760);
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/MyZofsCategoryPage.qml")));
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
        m_screen.reset();
        m_frame.reset();
        m_dialogs.reset();
        m_container.reset();
        m_auth.reset();
        Mvvm::Execute::SetFailureHook({});
        m_server.reset();
        m_standIn.reset();
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    void openingACollection_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("clicked") << false;
        QTest::newRow("Enter on the chosen tile") << true;
    }

    // The collection page opens on the collection's name and lists its recipes.
    void openingACollection()
    {
        QFETCH(bool, byKeyboard);
        SignIn();
        m_screen->Activate();
        QQuickItem *grid = Named(QStringLiteral("collectionGrid"));
        QTRY_COMPARE(grid->property("count").toInt(), 3);
        QVERIFY(!Named(QStringLiteral("emptyState"))->isVisible());

        if (byKeyboard) {
            grid->forceActiveFocus();
            grid->setProperty("currentIndex", 2);
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        } else {
            Click(Tile(grid, 2));
        }

        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.MyZofsPage"));
        auto *opened = dynamic_cast<MyZofsViewModel *>(m_frame->ContentViewModel().get());
        QVERIFY(opened);
        QCOMPARE(opened->Parameter().toString(), QStringLiteral("Baking"));
        QTRY_COMPARE(opened->RecipeListViewModel()->Recipes().size(), 2);
        QQuickItem *collectionPage = m_frame->Content();
        QCOMPARE(collectionPage->findChild<QQuickItem *>(QStringLiteral("pageTitle"))->property("text").toString(),
                 QStringLiteral("Baking"));
        QTRY_COMPARE(collectionPage->findChild<QQuickItem *>(QStringLiteral("recipeGrid"))->property("count").toInt(), 2);
        QVERIFY(!collectionPage->findChild<QQuickItem *>(QStringLiteral("emptyState"))->isVisible());
        QCOMPARE(m_failures, 0);
    }

    void aUserWithoutSavedRecipesSeesTheEmptyState()
    {
        for (auto &collection : m_standIn->Collections)
            collection.RecipeIds.clear();
        SignIn();

        m_screen->Activate();

        QTRY_VERIFY(Named(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(!Named(QStringLiteral("collectionGrid"))->isVisible());
        QCOMPARE(m_failures, 0);
    }

private:
    void SignIn() { Await(m_auth->UpdateCurrentUserAsync(CollectionsStandIn::SignedInUser())); }

    QQuickItem *Named(const QString &name) const
    {
        auto *item = m_page->findChild<QQuickItem *>(name);
        if (!item)
            qFatal("The collections page has no %s", qPrintable(name));
        return item;
    }

    static QQuickItem *Tile(QQuickItem *grid, int index)
    {
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, index));
        return tile;
    }

    void Click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
    }

    Orzola::Testing::TemporaryHome m_home;
    QTemporaryDir m_keyHome;
    QQmlEngine m_engine;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<CollectionsStandIn> m_standIn;
    std::unique_ptr<QTemporaryDir> m_dbFolder;
    std::shared_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<AuthenticationService> m_auth;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    std::unique_ptr<MyZofsCategoryViewModel> m_screen;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;
    int m_failures = 0;
};

QTEST_MAIN(MyZofsPagesTest)
#include "MyZofsPagesTest.moc"
