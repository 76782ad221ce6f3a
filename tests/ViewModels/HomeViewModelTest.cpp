#include "ViewModels/Screens/HomeViewModel.h"

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "Platform/KeyFileOnly.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/HomeFeed/HomeFeedService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "support/RecordingAnalyticsService.h"
#include "support/StandInServer.h"
#include "support/TemporaryHome.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Partials::RefreshViewModel;
using Orzola::ViewModels::Screens::HomeViewModel;
using StorageTesting::Await;

namespace {

const QByteArray feedPath = "/mapi/v6/homefeed";

QStringList ShownIds(HomeViewModel &home)
{
    QStringList ids;
    for (const auto &recipe : home.RecipeListViewModel()->Recipes())
        ids.append(recipe->ServerId());
    return ids;
}

QStringList StoredIds(Repository &repository)
{
    QStringList ids;
    for (const Recipe &recipe : Await(repository.GetAllAsync<Recipe>()))
        ids.append(recipe.ServerId);
    return ids;
}

} // namespace

// The home screen against the real feed, collections and authentication services, the
// stand-in recipe service and a database in a temporary folder.
class HomeViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_keyHome.isValid());
        UseOnlyAKeyFileIn(m_keyHome);
    }

    void init()
    {
        m_server = std::make_unique<StandInServer>();
        QVERIFY(m_server->Start());
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server->BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        m_server->Route("GET", feedPath,
                        StandInResponse::File(QStringLiteral(ORZOLA_FIXTURES_DIR "/feed/two-entries.json")));
        AppSettings::SetRecipesWithImages(false);

        m_dbFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dbFolder->isValid());
        Db::SetFolder(m_dbFolder->path());
        Await(Db::CreateDbAsync());
        m_repository = std::make_shared<Repository>();
        auto platform = std::make_shared<FixedPlatformService>();
        m_events = std::make_shared<Mvvm::EventAggregator>();
        auto auth = std::make_shared<AuthenticationService>(m_events.get(), m_repository, platform);
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        auto collections = std::make_shared<CollectionsService>(auth, m_events.get(), platform);
        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
        auto navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), std::make_shared<Mvvm::SimpleContainer>());
        m_failures = 0;
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });
        m_screen = std::make_unique<HomeViewModel>(auth, navigation, m_events, m_analytics, collections,
                                                   std::make_shared<HomeFeedService>(auth, platform), m_repository,
                                                   platform);
    }

    void cleanup()
    {
        m_screen.reset();
        Mvvm::Execute::SetFailureHook({});
        m_frame.reset();
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    void firstActivationReplacesTheStoredFeed()
    {
        QList<Recipe> stored(1);
        stored[0].ServerId = QStringLiteral("Old-Stew-9");
        Await(m_repository->InsertAllAsync(stored));

        m_screen->Activate();

        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Home")});
        QCOMPARE(ShownIds(*m_screen), QStringList({"Lemon-Tart-1", "Pea-Soup-2"}));
        QTRY_COMPARE(StoredIds(*m_repository), QStringList({"Lemon-Tart-1", "Pea-Soup-2"}));
        QCOMPARE(m_server->Requests().size(), 1);
        QVERIFY(!m_screen->IsPotAnimationVisible());
        QVERIFY(m_screen->RefreshViewModel()->IsVisible());
        QVERIFY(!m_screen->RefreshViewModel()->IsLoading());
        QCOMPARE(m_screen->RefreshViewModel()->DisplayText(), QStringLiteral("Last personalized a few seconds ago"));
        QCOMPARE(m_failures, 0);
    }

    void laterActivationWithTheSameSignInRequestsNothing()
    {
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        m_screen->Deactivate(false);

        m_screen->Activate();

        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);
        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_failures, 0);
    }

    void failedRefreshStopsTheSpinner()
    {
        m_server->Route("GET", feedPath, StandInResponse::Text(500));

        m_screen->Activate();

        QTRY_COMPARE(m_failures, 1);
        QVERIFY(!m_screen->RefreshViewModel()->IsLoading());
        QVERIFY(m_analytics->PageVisits.isEmpty());
    }

private:
    Orzola::Testing::TemporaryHome m_home;
    QTemporaryDir m_keyHome;
    QQmlEngine m_engine;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dbFolder;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::unique_ptr<HomeViewModel> m_screen;
    int m_failures = 0;
};

QTEST_MAIN(HomeViewModelTest)
#include "HomeViewModelTest.moc"
