#include "DialogWindow.h"

#include "Settings/AppSettings.h"
#include "ViewModels/ScreenServices.h"
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"
#include "ViewModels/Screens/MyAccountViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace Orzola;
using namespace Orzola::ViewModels::Screens;
using Orzola::Testing::Await;
using Orzola::Testing::StandInResponse;

namespace {

// The chip of the catalogue row shown as `text`, or null. Delegates are found through the
// visual tree: their QObject parent is not the item that shows them.
QQuickItem *ChipNamed(QQuickItem *item, const QString &text)
{
    // A property an item does not have reads as an invalid QVariant, so a plain label with the
    // same text inside a chip is passed over and only the chip itself matches.
    if (item->property("selected").isValid() && item->property("text").toString() == text)
        return item;
    // The search goes depth first and stops at the first match, so of two chips with one text the
    // earlier in child order is returned.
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
class AccountPagesTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs none of the tests when this step fails.
    void initTestCase() { QVERIFY(UsePrivateHome()); }

    void init()
    {
        // The server has to run first, because its base address goes into the environment variable
        // below.
        QVERIFY(StartStandIn());
        qputenv("ORZOLA_UPDATE_USER_URL", (m_server->BaseUrl() + QStringLiteral("api/taste")).toUtf8());
        m_server->Route("POST", "/api/taste", StandInResponse::Json(R"({"success": true})"));
        QVERIFY(StartServices());

        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->Instance(m_events);
        m_container->Instance<IAuthenticationService>(m_auth);
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<IRepository>(m_repository);
        m_container->PerRequest<SettingsViewModel>();
        m_container->PerRequest<MyAccountViewModel>();
        m_container->PerRequest<DietaryPreferencesViewModel>();
        m_container->PerRequest<ViewModels::Partials::Alerts::LoginAlertViewModel>();
        // Code that asks Mvvm::IoC for a service now gets this test's container in place of the
        // previous test's.
        Mvvm::IoC::SetContainer(m_container);
        m_window = std::make_unique<Tests::DialogWindow>(QSize(400, 900));
        QVERIFY(m_window->IsValid());
        m_rootFrame = m_window->Window()->property("rootFrame").value<Mvvm::Frame *>();
        QVERIFY(m_rootFrame);
        // The tests read Content() right after a navigation, so no transition may delay the page.
        m_rootFrame->SetContentTransitions(false);
        m_navigation = std::make_shared<Mvvm::NavigationService>(m_rootFrame, m_container);
        m_container->Instance(m_navigation);
    }

    void cleanup()
    {
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
        m_navigation.reset();
        // The pages in the window are bound to view models that use the services, so the window
        // goes before StopServices().
        m_window.reset();
        StopServices();
        qunsetenv("ORZOLA_UPDATE_USER_URL");
    }

    // Each row pairs the text handed to NavigateSubPage() with the page type the root frame must
    // show once the call returns.
    void theSettingsMenuOpensBothPages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::newRow("account") << "myaccount"
                                 << "Orzola.Views.MyAccountPage";
        QTest::newRow("dietary preferences") << "DietaryPreferences"
                                             << "Orzola.Views.DietaryPreferencesPage";
    }

    void theSettingsMenuOpensBothPages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        auto settings = m_container->GetInstance<SettingsViewModel>();

        settings->NavigateSubPage(entry);

        QCOMPARE(m_rootFrame->SourcePageType(), page);
        QVERIFY(m_rootFrame->Content());
    }

    void theUnitAndPicturesChoicesReachTheSettings()
    {
        // Settings outlast a single test, so both start values are set here before the page reads
        // them.
        AppSettings::SetMeasureUnit(MeasureUnits::Metric);
        AppSettings::SetRecipesWithImages(true);
        QVERIFY(m_navigation->NavigateToViewModel<MyAccountViewModel>());
        QQuickItem *page = m_rootFrame->Content();
        QVERIFY(page);
        auto *imperial = page->findChild<QQuickItem *>(QStringLiteral("imperial"));
        auto *metric = page->findChild<QQuickItem *>(QStringLiteral("metric"));
        auto *pictures = page->findChild<QQuickItem *>(QStringLiteral("onlyImageTog"));
        QVERIFY(imperial && metric && pictures);
        QVERIFY(metric->property("checked").toBool());
        QVERIFY(!imperial->property("checked").toBool());
        QVERIFY(pictures->property("checked").toBool());

        // Imperial comes first because metric is already chosen: a click on metric alone would
        // pass even if clicks did nothing.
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
        // Diets holds numbers joined by commas. "2" marks Vegetarian here, and the tap on Vegan
        // below makes it "2,6".
        user.Diets = QStringLiteral("2");
        Await(m_repository->InsertAsync(user));
        QVERIFY(m_navigation->NavigateToViewModel<DietaryPreferencesViewModel>());
        QQuickItem *page = m_rootFrame->Content();
        // The chips arrive after the page, and the next check dereferences what ChipNamed()
        // returns, so the chip rows are waited for first.
        QTRY_VERIFY(ChipNamed(page, QStringLiteral("Vegan")));
        QTRY_VERIFY(ChipNamed(page, QStringLiteral("Vegetarian"))->property("selected").toBool());
        QQuickItem *vegan = ChipNamed(page, QStringLiteral("Vegan"));
        QVERIFY(!vegan->property("selected").toBool());

        Click(vegan);
        QTRY_VERIFY(vegan->property("selected").toBool());
        // The save runs asynchronously and may finish after the mark has changed, so the stored
        // user is read again until it matches.
        QTRY_COMPARE(Await(m_auth->GetCurrentUserAsync())->Diets, QStringLiteral("2,6"));

        QVERIFY(m_navigation->NavigateToViewModel<MyAccountViewModel>());
        QVERIFY(m_navigation->GoBack());
        // The same item must come back, which shows that the page was kept; the chips are then
        // looked up anew, since a kept page may still have remade its delegates.
        QCOMPARE(m_rootFrame->Content(), page);
        QTRY_VERIFY(ChipNamed(page, QStringLiteral("Vegan"))->property("selected").toBool());
        QVERIFY(ChipNamed(page, QStringLiteral("Vegetarian"))->property("selected").toBool());
        QVERIFY(!ChipNamed(page, QStringLiteral("Paleo"))->property("selected").toBool());
    }

private:
    // Clicks the middle of the item. mapToScene() is needed because the item's own coordinates
    // start at its corner, while mouseClick() wants a point in the window.
    void Click(QQuickItem *item)
    {
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window->Window(), Qt::LeftButton, {}, centre);
    }

    std::unique_ptr<Tests::DialogWindow> m_window;
    // Belongs to m_window and is usable from init() until cleanup() destroys the window.
    Mvvm::Frame *m_rootFrame = nullptr;
};

QTEST_MAIN(AccountPagesTest)
#include "AccountPagesTest.moc"
