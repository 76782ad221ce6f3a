// A signed-in user's start against a service that is slow to answer the sign-in check: the
// home comes from the local table at once, and the check's refusal, when it comes, still ends
// the session.

#include "App/App.h"
#include "App/GuardedApplication.h"
#include "KeptOnThisMachine.h"

#include "Models/Entities/Recipe.h"
#include "Models/Entities/User.h"
#include "Mvvm/Frame.h"
#include "Mvvm/StartUpStage.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Platform/PlatformService.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Orzola;
using Testing::Await;

namespace {

const QByteArray profilePath = "/mapi/v6/user";
constexpr int storedRecipes = 12;
// Far beyond the start's own pace, well inside the client's time-out: the start that waited
// for this answer would show its tiles only after it, and signed out.
constexpr int profileAnswerDelayMs = 8000;

Mvvm::Frame *ShellFrame(const App &app)
{
    QQuickItem *content = app.RootFrame() ? app.RootFrame()->Content() : nullptr;
    return content ? content->property("frame").value<Mvvm::Frame *>() : nullptr;
}

int HomeTiles(const App &app)
{
    const Mvvm::Frame *frame = ShellFrame(app);
    QQuickItem *home =
        frame && frame->SourcePageType() == QLatin1String("Orzola.Views.HomePage") ? frame->Content() : nullptr;
    const auto *grid = home ? home->findChild<QQuickItem *>(QStringLiteral("recipeGrid")) : nullptr;
    return grid ? grid->property("count").toInt() : 0;
}

int StoredUsers()
{
    return int(Await(Repository().GetAllAsync<User>()).size());
}

int ProfileRequests(const Testing::StandInServer &service)
{
    int count = 0;
    for (const auto &request : service.Requests())
        count += request.Method == "GET" && request.Path() == profilePath ? 1 : 0;
    return count;
}

} // namespace

class SignedInStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_systemd.IsValid());
        QVERIFY(m_service.Start());
        ShellTesting::KeepOnThisMachine(m_home, m_runtime);
        qputenv("ORZOLA_SERVER_API_BASE_URL", m_service.Url("/mapi/v6/").toString().toUtf8());
        m_service.Route("GET", profilePath, Testing::StandInResponse::Text(401).WithDelay(profileAnswerDelayMs));

        // What an earlier session left: a signed-in user and the home's recipes.
        Await(App::initPlatformService());
        PlatformService().SetIsNewApp(false);
        Repository repository;
        User user;
        user.Email = QStringLiteral("cook@example.org");
        user.Username = QStringLiteral("cook");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("stored-token");
        Await(repository.InsertAsync(user));
        QList<Recipe> recipes;
        for (int i = 0; i < storedRecipes; ++i) {
            Recipe recipe;
            recipe.ServerId = QStringLiteral("recipe-%1").arg(i);
            recipe.Name = QStringLiteral("Stored dish %1").arg(i);
            recipe.SourceName = QStringLiteral("Kitchen");
            recipes.append(recipe);
        }
        Await(repository.OverwriteAsync(recipes));
    }

    void theHomeComesBeforeTheSignInCheckAndARefusalStillSignsOut()
    {
        // The start ends when the home says its tiles are shown: the bound that stands in for a
        // home that never says so is out of reach.
        App::SetFirstContentWait(std::chrono::hours(1));
        App app;
        int tilesWhenShown = -1;
        Mvvm::StartUpStage &stage = Mvvm::StartUpStage::Instance();
        connect(&stage, &Mvvm::StartUpStage::FirstScreenShownChanged, this, [&stage, &app, &tilesWhenShown] {
            if (stage.FirstScreenShown())
                tilesWhenShown = HomeTiles(app);
        });
        app.Activate(Mvvm::ActivatedEventArgs{});
        QTRY_VERIFY_WITH_TIMEOUT(HomeTiles(app) > 0, profileAnswerDelayMs);
        // The tiles are up while the check is unanswered: the user is still signed in.
        QCOMPARE(StoredUsers(), 1);
        QTRY_VERIFY(stage.FirstScreenShown());
        QVERIFY(tilesWhenShown > 0);

        // The check goes out behind the tiles, with the stored sign-in.
        QTRY_COMPARE(ProfileRequests(m_service), 1);
        for (const auto &request : m_service.Requests()) {
            if (request.Path() == profilePath)
                QCOMPARE(request.Header("X-Orzola-Auth-Token"), QByteArray("stored-token"));
        }
        // The refusal, when it comes, ends the session of the running application.
        QTRY_COMPARE_WITH_TIMEOUT(StoredUsers(), 0, 3 * profileAnswerDelayMs);
    }

private:
    Testing::TemporaryHome m_home;
    QTemporaryDir m_runtime;
    // The launch registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    Testing::StandInServer m_service;
};

int main(int argc, char *argv[])
{
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    SignedInStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SignedInStartTest.moc"
