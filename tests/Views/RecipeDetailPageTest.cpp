#include "App/App.h"
#include "Mvvm/ActivatedEventArgs.h"
#include "Mvvm/Frame.h"
#include "RecipeDetailTesting.h"
#include "Settings/AppSettings.h"
#include "StandInProcess.h"
#include "ViewModels/DialogManager.h"
#include "support/TemporaryHome.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <memory>

using namespace Orzola;

using namespace Orzola::Tests::RecipeDetail;

// The recipe page of the running application against the stand-in program.
class RecipeDetailPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_standIn.Start(QStringLiteral(ORZOLA_STANDIN_EXECUTABLE)));

        m_app = std::make_unique<App>();
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        // Startup ends with a page in the root frame; until then there is nothing to navigate
        // from.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->RootFrame() && m_app->RootFrame()->Content(), 30000);
        m_app->Window()->resize(1280, 800);

        SetSignedIn(true);
    }

    void cleanupTestCase()
    {
        // The application goes first, while the program it talks to is still running.
        m_app.reset();
        m_standIn.Stop();
    }

    // From its first frame on, a visit shows the recipe as it stays: the tab panel minimized
    // below it, the collections closed, the name at its size. The first visit after the start
    // comes first.
    void aVisitShowsItsFirstStateAtOnce_data()
    {
        // Qt Test runs slots in the order they are declared and rows in the order they are added.
        // The first row is the first visit only as long as this test stays ahead of the others
        // that open a recipe.
        QTest::addColumn<QString>("recipeId");
        QTest::addColumn<QSize>("size");
        QTest::newRow("the first, wide") << QStringLiteral("lemon-tart") << QSize(1280, 800);
        QTest::newRow("a later one, narrow") << QStringLiteral("chickpea-curry") << QSize(400, 760);
        QTest::newRow("a later one, wide") << QStringLiteral("tomato-basil-soup") << QSize(1280, 800);
    }

    void aVisitShowsItsFirstStateAtOnce()
    {
        QFETCH(QString, recipeId);
        QFETCH(QSize, size);
        m_app->Window()->resize(size);
        // The window system may apply a new size later, and the page's height is compared with it
        // below.
        QTRY_COMPARE(m_app->Window()->size(), size);
        // Arriving from another page, as a user does: once the last page has slid out.
        Mvvm::Frame *frame = m_app->RootFrame();
        // Leaves an open recipe here, so that Open has no need to and the visit starts from a page
        // at rest.
        if (frame->SourcePageType() == QLatin1String("Orzola.Views.RecipeDetailPage"))
            QVERIFY(frame->Navigate(QStringLiteral("Orzola.Views.InfoPage")));
        // The stack view is busy for as long as a page transition runs.
        QTRY_VERIFY_WITH_TIMEOUT(!frame->StackView()->property("busy").toBool(), 10000);

        QQuickItem *page = Open(recipeId);
        QVERIFY(page);
        QQuickItem *collections = Find(page, QStringLiteral("categoryPanel"));
        QQuickItem *tabPanel = Find(page, QStringLiteral("TabContainer"));
        QQuickItem *area = Find(page, QStringLiteral("RecipeContainer"));
        QQuickItem *name = Find(page, QStringLiteral("RecipeName"));
        QVERIFY(collections && tabPanel && area && name);
        // The spies are set up right after Open, before the recipe's content is waited for, and
        // catch every change from then on.
        QSignalSpy collectionsShown(collections, SIGNAL(visibleChanged()));
        QSignalSpy tabPanelMoves(tabPanel, SIGNAL(yChanged()));
        QSignalSpy areaHeights(area, SIGNAL(heightChanged()));
        QSignalSpy nameSizes(name, SIGNAL(fontChanged(QFont)));
        // Minimized, the panel shows only its header at the bottom. In a page 800 high with a
        // header of h, the panel's y and the recipe area's height are both 800 - h.
        const qreal rest = page->height() - tabPanel->property("headerHeight").toReal();
        QCOMPARE(page->height(), qreal(size.height()));
        QVERIFY(!collections->isVisible());
        QCOMPARE(tabPanel->y(), rest);
        QCOMPARE(area->height(), rest);
        QCOMPARE(name->property("font").value<QFont>().pixelSize(), 28);

        // The recipe has come, and any slide or size step started on arriving has had its time.
        QQuickItem *tabs = Find(page, QStringLiteral("TabControl"));
        // Three tabs are there once the recipe has been loaded.
        QTRY_COMPARE_WITH_TIMEOUT(tabs->property("itemsCount").toInt(), 3, 20000);
        // Nothing is expected to move, so there is no state to wait for; twice the slide's
        // duration lets an unwanted one show itself.
        QTest::qWait(2 * page->property("slideDuration").toInt());

        // Comparing end positions alone would miss a panel that slid away and back, so the signals
        // are counted.
        QCOMPARE(collectionsShown.count(), 0);
        QCOMPARE(tabPanelMoves.count(), 0);
        QCOMPARE(areaHeights.count(), 0);
        QCOMPARE(nameSizes.count(), 0);
        QCOMPARE(name->property("font").value<QFont>().pixelSize(), 28);
    }

    void aRecipeByIdentifierScalesAndFollowsTheMeasureSystem()
    {
        // Set before the visit, and explicitly, because the setting outlives a single test.
        AppSettings::SetMeasureUnit(MeasureUnits::Metric);
        QQuickItem *page = Open(QStringLiteral("lemon-tart"));
        QVERIFY(page);
        QVERIFY(TapHeader(page, 0));
        QTRY_COMPARE_WITH_TIMEOUT(Lines(page).size(), 5, 20000);
        // Kept for the imperial visit below, which waits until the first line differs from this
        // one.
        const QStringList eight = Lines(page);
        QCOMPARE(eight.first(), QStringLiteral("160 g flour"));

        // Six servings through the servings alert.
        QQuickItem *servings = Find(page, QStringLiteral("servingsButton"));
        QVERIFY(servings);
        QCOMPARE(servings->property("text").toString(), QStringLiteral("8 SERVINGS"));
        QVERIFY(QMetaObject::invokeMethod(servings, "clicked"));
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
        auto *layer = m_app->Window()->property("dialogLayer").value<QQuickItem *>();
        QTRY_VERIFY(Find(layer, QStringLiteral("NumberOfServingsList")));
        QQuickItem *six = ServingsRow(layer, 6);
        QVERIFY(six);
        QVERIFY(QMetaObject::invokeMethod(six, "clicked"));
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        QTRY_COMPARE(servings->property("text").toString(), QStringLiteral("6 SERVINGS"));
        const QStringList scaled = Lines(page);
        // From eight servings to six is a factor of 6 / 8: 160 g becomes 120 g, and 2 1/4 lemons
        // is 3 * 6 / 8.
        QCOMPARE(scaled.first(), QStringLiteral("120 g flour"));
        QCOMPARE(scaled.at(2), QStringLiteral("2 1/4 lemons"));

        // Imperial, on the next visit of the same recipe.
        AppSettings::SetMeasureUnit(MeasureUnits::Imperial);
        // Open goes by way of another page, so this is a new visit and its lines are made under
        // the new setting.
        page = Open(QStringLiteral("lemon-tart"));
        QVERIFY(page);
        QVERIFY(TapHeader(page, 0));
        // The list may be empty or still show grams at first, so both are waited out before the
        // text is compared.
        QTRY_VERIFY_WITH_TIMEOUT(!Lines(page).isEmpty() && Lines(page).first() != eight.first(), 20000);
        QCOMPARE(Lines(page).first(), QStringLiteral("1 1/4 cups flour"));
        QVERIFY(QMetaObject::invokeMethod(Find(page, QStringLiteral("servingsButton")), "clicked"));
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
        // Closes one dialog after another until none is left to close, so the next test starts
        // without an alert on top.
        while (ViewModels::DialogManager::TryCloseDialog()) {
        }
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
    }

    void theTabsShowTheRecipe()
    {
        QQuickItem *page = Open(QStringLiteral("lemon-tart"));
        QVERIFY(page);
        QQuickItem *tabs = Find(page, QStringLiteral("TabControl"));
        QVERIFY(tabs);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->property("itemsCount").toInt(), 3, 20000);
        QVERIFY(TapHeader(page, 1));
        QTRY_VERIFY(Find(page, QStringLiteral("nutrientCalories")));
        // Under the second of three equal headers.
        QQuickItem *arrow = Find(page, QStringLiteral("SelectionIndicator"));
        QVERIFY(arrow->isVisible());
        const qreal w = tabs->property("headerListView").value<QQuickItem *>()->width() / 3;
        // A header list 1200 wide gives w = 400, and the arrow's offset is 400 + 200 - 10 = 590:
        // the middle of the second header, less 10.
        QCOMPARE(arrow->property("offsetX").toReal(), w + w / 2 - 10);
        QVERIFY(Find(page, QStringLiteral("RecipeName"))->property("text").toString() == QLatin1String("Lemon Tart"));
    }

    // The directions' web view is costly: a visit makes it only once its tab is shown.
    void theDirectionsWebViewIsMadeWhenItsTabIsShown_data()
    {
        // The rows differ in which tabs were opened before the directions, as opening those must
        // not make the web view either.
        QTest::addColumn<QString>("recipeId");
        QTest::addColumn<QList<int>>("tabsFirst");
        QTest::newRow("minimized") << QStringLiteral("lemon-tart") << QList<int>{};
        QTest::newRow("ingredients") << QStringLiteral("tomato-basil-soup") << QList<int>{0};
        QTest::newRow("ingredients and nutrition") << QStringLiteral("chickpea-curry") << QList<int>{0, 1};
    }

    void theDirectionsWebViewIsMadeWhenItsTabIsShown()
    {
        QFETCH(QString, recipeId);
        QFETCH(QList<int>, tabsFirst);
        QQuickItem *page = Open(recipeId);
        QVERIFY(page);
        QQuickItem *tabs = Find(page, QStringLiteral("TabControl"));
        QVERIFY(tabs);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->property("itemsCount").toInt(), 3, 20000);
        for (int tab : tabsFirst)
            QVERIFY(TapHeader(page, tab));
        // The content has loaded and the other tabs have been shown, yet the view does not exist
        // at all, not merely hidden.
        QVERIFY(!Find(page, QStringLiteral("webView")));

        QVERIFY(TapHeader(page, 2));
        // Looked up without waiting: the view has to be there once the tap on the header has
        // returned. Only its address is given time, and only the path is compared, such as
        // "/sources/lemon-tart".
        QQuickItem *webView = Find(page, QStringLiteral("webView"));
        QVERIFY(webView);
        // The recipe's own source page, as soon as the tab opens.
        QTRY_COMPARE_WITH_TIMEOUT(webView->property("url").toUrl().path(), QStringLiteral("/sources/") + recipeId,
                                  10000);
    }

