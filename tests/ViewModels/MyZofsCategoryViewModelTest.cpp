#include "ViewModels/Screens/MyZofsCategoryViewModel.h"

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Messages/LogoutMessage.h"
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
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Screens/MyZofsViewModel.h"
#include "CollectionsStandIn.h"
#include "RecordingDialogHost.h"
#include "ScreenConventions.h"
#include "support/RecordingAnalyticsService.h"
#include "standin/StandInServer.h"
#include "support/TemporaryHome.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::CollectionsStandIn;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::RecordingDialogHost;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Screens::MyZofsCategoryViewModel;
using Orzola::ViewModels::Screens::MyZofsViewModel;
using StorageTesting::Await;

namespace {

QStringList Shown(MyZofsCategoryViewModel &screen)
{
    QStringList shown;
    for (const auto &collection : screen.Collections())
        shown.append(QStringLiteral("%1 %2").arg(collection->Name()).arg(collection->RecipeCount()));
    return shown;
}

QStringList Previews(MyZofsCategoryViewModel &screen)
{
    QStringList previews;
    for (const auto &collection : screen.Collections())
        previews.append(collection->ImagePath());
    return previews;
}

} // namespace

// The collections screen against the real collections and authentication services, the
// stand-in recipe service and a database in a temporary folder; alerts go to a recording layer.
class MyZofsCategoryViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_keyHome.isValid());
        UseOnlyAKeyFileIn(m_keyHome);
        // The stand-in pages of views/.
        Orzola::Testing::UseScreenConventions(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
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
        m_repository = std::make_shared<Repository>();
        auto platform = std::make_shared<FixedPlatformService>();
        m_events = std::make_shared<Mvvm::EventAggregator>();
        m_auth = std::make_shared<AuthenticationService>(m_events.get(), m_repository, platform);
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        m_collections = std::make_shared<CollectionsService>(m_auth, m_events.get(), platform);

        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->Instance(m_events);
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<IAuthenticationService>(m_auth);
        m_container->Instance<ICollectionsService>(m_collections);
        m_container->Instance<IRepository>(m_repository);
        m_container->Instance<IPlatformService>(platform);
        m_navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container);
        m_container->Instance(m_navigation);
        m_container->PerRequest<LoginAlertViewModel>();
        m_container->PerRequest<MyZofsViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_dialogs = std::make_unique<RecordingDialogHost>();
        m_failures = 0;
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });

        m_screen = std::make_unique<MyZofsCategoryViewModel>(m_auth, m_navigation, m_events, m_analytics,
                                                             m_collections, std::make_shared<RecipeService>(m_auth, platform));
    }

    void cleanup()
    {
        for (const auto &entry : m_dialogs->Shown)
            entry.viewModel->Close();
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        m_screen.reset();
        Mvvm::Execute::SetFailureHook({});
        m_dialogs.reset();
        m_collections.reset();
        m_auth.reset();
        m_navigation.reset();
        m_container.reset();
        m_frame.reset();
        // Nothing answers any more before the answers' data goes.
        m_server.reset();
        m_standIn.reset();
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    void signedInUserSeesCollectionsWithCounts()
    {
        SignIn();

        m_screen->Activate();

        QTRY_COMPARE(Shown(*m_screen), QStringList({"All Zofs 3", "Weeknight Dinners 1", "Baking 2"}));
        QTRY_VERIFY(!m_screen->IsLoadingCollections());
        QVERIFY(!m_screen->IsEmpty());
        QCOMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Collection Details")});
        QCOMPARE(m_standIn->ListRequests, 1);
        QCOMPARE(m_failures, 0);
    }

    void previewImages_data()
    {
        QTest::addColumn<QList<QStringList>>("images");
        QTest::addColumn<QStringList>("previews");
        const QString a = QStringLiteral("https://images.invalid/a");
        const QString b = QStringLiteral("https://images.invalid/b");
        const QString c = QStringLiteral("https://images.invalid/c");

        QTest::newRow("later ones choose first; one image is kept even when taken")
            << QList<QStringList>{{a, b}, {a}, {a, c}} << QStringList{b, a, a};
        QTest::newRow("two with the same two images") << QList<QStringList>{{a, b}, {a, b}} << QStringList{b, a};
        QTest::newRow("every image taken: the first") << QList<QStringList>{{a, b}, {a}, {b}} << QStringList{a, a, b};
        QTest::newRow("a list that starts with null has none")
            << QList<QStringList>{{QString(), a}, {b}} << QStringList{"", b};
        QTest::newRow("no images") << QList<QStringList>{{}, {a}} << QStringList{"", a};
        QTest::newRow("a null entry is never chosen") << QList<QStringList>{{a, QString(), c}, {a}}
                                                       << QStringList{c, a};
    }

    void previewImages()
    {
        QFETCH(QList<QStringList>, images);
        QFETCH(QStringList, previews);
        m_standIn->Collections.clear();
        for (qsizetype i = 0; i < images.size(); ++i) {
            m_standIn->Collections.append(
                CollectionsStandIn::Numbered(QStringLiteral("c%1").arg(i), QStringLiteral("C%1").arg(i), 1));
            m_standIn->Collections.last().Images = images.at(i);
        }
        SignIn();

        m_screen->Activate();

        QTRY_COMPARE(m_screen->Collections().size(), images.size());
        QCOMPARE(Previews(*m_screen), previews);
        for (const auto &collection : m_screen->Collections())
            QCOMPARE(collection->Image().isEmpty(), collection->ImagePath().isEmpty());
    }

    // Coming back refreshes the counts only; a collection made elsewhere waits for a full load.
    void returnRefreshesCountsWithoutAddingCollections()
    {
        SignIn();
        m_screen->Activate();
        QTRY_COMPARE(Shown(*m_screen).size(), 3);
        QTRY_VERIFY(!m_screen->IsLoadingCollections());
        m_screen->Deactivate(false);

        // Un-saved elsewhere (the service forgets its list), and a collection made on the web.
        QVERIFY(Await(m_collections->YuckRecipeAsync(QStringLiteral("lemon-tart"))));
        m_standIn->Collections.append(CollectionsStandIn::Numbered(QStringLiteral("party"), QStringLiteral("Party"), 2));
        const auto baking = m_screen->Collections().at(2);

        m_screen->Activate();

        QTRY_COMPARE(Shown(*m_screen), QStringList({"All Zofs 2", "Weeknight Dinners 1", "Baking 1"}));
        QCOMPARE(m_screen->Collections().at(2), baking);
        QCOMPARE(baking->Entity().TotalCount, 1);
        QCOMPARE(baking->ImagePath(), CollectionsStandIn::ImageOf(QStringLiteral("banana-bread")));
        QCOMPARE(m_standIn->ListRequests, 2);
        QCOMPARE(m_analytics->PageVisits.size(), 2);

        // Another user signs in: the whole list is loaded again.
        m_screen->Deactivate(false);
        m_events->PublishOnUIThread(LogoutMessage{});
        m_screen->Activate();
        QTRY_COMPARE(Shown(*m_screen), QStringList({"All Zofs 2", "Weeknight Dinners 1", "Baking 1", "Party 2"}));
        QVERIFY(!m_collections->IsNewUserForMyZofs());
        QCOMPARE(m_failures, 0);
    }

    void failedLoadLetsTheNextActivationLoad()
    {
        SignIn();
        m_standIn->ListStatus = 500;

        m_screen->Activate();

        QTRY_COMPARE(m_failures, 1);
        QVERIFY(!m_screen->IsLoadingCollections());
        QVERIFY(m_screen->Collections().isEmpty());
        m_screen->Deactivate(false);
        m_standIn->ListStatus = 200;

        m_screen->Activate();

        QTRY_COMPARE(Shown(*m_screen).size(), 3);
        QCOMPARE(m_failures, 1);
    }

    void userWithoutSavedRecipesSeesTheEmptyState()
    {
        for (auto &collection : m_standIn->Collections)
            collection.RecipeIds.clear();
        SignIn();

        m_screen->Activate();

        QTRY_COMPARE(Shown(*m_screen), QStringList({"All Zofs 0", "Weeknight Dinners 0", "Baking 0"}));
        QTRY_VERIFY(m_screen->IsEmpty());
        QCOMPARE(Previews(*m_screen), QStringList({"", "", ""}));
    }

    void notSignedInAsksToSignIn_data()
    {
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("alert closed") << false;
        QTest::newRow("signed in at the alert") << true;
    }

    void notSignedInAsksToSignIn()
    {
        QFETCH(bool, signsIn);

        m_screen->Activate();

        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        QVERIFY(m_screen->Collections().isEmpty());
        QVERIFY(m_screen->IsEmpty());
        if (signsIn)
            SignIn();
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Collection Details")});
        if (signsIn)
            QTRY_COMPARE(Shown(*m_screen).size(), 3);
        QCOMPARE(m_screen->IsEmpty(), !signsIn);
        QCOMPARE(m_standIn->ListRequests, signsIn ? 1 : 0);
        QCOMPARE(m_failures, 0);
    }

    void clickOpensTheCollectionByItsName()
    {
        SignIn();
        m_screen->Activate();
        QTRY_COMPARE(Shown(*m_screen).size(), 3);

        QObject other;
        m_screen->CategoryItemClick(&other);
        QVERIFY(m_frame->SourcePageType().isEmpty());

        m_screen->CategoryItemClick(m_screen->Collections().at(1).get());

        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.MyZofsPage"));
        auto *opened = dynamic_cast<MyZofsViewModel *>(m_frame->ContentViewModel().get());
        QVERIFY(opened);
        QCOMPARE(opened->Parameter().toString(), QStringLiteral("Weeknight Dinners"));
        QTRY_COMPARE(opened->PageTitle(), QStringLiteral("Weeknight Dinners"));
    }

private:
    void SignIn()
    {
        // Stored as a sign-in stores it: the service knows at once.
        Await(m_auth->UpdateCurrentUserAsync(CollectionsStandIn::SignedInUser()));
    }

    Orzola::Testing::TemporaryHome m_home;
    QTemporaryDir m_keyHome;
    QQmlEngine m_engine;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<CollectionsStandIn> m_standIn;
    std::unique_ptr<QTemporaryDir> m_dbFolder;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<AuthenticationService> m_auth;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::shared_ptr<CollectionsService> m_collections;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Mvvm::NavigationService> m_navigation;
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    std::unique_ptr<MyZofsCategoryViewModel> m_screen;
    int m_failures = 0;
};

QTEST_MAIN(MyZofsCategoryViewModelTest)
#include "MyZofsCategoryViewModelTest.moc"
