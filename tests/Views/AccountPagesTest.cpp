#include "DialogWindow.h"

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "Platform/KeyFileOnly.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"
#include "ViewModels/Screens/MyAccountViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"
#include "support/RecordingAnalyticsService.h"
#include "standin/StandInServer.h"
#include "support/TemporaryHome.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Orzola;
using namespace Orzola::ViewModels::Screens;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using StorageTesting::Await;

namespace {

// The chip of the catalogue row shown as `text`, or null. Delegates are found through the
// visual tree: their QObject parent is not the item that shows them.
QQuickItem *ChipNamed(QQuickItem *item, const QString &text)
{
    if (item->property("selected").isValid() && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = ChipNamed(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

// The account and dietary-preference pages in the application's window, bound to their
// view models over the real authentication service, a database in a temporary folder and
// the stand-in recipe service.
class AccountPagesTest : public QObject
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
        qputenv("ORZOLA_UPDATE_USER_URL", (m_server->BaseUrl() + QStringLiteral("api/taste")).toUtf8());
        m_server->Route("POST", "/api/taste", StandInResponse::Json(R"({"success": true})"));
        m_dbFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dbFolder->isValid());
        Db::SetFolder(m_dbFolder->path());
        Await(Db::CreateDbAsync());
        m_repository = std::make_shared<Repository>();

        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_events = std::make_shared<Mvvm::EventAggregator>();
        auto platform = std::make_shared<FixedPlatformService>();
        m_auth = std::make_shared<AuthenticationService>(m_events.get(), m_repository, platform);
        m_container->Instance(m_events);
        m_container->Instance<IAuthenticationService>(m_auth);
        m_container->Instance<IAnalyticsService>(std::make_shared<RecordingAnalyticsService>());
        m_container->Instance<IRepository>(m_repository);
        m_container->PerRequest<SettingsViewModel>();
        m_container->PerRequest<MyAccountViewModel>();
        m_container->PerRequest<DietaryPreferencesViewModel>();
        m_container->PerRequest<ViewModels::Partials::Alerts::LoginAlertViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_window = std::make_unique<Tests::DialogWindow>(QSize(400, 900));
        QVERIFY(m_window->IsValid());
        m_frame = m_window->Window()->property("rootFrame").value<Mvvm::Frame *>();
        QVERIFY(m_frame);
        m_frame->SetContentTransitions(false);
        m_navigation = std::make_shared<Mvvm::NavigationService>(m_frame, m_container);
        m_container->Instance(m_navigation);
    }

    void cleanup()
    {
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
        m_navigation.reset();
        m_window.reset();
        m_auth.reset();
        m_container.reset();
        Await(Db::DeleteDbAsync());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
        qunsetenv("ORZOLA_UPDATE_USER_URL");
    }

    void theSettingsMenuOpensBothPages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::newRow("account") << "myaccount" << "Orzola.Views.MyAccountPage";
        QTest::newRow("dietary preferences") << "DietaryPreferences" << "Orzola.Views.DietaryPreferencesPage";
    }

    void theSettingsMenuOpensBothPages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        auto settings = m_container->GetInstance<SettingsViewModel>();

        settings->NavigateSubPage(entry);

        QCOMPARE(m_frame->SourcePageType(), page);
        QVERIFY(m_frame->Content());
    }

    void theUnitAndPicturesChoicesReachTheSettings()
    {
        AppSettings::SetMeasureUnit(MeasureUnits::Metric);
        AppSettings::SetRecipesWithImages(true);
        QVERIFY(m_navigation->NavigateToViewModel<MyAccountViewModel>());
        QQuickItem *page = m_frame->Content();
        QVERIFY(page);
        auto *imperial = page->findChild<QQuickItem *>(QStringLiteral("imperial"));
        auto *metric = page->findChild<QQuickItem *>(QStringLiteral("metric"));
        auto *pictures = page->findChild<QQuickItem *>(QStringLiteral("onlyImageTog"));
        QVERIFY(imperial && metric && pictures);
        QVERIFY(metric->property("checked").toBool());
        QVERIFY(!imperial->property("checked").toBool());
        QVERIFY(pictures->property("checked").toBool());

        Click(imperial);
        QCOMPARE(AppSettings::MeasureUnit(), MeasureUnits::Imperial);
        Click(metric);
        QCOMPARE(AppSettings::MeasureUnit(), MeasureUnits::Metric);
        Click(pictures);
        QVERIFY(!AppSettings::RecipesWithImages());
        QVERIFY(!pictures->property("checked").toBool());
    }

    // The marks are the view model's: a tap saves, a revisit of the kept page shows what is stored.
    void dietChipsShowTheUsersChoices()
    {
        User user;
        user.Username = QStringLiteral("cook42");
        user.Token = QStringLiteral("tok-1");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Diets = QStringLiteral("2");
        Await(m_repository->InsertAsync(user));
        QVERIFY(m_navigation->NavigateToViewModel<DietaryPreferencesViewModel>());
        QQuickItem *page = m_frame->Content();
        QTRY_VERIFY(ChipNamed(page, QStringLiteral("Vegan")));
        QTRY_VERIFY(ChipNamed(page, QStringLiteral("Vegetarian"))->property("selected").toBool());
        QQuickItem *vegan = ChipNamed(page, QStringLiteral("Vegan"));
        QVERIFY(!vegan->property("selected").toBool());

        Click(vegan);
        QTRY_VERIFY(vegan->property("selected").toBool());
        QTRY_COMPARE(Await(m_auth->GetCurrentUserAsync())->Diets, QStringLiteral("2,6"));

        QVERIFY(m_navigation->NavigateToViewModel<MyAccountViewModel>());
        QVERIFY(m_navigation->GoBack());
        QCOMPARE(m_frame->Content(), page);
        QTRY_VERIFY(ChipNamed(page, QStringLiteral("Vegan"))->property("selected").toBool());
        QVERIFY(ChipNamed(page, QStringLiteral("Vegetarian"))->property("selected").toBool());
        QVERIFY(!ChipNamed(page, QStringLiteral("Paleo"))->property("selected").toBool());
    }

private:
    void Click(QQuickItem *item)
    {
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window->Window(), Qt::LeftButton, {}, centre);
    }

    Orzola::Testing::TemporaryHome m_home;
    QTemporaryDir m_keyHome;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dbFolder;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<AuthenticationService> m_auth;
    std::unique_ptr<Tests::DialogWindow> m_window;
    Mvvm::Frame *m_frame = nullptr;
    std::shared_ptr<Mvvm::NavigationService> m_navigation;
};

QTEST_MAIN(AccountPagesTest)
#include "AccountPagesTest.moc"
