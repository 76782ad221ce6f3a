#include "ViewModels/Screens/MyZofsCategoryViewModel.h"

#include "CollectionsStandIn.h"
#include "Models/Messages/LogoutMessage.h"
#include "ScreenConventions.h"
#include "ScreenServices.h"
#include "Services/Recipes/RecipeService.h"
#include "ViewModels/Screens/MyZofsViewModel.h"

#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::CollectionsStandIn;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Screens::MyZofsCategoryViewModel;
using Orzola::ViewModels::Screens::MyZofsViewModel;

namespace {

// Flattens each collection to its name and count, so one comparison covers order, content and
// length: Baking with two recipes becomes "Baking 2".
QStringList Shown(MyZofsCategoryViewModel &screen)
{
    QStringList shown;
    for (const auto &collection : screen.Collections())
        shown.append(QStringLiteral("%1 %2").arg(collection->Name()).arg(collection->RecipeCount()));
    return shown;
}

// Entry i belongs to collection i: a collection without a picture gives an empty entry and is not
// skipped.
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
class MyZofsCategoryViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before all tests, and a failed check here keeps every test from
    // running, so none goes on without the private home.
    void initTestCase()
    {
        QVERIFY(UsePrivateHome());
        // The stand-in pages of views/.
        Orzola::Testing::UseScreenConventions(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
    }

    void init()
    {
        QVERIFY(StartStandIn());
        m_standIn = std::make_unique<CollectionsStandIn>(*m_server);
        m_standIn->Collections = CollectionsStandIn::Sample();

        QVERIFY(StartServices());
        StartNavigation();
        OfferSignInAlert();
        OfferServices();
        // Registered for clickOpensTheCollectionByItsName, which expects the frame to hold such a
        // view model after the navigation.
        m_container->PerRequest<MyZofsViewModel>();
        CountFailures();

        // The screen shares the fixture's services, so a test can act on m_auth, m_collections or
        // m_events and see the screen respond. The recipe service is made for this screen alone.
        m_screen = std::make_unique<MyZofsCategoryViewModel>(m_auth, m_navigation, m_events, m_analytics, m_collections,
                                                             std::make_shared<RecipeService>(m_auth, m_platform));
    }

    // Dialogs and screen go first, while the services the screen was given are still running.
    void cleanup()
    {
        CloseDialogs();
        m_screen.reset();
        // Nothing answers any more before the answers' data goes.
        m_server.reset();
        m_standIn.reset();
        StopServices();
    }

    void signedInUserSeesCollectionsWithCounts()
    {
        SignIn();

        m_screen->Activate();

        // Retries while the event loop runs, since Activate returns before the list has been
        // answered.
        QTRY_COMPARE(Shown(*m_screen), QStringList({QStringLiteral("All Zofs 3"), QStringLiteral("Weeknight Dinners 1"),
                                                    QStringLiteral("Baking 2")}));
        // Waited for on its own: the list may be filled a moment before the loading flag falls.
        QTRY_VERIFY(!m_screen->IsLoadingCollections());
        QVERIFY(!m_screen->IsEmpty());
        QCOMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Collection Details")});
        QCOMPARE(m_standIn->ListRequests, 1);
        QCOMPARE(m_failures, 0);
    }

    // The rule behind the rows: collections choose from the last to the first, and each takes its
    // first image that no later one has taken. If all its images are taken it falls back to its
    // first, and a list that is empty or starts with null gives no preview.
    void previewImages_data()
    {
        QTest::addColumn<QList<QStringList>>("images");
        QTest::addColumn<QStringList>("previews");
        const QString a = QStringLiteral("https://images.invalid/a");
        const QString b = QStringLiteral("https://images.invalid/b");
        const QString c = QStringLiteral("https://images.invalid/c");

        // The third takes a, the second has only a and keeps it, and the first finds a taken and
        // moves on to b.
        QTest::newRow("later ones choose first; one image is kept even when taken")
            << QList<QStringList>{{a, b}, {a}, {a, c}} << QStringList{b, a, a};
        // The second chooses first and gets a, which leaves b for the first.
        QTest::newRow("two with the same two images") << QList<QStringList>{{a, b}, {a, b}} << QStringList{b, a};
        // The third takes b and the second a, so the first has nothing free and returns to its own
        // first image, a.
        QTest::newRow("every image taken: the first") << QList<QStringList>{{a, b}, {a}, {b}} << QStringList{a, a, b};
        // The null at the front decides: the usable a behind it is not looked for. A null and an
        // empty QString compare equal, so the expected value can be written as an empty literal.
        QTest::newRow("a list that starts with null has none")
            << QList<QStringList>{{QString(), a}, {b}} << QStringList{QStringLiteral(""), b};
        QTest::newRow("no images") << QList<QStringList>{{}, {a}} << QStringList{QStringLiteral(""), a};
        // With a taken by the second collection, the first passes over the null in the middle and
        // gets c.
        QTest::newRow("a null entry is never chosen")
            << QList<QStringList>{{a, QString(), c}, {a}} << QStringList{c, a};
    }

    void previewImages()
    {
        QFETCH(QList<QStringList>, images);
        QFETCH(QStringList, previews);
        m_standIn->Collections.clear();
        for (qsizetype i = 0; i < images.size(); ++i) {
            // For i = 1 this makes id c1, name C1 and one recipe; the images it came with are then
            // overwritten by the row's list.
            m_standIn->Collections.append(
                CollectionsStandIn::Numbered(QStringLiteral("c%1").arg(i), QStringLiteral("C%1").arg(i), 1));
            m_standIn->Collections.last().Images = images.at(i);
        }
        SignIn();

        m_screen->Activate();

        QTRY_COMPARE(m_screen->Collections().size(), images.size());
        QCOMPARE(Previews(*m_screen), previews);
        // The image and its path must agree: either both are empty or neither is.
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
        // Leaves the screen without closing it, so the next Activate on the same object counts as
        // a return.
        m_screen->Deactivate(false);

        // Un-saved elsewhere (the service forgets its list), and a collection made on the web.
        QVERIFY(Await(m_collections->YuckRecipeAsync(QStringLiteral("lemon-tart"))));
        m_standIn->Collections.append(
            CollectionsStandIn::Numbered(QStringLiteral("party"), QStringLiteral("Party"), 2));
        // Holds the view model itself, to show below that a return updates the existing object and
        // does not replace it.
        const auto baking = m_screen->Collections().at(2);

        m_screen->Activate();

        // lemon-tart was in two of the collections, so All Zofs falls from 3 to 2 and Baking from
        // 2 to 1. Party is in the answer by now but must not appear.
        QTRY_COMPARE(Shown(*m_screen), QStringList({QStringLiteral("All Zofs 2"), QStringLiteral("Weeknight Dinners 1"),
                                                    QStringLiteral("Baking 1")}));
        QCOMPARE(m_screen->Collections().at(2), baking);
        QCOMPARE(baking->Entity().TotalCount, 1);
        // The preview follows the refreshed entity as well: with lemon-tart gone, Baking shows the
        // image of banana-bread.
        QCOMPARE(baking->ImagePath(), CollectionsStandIn::ImageOf(QStringLiteral("banana-bread")));
        // One request for the first load and one for the refresh; the refresh does ask the service
        // again.
        QCOMPARE(m_standIn->ListRequests, 2);
        QCOMPARE(m_analytics->PageVisits.size(), 2);

        // Another user signs in: the whole list is loaded again.
        m_screen->Deactivate(false);
        // Only the message is published and the stored user stays, so the next activation loads
        // without an alert. The message alone must make the screen forget that it has loaded,
        // which is why Party now appears.
        m_events->PublishOnUIThread(LogoutMessage{});
        m_screen->Activate();
        QTRY_COMPARE(Shown(*m_screen), QStringList({QStringLiteral("All Zofs 2"), QStringLiteral("Weeknight Dinners 1"),
                                                    QStringLiteral("Baking 1"), QStringLiteral("Party 2")}));
        QVERIFY(!m_collections->IsNewUserForMyZofs());
        QCOMPARE(m_failures, 0);
    }

    void failedLoadLetsTheNextActivationLoad()
    {
        SignIn();
        m_standIn->ListStatus = 500;

        m_screen->Activate();

        QTRY_COMPARE(m_failures, 1);
        // Checked without waiting: by the time the failure is counted, the loading flag must
        // already be down.
        QVERIFY(!m_screen->IsLoadingCollections());
        QVERIFY(m_screen->Collections().isEmpty());
        m_screen->Deactivate(false);
        m_standIn->ListStatus = 200;

        m_screen->Activate();

        // A failed load must not count as loaded, or this return would refresh the counts of an
        // empty list and show nothing. The failure count stays at 1 from the first attempt.
        QTRY_COMPARE(Shown(*m_screen).size(), 3);
        QCOMPARE(m_failures, 1);
    }

    void userWithoutSavedRecipesSeesTheEmptyState()
    {
        // Keeps the three collections but empties them, which separates having no collections from
        // having no saved recipes.
        for (auto &collection : m_standIn->Collections)
            collection.RecipeIds.clear();
        SignIn();

        m_screen->Activate();

        QTRY_COMPARE(Shown(*m_screen), QStringList({QStringLiteral("All Zofs 0"), QStringLiteral("Weeknight Dinners 0"),
                                                    QStringLiteral("Baking 0")}));
        // IsEmpty holds although three collections are listed, so it follows the recipe counts and
        // not the length of the list.
        QTRY_VERIFY(m_screen->IsEmpty());
        QCOMPARE(Previews(*m_screen), QStringList({QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}));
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
        // The user is stored before the alert closes, because closing it is what lets the waiting
        // activation go on and look for a user.
        if (signsIn)
            SignIn();
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        // The visit is counted in both rows, even when the alert was closed without signing in.
        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Collection Details")});
        if (signsIn)
            QTRY_COMPARE(Shown(*m_screen).size(), 3);
        QCOMPARE(m_screen->IsEmpty(), !signsIn);
        // Without a user the list must not be requested at all.
        QCOMPARE(m_standIn->ListRequests, signsIn ? 1 : 0);
        QCOMPARE(m_failures, 0);
    }

    void clickOpensTheCollectionByItsName()
    {
        SignIn();
        m_screen->Activate();
        QTRY_COMPARE(Shown(*m_screen).size(), 3);

        // A click on something that is not a collection is ignored: the frame stays without a
        // page.
        QObject other;
        m_screen->CategoryItemClick(&other);
        QVERIFY(m_frame->SourcePageType().isEmpty());

        m_screen->CategoryItemClick(m_screen->Collections().at(1).get());

        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.MyZofsPage"));
        auto *opened = dynamic_cast<MyZofsViewModel *>(m_frame->ContentViewModel().get());
        QVERIFY(opened);
        // The collection is handed over by name, not by id, and MyZofsViewModel looks it up by
        // that name.
        QCOMPARE(opened->Parameter().toString(), QStringLiteral("Weeknight Dinners"));
        QTRY_COMPARE(opened->PageTitle(), QStringLiteral("Weeknight Dinners"));
    }

private:
    void SignIn()
    {
        // Stored as a sign-in stores it: the service knows at once.
        Await(m_auth->ReplaceSignedInUserAsync(CollectionsStandIn::SignedInUser()));
    }

    // Built on m_server and holds the data its answers are made from; tests change it to steer the
    // next answer.
    std::unique_ptr<CollectionsStandIn> m_standIn;
    std::unique_ptr<MyZofsCategoryViewModel> m_screen;
};

QTEST_MAIN(MyZofsCategoryViewModelTest)
#include "MyZofsCategoryViewModelTest.moc"
