/*
 * Drives the collections page as a user would: opening a collection by mouse or keyboard, seeing
 * the empty state, and signing in again after the session ended. The services, the frame and the
 * failure counter come from the ScreenServices base; init sets them up and then shows the page
 * over a new screen model. A test signs in before it activates the screen, then polls for the
 * lists, which fill from asynchronous answers. Each test ends by checking that no failure was
 * counted.
 */
#include "App/App.h"
#include "Mvvm/FrameAttached.h"
#include "Services/Recipes/RecipeService.h"
#include "ShownPage.h"
#include "ViewModels/CollectionsStandIn.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"
#include "ViewModels/ScreenConventions.h"
#include "ViewModels/ScreenServices.h"
#include "ViewModels/Screens/MyZofsCategoryViewModel.h"
#include "ViewModels/Screens/MyZofsViewModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::CollectionsStandIn;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::SessionEndedAlertViewModel;
using Orzola::ViewModels::Screens::MyZofsCategoryViewModel;
using Orzola::ViewModels::Screens::MyZofsViewModel;

// The collections page over the real collections screen, against the stand-in recipe service
// and a database in a temporary folder, in a window of the offscreen platform; a collection
// opens the application's own collection page in a frame.
class MyZofsPagesTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(UsePrivateHome());
        App::ConfigureEngine(m_engine);
        Orzola::Testing::UseScreenConventions(QUrl(QStringLiteral("qrc:/qt/qml/")));
    }

    void init()
    {
        QVERIFY(StartStandIn());
        // Takes the server by reference, so StartStandIn must have made it first.
        m_standIn = std::make_unique<CollectionsStandIn>(*m_server);
        m_standIn->Collections = CollectionsStandIn::Sample();

        QVERIFY(StartServices());
        StartNavigation();
        OfferSignInAlert();
        OfferServices();
        // Registered so that the container can make the view model of the page a tile opens; the
        // tests find it in the frame.
        m_container->PerRequest<MyZofsViewModel>();
        CountFailures();

        m_screen = std::make_unique<MyZofsCategoryViewModel>(m_auth, m_navigation, m_events, m_analytics, m_collections,
                                                             std::make_shared<RecipeService>(m_auth, m_platform));
        // Returns an empty text on success and fills the window and the page. The page gets a bare
        // pointer to the screen, which stays owned here and has to outlive it.
        const QString failure =
            Testing::ShowPage(m_engine, QStringLiteral("qrc:/qt/qml/Orzola/Views/MyZofsCategoryPage.qml"),
                              m_screen.get(), m_window, m_page);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup()
    {
        CloseDialogs();
        // The page and its window go before the screen they show, and the server goes before the
        // collections it answers from.
        m_page.reset();
        m_window.reset();
        m_screen.reset();
        m_server.reset();
        m_standIn.reset();
        StopServices();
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
        // Only the count is awaited here, since the collections arrive after Activate has
        // returned. With three tiles, index 2 below is the last one.
        QTRY_COMPARE(grid->property("count").toInt(), 3);
        QVERIFY(!Named(QStringLiteral("emptyState"))->isVisible());

        if (byKeyboard) {
            // A key sent to the window reaches the item with active focus, so the grid needs it
            // before Return is pressed.
            grid->forceActiveFocus();
            grid->setProperty("currentIndex", 2);
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        } else {
            Click(Tile(grid, 2));
        }

        // Checked without waiting: the frame must hold the page once the click or key has been
        // handled. Only its recipes, fetched afterwards, are polled for.
        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.MyZofsPage"));
        auto *opened = dynamic_cast<MyZofsViewModel *>(m_frame->ContentViewModel().get());
        QVERIFY(opened);
        QCOMPARE(opened->Parameter().toString(), QStringLiteral("Baking"));
        QTRY_COMPARE(opened->RecipeListViewModel()->Recipes().size(), 2);
        QQuickItem *collectionPage = m_frame->Content();
        QCOMPARE(collectionPage->findChild<QQuickItem *>(QStringLiteral("pageTitle"))->property("text").toString(),
                 QStringLiteral("Baking"));
        QTRY_COMPARE(collectionPage->findChild<QQuickItem *>(QStringLiteral("recipeGrid"))->property("count").toInt(),
                     2);
        QVERIFY(!collectionPage->findChild<QQuickItem *>(QStringLiteral("emptyState"))->isVisible());
        QCOMPARE(m_failures, 0);
    }

    void aUserWithoutSavedRecipesSeesTheEmptyState()
    {
        // The collections stay and only their recipes go, so the page has to show the empty state
        // although collections exist. This is done before activation, ahead of the fetch.
        for (auto &collection : m_standIn->Collections)
            collection.RecipeIds.clear();
        SignIn();

        m_screen->Activate();

        QTRY_VERIFY(Named(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(!Named(QStringLiteral("collectionGrid"))->isVisible());
        QCOMPARE(m_failures, 0);
    }

    // Signed in again from the notice of an ended session, the collection page shown reloads
    // as on F5, through its frame's reload: the new session's recipes, and no second visit.
    void signingInAgainReloadsThePageShownAsF5Does()
    {
        m_container->PerRequest<SessionEndedAlertViewModel>();
        SignIn();
        m_screen->Activate();
        QQuickItem *grid = Named(QStringLiteral("collectionGrid"));
        QTRY_COMPARE(grid->property("count").toInt(), 3);
        // The count can be right before the grid has created the delegate, and until then there is
        // no tile to click.
        QTRY_VERIFY(Tile(grid, 2));
        Click(Tile(grid, 2));
        auto *opened = dynamic_cast<MyZofsViewModel *>(m_frame->ContentViewModel().get());
        QVERIFY(opened);
        QTRY_COMPARE(opened->RecipeListViewModel()->Recipes().size(), 2);
        // Only the page shown hears of the ended session.
        m_screen->Deactivate(false);
        Mvvm::FrameAttached *page = Mvvm::FrameAttached::Of(m_frame->Content());
        QVERIFY(page);
        QSignalSpy reloads(page, &Mvvm::FrameAttached::reloadRequested);
        const auto before = opened->RecipeListViewModel()->Recipes().at(0);
        const QStringList visits = m_analytics->PageVisits;

        Await(m_auth->EndSessionAsync());
        QTRY_COMPARE(m_dialogs->All<SessionEndedAlertViewModel>().size(), 1);
        m_dialogs->Last<SessionEndedAlertViewModel>()->SignIn();
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        User again = CollectionsStandIn::SignedInUser();
        // A token of its own makes this a new session. Replacing the user while the login alert is
        // open stands for a completed sign-in; closing the alert afterwards lets the page go on to
        // its reload.
        again.Token = QStringLiteral("tok-2");
        Await(m_auth->ReplaceSignedInUserAsync(again));
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        QTRY_COMPARE(reloads.count(), 1);
        // The list holds two recipes before and after, so its size alone proves nothing; a first
        // entry that differs from the old one shows that it was filled anew.
        QTRY_VERIFY(opened->RecipeListViewModel()->Recipes().size() == 2 &&
                    opened->RecipeListViewModel()->Recipes().at(0) != before);
        QCOMPARE(m_analytics->PageVisits, visits);
        QCOMPARE(m_failures, 0);
    }

private:
    void SignIn() { Await(m_auth->ReplaceSignedInUserAsync(CollectionsStandIn::SignedInUser())); }

    // Aborts the run when the item is missing, as callers use the result unchecked and QVERIFY
    // cannot return from a function with a result.
    QQuickItem *Named(const QString &name) const
    {
        auto *item = m_page->findChild<QQuickItem *>(name);
        if (!item)
            qFatal("The collections page has no %s", qPrintable(name));
        return item;
    }

    // Calls the grid's method by name, as the grid is known only as a QQuickItem. Gives null while
    // no delegate exists at the index.
    static QQuickItem *Tile(QQuickItem *grid, int index)
    {
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, index));
        return tile;
    }

    // Clicks the middle of the item in window coordinates: one of 100 by 60 at (200, 40) is
    // clicked at (250, 70). A null item fails the test, but QVERIFY leaves only this helper and
    // the caller runs on.
    void Click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
    }

    std::unique_ptr<CollectionsStandIn> m_standIn;
    std::unique_ptr<MyZofsCategoryViewModel> m_screen;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;
};

QTEST_MAIN(MyZofsPagesTest)
#include "MyZofsPagesTest.moc"
