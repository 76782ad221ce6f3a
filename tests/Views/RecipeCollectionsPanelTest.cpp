#include "App/App.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Recipes/RecipeService.h"
#include "ShownPage.h"
#include "ViewModels/ScreenServices.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"
#include "support/Fixtures.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Entities::RecipeViewModel;
using Orzola::ViewModels::Screens::RecipeDetailViewModel;

namespace {

const QByteArray api = QByteArrayLiteral("/mapi/v6/");
const QByteArray successAnswer = QByteArrayLiteral(R"({"success": true})");
// The service answers a collection's writes this late.
constexpr int writeDelay = 1500;

// Lists the writes as method and path, such as "POST /mapi/v6/collections/weeknight/recipe". GETs
// are left out, so loading the page does not disturb the counts.
QStringList Targets(const QList<RecordedRequest> &requests)
{
    QStringList targets;
    for (const RecordedRequest &request : requests) {
        if (request.Method != "GET")
            targets.append(QString::fromUtf8(request.Method + ' ' + request.Path()));
    }
    return targets;
}

} // namespace

// The recipe page's collections panel over the real recipe screen, against the stand-in recipe
// service answering the collections' writes late, in a window of the offscreen platform: each box
// shows what was last sent for its collection, or else what the service holds.
class RecipeCollectionsPanelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The private home comes first, before anything is configured.
        QVERIFY(UsePrivateHome());
        App::ConfigureEngine(m_engine);
    }

    void init()
    {
        // Order matters here: the server and its routes stand before the services start, the
        // screen is built from those services, and the page is built on the screen.
        QVERIFY(StartStandIn());
        // The answer mixes the case of its keys and gives counts as numbers and as strings. Of
        // these three collections the panel lists two, Weeknight and Baking.
        m_server->Route("GET", api + "collections/cook42/images",
                        StandInResponse::Json(R"([{"name": "All Zofs", "urlName": "all-zofs", "totalCount": 2},
                                                  {"Name": "Weeknight", "UrlName": "weeknight", "TotalCount": "3"},
                                                  {"Name": "Baking", "UrlName": "baking", "TotalCount": "1"}])"));
        m_server->Route("POST", api + "collections/weeknight/recipe",
                        StandInResponse::Json(successAnswer).WithDelay(writeDelay));
        // Matched by prefix, since the path goes on after "recipes/".
        m_server->Route("DELETE", api + "collections/cook42/collection/weeknight/recipes/",
                        StandInResponse::Json(successAnswer).WithDelay(writeDelay), StandInServer::PathMatch::Prefix);
        // Refused without a delay, so this answer overtakes the one for Weeknight, which takes
        // 1500 ms.
        m_server->Route("POST", api + "collections/baking/recipe", StandInResponse::Text(403, "forbidden"));

        QVERIFY(StartServices());
        StartNavigation();
        OfferSignInAlert();
        CountFailures();
        m_screen =
            std::make_unique<RecipeDetailViewModel>(m_navigation, m_auth, m_events, m_analytics, m_collections,
                                                    std::make_shared<RecipeService>(m_auth, m_platform), m_repository);
        // ShowPage fills the window and the page and returns a message, empty when all went well.
        const QString failure =
            Testing::ShowPage(m_engine, QStringLiteral("qrc:/qt/qml/Orzola/Views/RecipeDetailPage.qml"), m_screen.get(),
                              m_window, m_page);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanup()
    {
        // Taken down from the top: the page shows the screen, and the screen uses the services, so
        // each goes before what it relies on.
        CloseDialogs();
        m_page.reset();
        m_window.reset();
        m_screen.reset();
        m_recipe.reset();
        StopServices();
    }

    // A second tap while the first one's call runs turns no box; once answered, a tap takes the
    // recipe out again.
    void aTapWhileItsCollectionIsWrittenTurnsNoBox()
    {
        OpenThePanel();
        QQuickItem *weeknight = Row(QStringLiteral("weeknight"));
        QVERIFY(weeknight);
        QVERIFY(!Ticked(weeknight));
        // Counts each turn of the box, so a box that flips and flips back is noticed even though
        // its final state looks right.
        QSignalSpy turned(weeknight, SIGNAL(selectedChanged()));

        QVERIFY(QMetaObject::invokeMethod(weeknight, "clicked"));
        // The box turns at the tap itself, well before the answer.
        QVERIFY(Ticked(weeknight));
        // Lets the first tap's request reach the server, so that the second tap falls within its
        // 1500 ms.
        QVERIFY(m_server->WaitForRequests(2));
        QVERIFY(QMetaObject::invokeMethod(weeknight, "clicked"));
        QVERIFY(Ticked(weeknight));
        // The recipe began with an empty list; it names the collection only once the write has
        // been answered.
        QTRY_COMPARE_WITH_TIMEOUT(m_recipe->Entity().Collections,
                                  std::optional<QStringList>(QStringList{QStringLiteral("weeknight")}), 10000);
        QVERIFY(Ticked(weeknight));
        // One turn and, below, one POST: the second tap changed neither the box nor the service.
        QCOMPARE(turned.count(), 1);
        QCOMPARE(Targets(m_server->Requests()), QStringList{QStringLiteral("POST ") + QString::fromUtf8(api) +
                                                            QStringLiteral("collections/weeknight/recipe")});

        QVERIFY(QMetaObject::invokeMethod(weeknight, "clicked"));
        QVERIFY(!Ticked(weeknight));
        // The list ends empty, not unset, so the recipe is known to be in no collection.
        QTRY_COMPARE_WITH_TIMEOUT(m_recipe->Entity().Collections, std::optional<QStringList>(QStringList{}), 10000);
        QVERIFY(!Ticked(weeknight));
        QCOMPARE(turned.count(), 2);
        // The POST from before and the one write that takes the recipe out.
        QCOMPARE(Targets(m_server->Requests()).size(), 2);
        QCOMPARE(m_failures, 0);
    }

    // A refused write puts its box back as the service holds it; a box whose write still runs
    // meanwhile stays as it was tapped.
    void aRefusalMeanwhileLeavesTheBoxBeingWritten()
    {
        OpenThePanel();
        QQuickItem *weeknight = Row(QStringLiteral("weeknight"));
        QQuickItem *baking = Row(QStringLiteral("baking"));
        QVERIFY(weeknight && baking);
        QSignalSpy turned(weeknight, SIGNAL(selectedChanged()));

        // Two different collections are tapped one after the other; a running write holds back
        // taps on its own collection only.
        QVERIFY(QMetaObject::invokeMethod(weeknight, "clicked"));
        QVERIFY(QMetaObject::invokeMethod(baking, "clicked"));
        QVERIFY(Ticked(baking));
        // The failure is reported while Weeknight's answer is still being held back.
        QTRY_COMPARE_WITH_TIMEOUT(m_failures, 1, 10000);
        QVERIFY(!Ticked(baking));
        // Still on its way.
        QCOMPARE(m_screen->CollectionsInWriting(), QStringList{QStringLiteral("weeknight")});
        QVERIFY(Ticked(weeknight));

        QTRY_COMPARE_WITH_TIMEOUT(m_recipe->Entity().Collections,
                                  std::optional<QStringList>(QStringList{QStringLiteral("weeknight")}), 10000);
        QVERIFY(Ticked(weeknight));
        QVERIFY(!Ticked(baking));
        // Putting Baking back did not reset Weekight's box on the way, not even for a moment.
        QCOMPARE(turned.count(), 1);
    }

    // A second tap on the heart while the first one's call runs is dropped, and the heart shows
    // the first tap's state: no "Zof!" pops for it.
    void aDroppedTapOnTheHeartPopsNothing()
    {
        // Added for this test alone: a DELETE under collections/ is answered after 1500 ms, so
        // both taps on the heart fall within one call.
        m_server->Route("DELETE", api + "collections/", StandInResponse::Json(successAnswer).WithDelay(writeDelay),
                        StandInServer::PathMatch::Prefix);
        OpenThePanel();
        // OpenThePanel called this once to open the panel; called again it closes it. The heart is
        // clicked by position, so the panel must be out of the way first.
        m_screen->CategorizeRecipe();
        auto *panel = m_page->findChild<QQuickItem *>(QStringLiteral("categoryPanel"));
        QTRY_VERIFY(!panel->isVisible());
        auto *heart = m_page->findChild<QQuickItem *>(QStringLiteral("zoffButton"));
        auto *pop = m_page->findChild<QQuickItem *>(QStringLiteral("ZoffTextAnimation"));
        QVERIFY(heart && pop);
        // Checked because the recipe was loaded with IsZoffed set.
        QTRY_VERIFY(heart->isVisible() && heart->isEnabled() && heart->property("checked").toBool());
        // The click is sent to the window, so the heart's middle is needed in scene coordinates.
        const QPoint middle = heart->mapToScene(QPointF(heart->width() / 2, heart->height() / 2)).toPoint();

        // Taken back: on its way to the service.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, middle);
        QTRY_VERIFY(!heart->property("checked").toBool());
        // The write has reached the server and its answer is pending, which is when the next tap
        // has to come.
        QTRY_VERIFY(!Targets(m_server->Requests()).isEmpty());
        QVERIFY(!pop->property("running").toBool());
        // Zofed again meanwhile: dropped, the heart stays as the first tap left it.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, middle);
        QVERIFY(!heart->property("checked").toBool());
        QVERIFY2(!pop->property("running").toBool(), "a dropped tap pops Zof!");
        // The entity holds the first tap's state as well, so heart and recipe agree.
        QVERIFY(!m_recipe->Entity().IsZoffed);
    }

private:
    // A saved recipe in no collection, shown from a list, its collections panel open.
    void OpenThePanel()
    {
        // The user is signed in before the recipe is shown, because the collections are asked for
        // under that user's name.
        Await(m_auth->ReplaceSignedInUserAsync(SignedInUser()));
        Recipe recipe = RecipeJsonParser::LoadRecipeFromJToken(
            RecipeJsonParser::LoadJsonFromString(QString::fromUtf8(Testing::Fixture("recipes/complete-recipe.json"))));
        // The fixture gives the recipe's content; what the tests rely on is set here. Collections
        // is an empty list rather than an unset optional, which says that the recipe is in none.
        recipe.ServerId = QStringLiteral("Listed-1");
        recipe.IsZoffed = true;
        recipe.Collections = QStringList{};
        m_recipe = std::make_shared<RecipeViewModel>(recipe, 300);
        // Taken before Activate, so the wait below is for this visit and not for an earlier one.
        const qsizetype visits = m_analytics->PageVisits.size();
        // Handed over as a shared QObject pointer. The screen and m_recipe share one object, which
        // is why the tests can read the outcome of a write from m_recipe.
        m_screen->SetParameter(QVariant::fromValue(std::static_pointer_cast<QObject>(m_recipe)));
        m_screen->Activate();
        QTRY_VERIFY(m_analytics->PageVisits.size() > visits);
        m_screen->CategorizeRecipe();
        QTRY_COMPARE(m_screen->Collections().size(), 2);
        QTRY_VERIFY(m_page->findChild<QQuickItem *>(QStringLiteral("categoryPanel"))->isVisible());
    }

    // The username is part of the paths routed in init, such as collections/cook42/images, so the
    // two must be changed together.
    static User SignedInUser()
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = QStringLiteral("cook42");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("tok-1");
        return user;
    }

    // The panel's row of a collection.
    QQuickItem *Row(const QString &urlName) const
    {
        // Waits until the list has both rows, then compares the UrlName of each row's item.
        // Returns null if the list is missing, stays short, has not made the row, or holds no such
        // collection.
        auto *list = m_page->findChild<QQuickItem *>(QStringLiteral("categoryList"));
        if (!list || !QTest::qWaitFor([list] { return list->property("count").toInt() == 2; }))
            return nullptr;
        for (int i = 0; i < 2; ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            const auto *collection = row ? row->property("item").value<QObject *>() : nullptr;
            if (collection && collection->property("UrlName").toString() == urlName)
                return row;
        }
        return nullptr;
    }

    // Reads the state the box shows, not what the recipe or the service holds.
    static bool Ticked(const QQuickItem *row) { return row->property("selected").toBool(); }

    // Reset by cleanup after each test, in an order of its own.
    std::unique_ptr<RecipeDetailViewModel> m_screen;
    std::shared_ptr<RecipeViewModel> m_recipe;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;
};

QTEST_MAIN(RecipeCollectionsPanelTest)
#include "RecipeCollectionsPanelTest.moc"
