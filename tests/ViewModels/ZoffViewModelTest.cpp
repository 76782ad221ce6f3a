#include "ViewModels/Partials/ZoffViewModel.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "ScreenServices.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::StandInResponse;
using Orzola::ViewModels::Entities::RecipeViewModel;
using Orzola::ViewModels::Partials::ZoffViewModel;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;

// Needed so that a whole server answer can travel as a column of a data table, since Qt Test keeps
// the cells as meta-type values.
Q_DECLARE_METATYPE(Orzola::Testing::StandInResponse)

namespace {

const QByteArray api = QByteArrayLiteral("/mapi/v6/");
// The user name in this path has to match the Username that SignIn stores, or the request would
// miss the route.
const QByteArray zofPath = api + "collections/cook42/zof";
const QByteArray unzofPath = api + "collections/cook42/collection/all-zofs/recipes/Lemon-Tart-1";
const QByteArray recipePath = api + "recipe/Lemon-Tart-1";

// zoffed and zofs describe the recipe before the tap, except where a test goes on without flipping
// the flag.
Recipe LemonTart(bool zoffed, int zofs)
{
    Recipe recipe;
    recipe.ServerId = QStringLiteral("Lemon-Tart-1");
    recipe.Name = QStringLiteral("Lemon tart");
    recipe.SourceName = QStringLiteral("Bakery");
    recipe.Zofs = zofs;
    recipe.IsZoffed = zoffed;
    // Both names are set whatever zoffed says. A zof therefore has to end with 2 collections, not
    // a second all-zofs, while an unzof has to end with 0, so weeknight goes too.
    recipe.Collections = QStringList{QStringLiteral("all-zofs"), QStringLiteral("weeknight")};
    return recipe;
}

} // namespace