private:
    // Makes a new visit even when a recipe is already shown, by leaving for the info page first.
    // Returns null if the frame refuses to navigate or does not arrive within ten seconds. The
    // page belongs to the frame, so callers take the new pointer after each visit.
    QQuickItem *Open(const QString &recipeId)
    {
        Mvvm::Frame *frame = m_app->RootFrame();
        if (frame->SourcePageType() == QLatin1String("Orzola.Views.RecipeDetailPage"))
            frame->Navigate(QStringLiteral("Orzola.Views.InfoPage"));
        if (!frame->Navigate(QStringLiteral("Orzola.Views.RecipeDetailPage"), recipeId))
            return nullptr;
        if (!QTest::qWaitFor(
                [frame] { return frame->SourcePageType() == QLatin1String("Orzola.Views.RecipeDetailPage"); }, 10000))
            return nullptr;
        return frame->Content();
    }

    Testing::TemporaryHome m_home;
    Tests::StandInProcess m_standIn;
    std::unique_ptr<App> m_app;
};

// Written out instead of using QTEST_MAIN, because the web engine has to be set up before the
// application object exists.
int main(int argc, char *argv[])
{
    // Chromium does not start as root with its sandbox on. The flag is added to those already set,
    // and before the engine is initialized so that it is seen.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    RecipeDetailPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecipeDetailPageTest.moc"