// The Zof action against the real collections and authentication services, the stand-in
// recipe service and a database in a temporary folder; alerts go to a recording layer.
class ZoffViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, ahead of the first init, so the private home is in place before any service
    // starts.
    void initTestCase() { QVERIFY(UsePrivateHome()); }

    // Runs before every test function and every data row, so requests, events and view model state
    // don't carry over. Both routes answer with success by default; a test that wants another
    // answer routes the same path again.
    void init()
    {
        QVERIFY(StartStandIn());
        m_server->Route("POST", zofPath, StandInResponse::Json(R"({"success": true})"));
        m_server->Route("DELETE", unzofPath, StandInResponse::Json(R"({"success": true})"));

        QVERIFY(StartServices());
        StartNavigation();
        OfferSignInAlert();

        m_zoff = std::make_unique<ZoffViewModel>(m_collections, m_auth, m_analytics, m_repository);
    }

    // Qt Test calls this even after a failed check. Dialogs close first and the view model goes
    // before the services it was built on.
    void cleanup()
    {
        CloseDialogs();
        m_zoff.reset();
        StopServices();
    }

    void derivedStatesFollowTheirInputs()
    {
        QSignalSpy canZoff(m_zoff.get(), &ZoffViewModel::CanZoffChanged);
        QSignalSpy animation(m_zoff.get(), &ZoffViewModel::IsAnimationEnabledChanged);

        QVERIFY(!m_zoff->CanZoff());
        // CanZoff has no setter here: it must turn true through the login flag and signal once.
        m_zoff->SetIsUserLoggedIn(true);
        QVERIFY(m_zoff->CanZoff());
        QCOMPARE(canZoff.size(), 1);

        QVERIFY(m_zoff->IsAnimationEnabled());
        m_zoff->SetIsZoffVisible(false);
        QVERIFY(!m_zoff->IsAnimationEnabled());
        QCOMPARE(animation.size(), 1);
    }

    void signInGateAsksFirstAndSavesNothing_data()
    {
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("alert closed without signing in") << false;
        QTest::newRow("signed in through the alert") << true;
    }

    // The tap starts with the view model signed out, so the task stays pending until the alert
    // closes. Whichever way that goes, the tap itself is not carried out: no request, no event,
    // and the item keeps its flag. Signing in only changes what the next tap may do.
    void signInGateAsksFirstAndSavesNothing()
    {
        QFETCH(bool, signsIn);
        QSignalSpy loggedIn(m_zoff.get(), &ZoffViewModel::IsUserLoggedInChanged);
        QSignalSpy canZoff(m_zoff.get(), &ZoffViewModel::CanZoffChanged);
        auto recipe = std::make_shared<RecipeViewModel>(LemonTart(true, 4), 300);

        QCoro::Task<> tap = m_zoff->ZoffRecipe(recipe);
        QTRY_VERIFY(m_dialogs->Last<LoginAlertViewModel>());
        // The user row has to be there before the alert closes, because the view model looks for a
        // user once the waiting task goes on.
        if (signsIn)
            SignIn();
        m_dialogs->Last<LoginAlertViewModel>()->Close();
        Await(std::move(tap));

        QCOMPARE(m_zoff->IsUserLoggedIn(), signsIn);
        QCOMPARE(m_zoff->CanZoff(), signsIn);
        QCOMPARE(loggedIn.size(), signsIn ? 1 : 0);
        QCOMPARE(canZoff.size(), signsIn ? 1 : 0);
        QVERIFY(m_server->Requests().isEmpty());
        QVERIFY(m_analytics->Events.isEmpty());
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(true));
    }

    // The collections column is the count expected after the call, and stored tells whether the
    // recipe has a database row beforehand. The event label carries the source name in capitals,
    // so Bakery becomes BAKERY.
    void zofAndUnzofReachTheServiceOnce_data()
    {
        QTest::addColumn<bool>("zoffed");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("collections");
        QTest::addColumn<bool>("stored");

        QTest::newRow("zof of a home recipe")
            << true << QByteArray("POST") << zofPath << "Recipes|Zof|BAKERY - Lemon-Tart-1" << 2 << true;
        QTest::newRow("unzof of a home recipe")
            << false << QByteArray("DELETE") << unzofPath << "Recipes|Unzof|BAKERY - Lemon-Tart-1" << 0 << true;
        QTest::newRow("zof of a search result")
            << true << QByteArray("POST") << zofPath << "Recipes|Zof|BAKERY - Lemon-Tart-1" << 2 << false;
    }

    void zofAndUnzofReachTheServiceOnce()
    {
        QFETCH(bool, zoffed);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, event);
        QFETCH(int, collections);
        QFETCH(bool, stored);
        SignIn();
        m_zoff->SetIsUserLoggedIn(true);
        // Starts in the opposite state, so that setting the flag below is a real change, as a tap
        // would make it.
        Recipe row = LemonTart(!zoffed, 4);
        if (stored)
            Await(m_repository->InsertAsync(row));
        auto recipe = std::make_shared<RecipeViewModel>(row, 300);
        QSignalSpy zoffedSignal(m_zoff.get(), &ZoffViewModel::RecipeZoffed);

        recipe->SetIsZoffed(zoffed);
        Await(m_zoff->ZoffRecipe(recipe));

        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_server->Requests().first().Method, method);
        QCOMPARE(m_server->Requests().first().Target, path);
        QCOMPARE(m_analytics->DescribedEvents(), QStringList{event});
        QCOMPARE(recipe->Entity().Collections->size(), collections);
        QCOMPARE(zoffedSignal.size(), 1);
        // Starting from 4, a zof gives 5 and an unzof gives 3.
        const int zofs = zoffed ? 5 : 3;
        QCOMPARE(recipe->NumberOfZofs(), zofs);
        if (stored) {
            // The row may be written after the task has finished, hence the retry. The count is
            // then compared without one, so flag and count must arrive together.
            QTRY_COMPARE(Await(m_repository->GetByIdAsync<Recipe>(row.Id))->IsZoffed, zoffed);
            QCOMPARE(Await(m_repository->GetByIdAsync<Recipe>(row.Id))->Zofs, zofs);
        } else {
            // Saving a search result must not add it to the database.
            QCOMPARE(Await(m_repository->GetAllAsync<Recipe>()).size(), 0);
        }
    }

    // A refusal puts the button back. A call whose outcome stays unknown (its answer was a
    // failure of the service or could not be read, and so was the read-back) keeps it, and the screen's next sign-in
    // check asks the service again.
    void refusedOrFailingZofRestoresTheButton_data()
    {
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("outcomeUnknown");
        QTest::newRow("refused") << StandInResponse::Json(R"({"success": false})") << false;
        QTest::newRow("bad request") << StandInResponse::Text(400) << false;
        // A failure of the service itself may come after the save was made.
        QTest::newRow("server failure, unreadable read-back") << StandInResponse::Text(500) << true;
        QTest::newRow("unreadable answer, unreadable read-back")
            << StandInResponse::Text(200, "<html>Saved!</html>") << true;
    }

    void refusedOrFailingZofRestoresTheButton()
    {
        QFETCH(StandInResponse, answer);
        QFETCH(bool, outcomeUnknown);
        m_server->Route("POST", zofPath, answer);
        // Makes the read-back unreadable as well, so an unclear answer to the POST stays unclear.
        m_server->Route("GET", recipePath, StandInResponse::Text(200, "<html>Lemon tart</html>"));
        SignIn();
        m_zoff->SetIsUserLoggedIn(true);
        auto recipe = std::make_shared<RecipeViewModel>(LemonTart(false, 4), 300);
        QSignalSpy zoffedSignal(m_zoff.get(), &ZoffViewModel::RecipeZoffed);

        recipe->SetIsZoffed(true);
        QVERIFY_THROWS_EXCEPTION(std::exception, Await(m_zoff->ZoffRecipe(recipe)));

        // A refusal is final after the POST alone; an unknown outcome adds one GET to read the
        // recipe back, which makes 2.
        QCOMPARE(m_server->Requests().size(), outcomeUnknown ? 2 : 1);
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(outcomeUnknown));
        QVERIFY(m_analytics->Events.isEmpty());
        QCOMPARE(zoffedSignal.size(), 0);
        if (!outcomeUnknown) {
            QCOMPARE(recipe->NumberOfZofs(), 4);
            return;
        }
        // The service answers again, first without saying whether the user has it saved: that
        // settles nothing.
        nlohmann::json held = nlohmann::json::parse(
            Orzola::Testing::Fixture(QStringLiteral("recipes/complete-recipe.json")).toStdString());
        held["id"] = "Lemon-Tart-1";
        held["zofs"].erase("this-user");
        m_server->Route("GET", recipePath, StandInResponse::Json(QByteArray::fromStdString(held.dump())));
        // Each sign-in check asks once no read is on its way; one that still asks after such an
        // answer shows the state was kept to be asked for again.
        const auto checkAgain = [this] {
            // The flag is already true, so it is the call and not a change of value that sets off
            // the check.
            m_zoff->SetIsUserLoggedIn(true);
            return m_server->Requests().size();
        };
        // Two requests were made before this point. The third gets the answer without the user's
        // entry, and a fourth is sent only after that answer is in, so reaching 4 proves the
        // question stayed open.
        QTRY_VERIFY(checkAgain() >= 4);
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(true));
        // Then it says so, and it had not taken the save after all.
        held["zofs"]["this-user"] = "none";
        m_server->Route("GET", recipePath, StandInResponse::Json(QByteArray::fromStdString(held.dump())));
        // The comma runs a check on each retry before looking at the flag, as a read answered by
        // the earlier route may still be arriving.
        QTRY_VERIFY((checkAgain(), recipe->IsZoffed() == std::optional<bool>(false)));
        // Settled: the next check asks nothing.
        const qsizetype asked = m_server->Requests().size();
        m_zoff->SetIsUserLoggedIn(true);
        QCoreApplication::processEvents();
        QCOMPARE(m_server->Requests().size(), asked);
    }

    // The first task is held without being awaited, so its call is still running when the second
    // tap flips the flag back. The second call ends without a request and restores the flag to
    // true; the count goes from 4 to 5 just once.
    void secondTapWhileTheCallRunsIsIgnored()
    {
        SignIn();
        m_zoff->SetIsUserLoggedIn(true);
        auto recipe = std::make_shared<RecipeViewModel>(LemonTart(false, 4), 300);

        recipe->SetIsZoffed(true);
        QCoro::Task<> first = m_zoff->ZoffRecipe(recipe);
        recipe->SetIsZoffed(false);
        Await(m_zoff->ZoffRecipe(recipe));
        // The button shows what the running call asks for.
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(true));
        Await(std::move(first));

        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(m_server->Requests().first().Method, QByteArray("POST"));
        QCOMPARE(recipe->IsZoffed(), std::optional<bool>(true));
        QCOMPARE(recipe->NumberOfZofs(), 5);
        QCOMPARE(m_analytics->Events.size(), 1);
    }

    // A view hands back the bare item: one that a list owns is acted on, another never, since
    // it might be gone before the answer.
    void aViewsTapActsOnlyOnAnOwnedItem()
    {
        SignIn();
        m_zoff->SetIsUserLoggedIn(true);
        Recipe other = LemonTart(true, 4);
        // A different id, so that an event for the unowned item could not pass for the owned one.
        other.ServerId = QStringLiteral("Plum-Cake-7");
        RecipeViewModel unowned(other, 300);
        m_zoff->ZoffRecipe(&unowned);
        m_zoff->ZoffRecipe(static_cast<RecipeViewModel *>(nullptr));
        auto owned = std::make_shared<RecipeViewModel>(LemonTart(true, 4), 300);

        m_zoff->ZoffRecipe(owned.get());

        // No task is awaited here, so the test waits for the event, which is recorded after a
        // successful call; the request has been counted by then.
        QTRY_COMPARE(m_analytics->Events.size(), 1);
        QCOMPARE(m_server->Requests().size(), 1);
        QVERIFY(m_analytics->Events.constFirst().Label.endsWith(QStringLiteral("Lemon-Tart-1")));
    }

private:
    // Replaces whatever user is stored, leaving a single row. It doesn't touch the view model, so
    // tests that need CanZoff at once also set its login flag.
    void SignIn()
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = QStringLiteral("cook42");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("tok-1");
        Await(m_repository->DeleteAllAsync<User>());
        Await(m_repository->InsertAsync(user));
    }

    std::unique_ptr<ZoffViewModel> m_zoff;
};

// The moc include after this line is required because the Q_OBJECT class is defined in a source
// file rather than a header.
QTEST_MAIN(ZoffViewModelTest)
#include "ZoffViewModelTest.moc"
