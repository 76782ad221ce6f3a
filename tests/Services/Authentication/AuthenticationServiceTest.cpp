#include "Services/Authentication/AuthenticationService.h"

#include "Infrastructure/Exceptions/RefusedException.h"
#include "Infrastructure/Exceptions/SessionEndedException.h"
#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Messages/LogoutMessage.h"
#include "Models/Messages/SessionEndedMessage.h"
#include "Platform/KeyFileOnly.h"
#include "Services/Authentication/AuthenticationErrorCodes.h"
#include "Services/Authentication/OAuth/GoogleCredentialStore.h"
#include "Services/Authentication/SignInTesting.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Recipes/RecipeService.h"
#include "Services/Server/FixedPlatformService.h"
#include "Services/Server/HttpRequestException.h"
#include "Services/Server/ServiceFailure.h"
#include "Settings/AppSettings.h"
#include "support/Await.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using SignInTesting::ContainerServices;
using SignInTesting::Fixture;
using SignInTesting::Outcomes;
using SignInTesting::RecordedRequest;
using SignInTesting::SignInBrowser;
using SignInTesting::StandInProviders;
using SignInTesting::StandInResponse;
using SignInTesting::StandInServer;
using SignInTesting::UnansweredUrl;
using StorageTesting::Raw;

namespace {

// The answer to a successful sign-in. Its token and expiry turn up again in the expected rows and
// request headers.
const QByteArray accepted = R"({"access_token":"svc-token","expires":900})";

// Builds a signed-in user whose values differ from those of the profile fixture, so a test can
// tell which fields a refresh replaced. Tests insert it straight through the repository, which
// leaves the service's cache unaware of it.
User StoredUser(const QString &provider)
{
    User user;
    user.Email = QStringLiteral("old@example.org");
    user.Username = QStringLiteral("old");
    user.AuthenticationProviderName = provider;
    user.Token = QStringLiteral("old-token");
    user.TokenExpiration = 1700000000;
    user.ExternalToken = QStringLiteral("external-token");
    user.ExternalTokenExpiration = 5183999;
    // Set to true so that a refresh or change which clears the flag can be noticed.
    user.IsDietaryPreferencesChanged = true;
    return user;
}

// Counts the two messages separately, because a sign-out at the user's wish publishes only
// LogoutMessage, while a sign-in that ends by itself publishes both.
class LogoutRecorder : public QObject, public Mvvm::IHandle<LogoutMessage>, public Mvvm::IHandle<SessionEndedMessage>
{
public:
    void Handle(const LogoutMessage &) override { ++Logouts; }
    void Handle(const SessionEndedMessage &) override { ++Endings; }
    int Logouts = 0;
    int Endings = 0;
};

// Sealed values that no key of this process opens: the marker of the key's source, then
// Base64 text as long as a sealed token's.
QString SealedUnder(const char *marker)
{
    // 56 bytes make 76 Base64 characters, the last one padding. The text decodes properly, so it
    // fails only when a key is tried on it, unlike the "damaged" row with its invalid characters.
    return QString::fromLatin1(marker) + QString::fromLatin1(QByteArray(56, 'x').toBase64());
}

// Selects the request that CallSignedIn makes.
enum class SignedInRoute { Profile, Recipe, Collections, Zof, TasteProfile };

// The step at which a sign-in through a provider breaks; failedSocialSignInCompletesOnce turns
// each value into a server answer or an unreachable address.
enum class SocialFault {
    ProviderDeclines,
    ExchangeRefused,
    ProviderUnreachable,
    ProfileUnreadable,
    ServiceUnreachable
};

} // namespace

// Needed before the enums can be used as test data columns. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SocialFault)
Q_DECLARE_METATYPE(SignedInRoute)

class AuthenticationServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init. Key file, settings folder and servers are shared by all
    // tests, so whatever a test leaves in them has to be undone by init.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        UseOnlyAKeyFileIn(m_home);
        // Sends files kept under the XDG configuration folder to the temporary home, away from
        // those of the account that runs the tests.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        QVERIFY(m_api.Start());
        QVERIFY(m_providers.Start());
        // Bounds the wait for a browser answer to 1.5 seconds.
        Platform::WebAuthenticationBroker::SetDefaultTimeout(std::chrono::milliseconds(1500));
    }

    // Rebuilds everything a test may have changed. The database and the addresses come first, then
    // the helpers, and the service last, since it is given the helpers in its constructor.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The folder is static state of Db and must be set before the database is created, or the
        // tables would land in the folder of the test before.
        Db::SetFolder(m_dir->path());
        Await(Db::CreateDbAsync());
        // Written again for each test because some tests point these variables at an address where
        // nobody answers.
        qputenv("ORZOLA_SERVER_API_BASE_URL", m_api.BaseUrl().toUtf8() + "mapi/v6/");
        qputenv("ORZOLA_UPDATE_USER_URL", m_api.Url("/api/taste").toEncoded());
        qputenv("ORZOLA_GOOGLE_TOKEN_URL", m_providers.Server.Url("/token").toEncoded());
        // The servers live for the whole run, so requests of the previous test would otherwise be
        // counted in this one.
        m_api.ClearRequests();
        // The default answers let a sign-in succeed: the token, then the profile, and an empty 204
        // for a taste change. A test that needs something else sets its own route over these.
        m_api.Route("GET", "/mapi/v6/auth", StandInResponse::Json(accepted));
        m_api.Route("GET", "/mapi/v6/user", StandInResponse::Json(Fixture(QStringLiteral("profile.json"))));
        m_api.Route("POST", "/api/taste", StandInResponse::Text(204));
        m_providers.Reset();
        // One test saves a Google credential and expects it to survive some sign-outs, so a
        // leftover has to be removed here.
        GoogleCredentialStore(QStringLiteral("user")).Forget();
        // The old services go first: they take the failure hook with them.
        m_services.reset();
        // The assignment alone would construct the new object before destroying the old one, and
        // the old destructor would then remove the hook just installed.
        m_services = std::make_unique<ContainerServices>();
        m_browser = std::make_unique<SignInBrowser>();
        m_platform = std::make_shared<FixedPlatformService>();
        m_repository = std::make_shared<Repository>();
        // The aggregator is new with each ContainerServices, so the recorder has to subscribe
        // again, and its counters start from zero.
        m_services->Events->Subscribe(&m_logouts);
        m_logouts.Logouts = 0;
        m_logouts.Endings = 0;
        // The notice is a stored setting and would otherwise carry over from a test that ended a
        // sign-in.
        AppSettings::SetSignInEndedNotice(false);
        m_service = std::make_unique<AuthenticationService>(m_services->Events.get(), m_repository, m_platform);
    }

    // The service goes before its database is deleted, and before the next init destroys the
    // aggregator it points to.
    void cleanup()
    {
        m_browser.reset();
        m_service.reset();
        Await(Db::DeleteDbAsync());
    }

    // The first check finds an empty table and remembers that. The row inserted behind the
    // service's back therefore stays unseen by this instance, while a new instance finds it.
    void userTableIsReadOncePerInstance()
    {
        QVERIFY(!Await(m_service->CheckLoggedInLocallyAsync()));
        User user = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(user));
        QVERIFY(!Await(m_service->CheckLoggedInLocallyAsync()));

        AuthenticationService other(nullptr, m_repository, m_platform);
        // The second round is answered from memory and must give the same user, with the token in
        // its opened form.
        for (int read = 0; read < 2; ++read) {
            const std::optional<User> current = Await(other.GetCurrentUserAsync());
            QVERIFY(current);
            QCOMPARE(current->Email, QStringLiteral("old@example.org"));
            QCOMPARE(current->Token, QStringLiteral("old-token"));
        }
    }

    // A restart meets a stored sign-in whose token no key at hand opens.
    void aTokenThatCannotBeOpenedSignsOutOnceAtStart_data()
    {
        // The second column decides whether the service gets an event aggregator; without one it
        // has to end the sign-in silently.
        QTest::addColumn<QString>("storedToken");
        QTest::addColumn<bool>("withEvents");
        QTest::newRow("sealed with the last session's key") << SealedUnder("s:") << true;
        QTest::newRow("damaged") << QStringLiteral("f:not*base64") << true;
        QTest::newRow("start-up check or background task") << SealedUnder("s:") << false;
    }

    void aTokenThatCannotBeOpenedSignsOutOnceAtStart()
    {
        QFETCH(QString, storedToken);
        QFETCH(bool, withEvents);
        User stored = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(stored));
        // Written with plain SQL because the repository seals a token on its way into the table,
        // which would turn the prepared value into a valid one.
        Raw(Db::FullPath(), QStringLiteral("UPDATE \"User\" SET \"Token\" = '%1'").arg(storedToken));
        // Constructing a second service stands for a restart: it has no cached user and must read
        // the row.
        auto restarted = std::make_shared<AuthenticationService>(withEvents ? m_services->Events.get() : nullptr,
                                                                 m_repository, m_platform);

        // The failed read itself ends the sign-in: the row is deleted, both messages go out if
        // there is an aggregator, and the notice is set.
        QVERIFY(!Await(restarted->GetCurrentUserAsync()));
        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
        QCOMPARE(m_logouts.Logouts, withEvents ? 1 : 0);
        QCOMPARE(m_logouts.Endings, withEvents ? 1 : 0);
        // Set in the row without an aggregator too, so a later start can still tell the user.
        QVERIFY(AppSettings::SignInEndedNotice());

        // Once: the instance and the next one find nobody signed in, and nothing goes out in the
        // user's name.
        QVERIFY(!Await(restarted->CheckLoggedInLocallyAsync()));
        QVERIFY(!Await(AuthenticationService(nullptr, m_repository, m_platform).GetCurrentUserAsync()));
        QCOMPARE(m_logouts.Endings, withEvents ? 1 : 0);
        // Calls that need a user must fail before they send anything; the empty request list at
        // the end proves it.
        CollectionsService collections(restarted, m_services->Events.get(), m_platform);
        QVERIFY_THROWS_EXCEPTION(OrzolaException, Await(collections.GetMyZofCategoriesAsync()));
        QVERIFY_THROWS_EXCEPTION(OrzolaException, Await(collections.ZoffRecipeAsync(QStringLiteral("tart-1"))));
        QVERIFY(!Await(restarted->UpdateUserFromServerAsync()));
        QVERIFY(m_api.Requests().isEmpty());
    }

    // A restart whose keyring gives no key (locked, silent, not running) meets a sign-in sealed
    // under the keyring's key: nobody is signed in for now, but the row is kept as it is for a
    // start that is given the key, and nobody is told that the sign-in ended.
    void aSignInTheKeyringKeepsClosedStaysForALaterStart_data()
    {
        // A value without a marker is treated like one from the keyring: it may still become
        // readable, so it is kept.
        QTest::addColumn<QString>("storedToken");
        QTest::newRow("sealed under the keyring's key") << SealedUnder("k:");
        QTest::newRow("sealed before sources were named") << QString::fromLatin1(QByteArray(56, 'x').toBase64());
    }

    void aSignInTheKeyringKeepsClosedStaysForALaterStart()
    {
        QFETCH(QString, storedToken);
        User stored = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(stored));
        Raw(Db::FullPath(), QStringLiteral("UPDATE \"User\" SET \"Token\" = '%1'").arg(storedToken));
        // The whole row is read as raw text before and after, so even a token sealed anew, with
        // the same meaning, would count as a change.
        const QStringList before = Raw(Db::FullPath(), QStringLiteral("SELECT * FROM \"User\""));
        auto restarted = std::make_shared<AuthenticationService>(m_services->Events.get(), m_repository, m_platform);

        QVERIFY(!Await(restarted->GetCurrentUserAsync()));
        // GetCurrentUserAsync answers "nobody" both for an empty table and for a row that cannot
        // be opened yet; this call tells the two apart.
        QVERIFY(restarted->IsStoredSignInClosed());
        // A second instance without an aggregator must leave the row alone as well, which the
        // comparison after it covers.
        QVERIFY(!Await(AuthenticationService(nullptr, m_repository, m_platform).CheckLoggedInLocallyAsync()));
        QVERIFY(!Await(restarted->UpdateUserFromServerAsync()));
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT * FROM \"User\"")), before);
        QCOMPARE(m_logouts.Logouts, 0);
        QCOMPARE(m_logouts.Endings, 0);
        QVERIFY(!AppSettings::SignInEndedNotice());
        QVERIFY(m_api.Requests().isEmpty());
    }

    // A late refusal, answered after that user signed out and another signed in, is of a
    // session that is over: the new user stays signed in.
    void a401OnASignedInRouteSignsOutInsteadOfAServerError_data()
    {
        // The second column adds a sign-out and a new sign-in between the request and its refusal.
        QTest::addColumn<SignedInRoute>("route");
        QTest::addColumn<bool>("signedInAnew");
        QTest::newRow("profile read") << SignedInRoute::Profile << false;
        QTest::newRow("recipe by id") << SignedInRoute::Recipe << false;
        QTest::newRow("collections") << SignedInRoute::Collections << false;
        QTest::newRow("zof") << SignedInRoute::Zof << false;
        QTest::newRow("taste profile") << SignedInRoute::TasteProfile << false;
        QTest::newRow("profile read, after another sign-in") << SignedInRoute::Profile << true;
        QTest::newRow("collections, after another sign-in") << SignedInRoute::Collections << true;
        QTest::newRow("taste profile, after another sign-in") << SignedInRoute::TasteProfile << true;
    }

    // Sends one request with the old token, which the server refuses with 401. In the plain rows
    // this must end the sign-in exactly once; in the others the refusal arrives after a new user
    // has signed in and must not touch that user.
    void a401OnASignedInRouteSignsOutInsteadOfAServerError()
    {
        QFETCH(SignedInRoute, route);
        QFETCH(bool, signedInAnew);
        User stored = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(stored));
        const auto auth = std::make_shared<AuthenticationService>(m_services->Events.get(), m_repository, m_platform);
        // Code that gets the authentication service from the container has to meet this very
        // instance, whose cached user is checked below.
        m_services->Offer<IAuthenticationService>(auth);
        // The old token is refused, once the test lets the answer go; the next sign-in is served.
        auto holding = std::make_shared<bool>(signedInAnew);
        const QByteArray profile = Fixture(QStringLiteral("profile.json"));
        const auto answer = [holding, profile](const RecordedRequest &request) {
            // The token in the header decides the answer: the old one is refused on any path, so
            // the requests of the new sign-in can be served at the same time.
            if (request.Header("X-Orzola-Auth-Token") == "old-token")
                return StandInResponse::Json(R"({"error":"token expired"})", 401).HeldWhile([holding] {
                    return *holding;
                });
            if (request.Path() == "/mapi/v6/auth")
                return StandInResponse::Json(accepted);
            if (request.Path() == "/mapi/v6/user")
                return StandInResponse::Json(profile);
            return StandInResponse::Text(404);
        };
        // The prefix match covers the recipe and collection paths without naming them; the taste
        // address lies outside the prefix and gets its own route.
        for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST")})
            m_api.Route(method, "/mapi/v6/", answer, StandInServer::PathMatch::Prefix);
        m_api.Route("POST", "/api/taste", answer);

        std::optional<User> refreshed;
        // The task runs up to its first wait as soon as it is called, so the request is under way
        // before anything below happens.
        QCoro::Task<> call = CallSignedIn(route, auth, &refreshed);
        if (signedInAnew) {
            // The request must have arrived with the old token before the sign-out, otherwise
            // there would be no late refusal to test.
            QVERIFY(m_api.WaitForRequests(1));
            // The order is fixed: sign out, sign in anew, and only then let the refusal go.
            Await(auth->LogoutAsync());
            QVERIFY(Await(auth->LoginAsync(QStringLiteral("new@example.org"), QStringLiteral("secret"))).IsSuccessful);
            *holding = false;
        }
        std::exception_ptr failure;
        // The failure is kept rather than checked on the spot, because a profile read ends without
        // an exception and the checks after it are shared.
        try {
            Await(std::move(call));
        } catch (...) {
            failure = std::current_exception();
        }
        // With a new sign-in there are three requests: the refused one, the token and the profile.
        // Otherwise there is just the refused one, so nothing is retried.
        QCOMPARE(m_api.Requests().size(), signedInAnew ? 3 : 1);
        QCOMPARE(m_api.Requests().constFirst().Header("X-Orzola-Auth-Token"), QByteArray("old-token"));
        // A profile read deals with the refusal itself and returns; the other routes hand it to
        // their caller.
        QCOMPARE(bool(failure), route != SignedInRoute::Profile);
        if (failure) {
            // Rethrown once to check its type, then passed to the handler, which must treat it as
            // an ended session and not as an error to show or report.
            QVERIFY_THROWS_EXCEPTION(SessionEndedException, std::rethrow_exception(failure));
            ExceptionHandler::HandleException(failure);
        }

        if (signedInAnew) {
            // A refresh started for the earlier user yields the user of now.
            QCOMPARE(refreshed ? refreshed->Token : QString(),
                     route == SignedInRoute::Profile ? QStringLiteral("svc-token") : QString());
            // Cache and table are checked separately, since a late refusal could clear either one
            // alone.
            const std::optional<User> current = Await(auth->GetCurrentUserAsync());
            QVERIFY(current);
            QCOMPARE(current->Token, QStringLiteral("svc-token"));
            const QList<User> rows = Await(m_repository->GetAllAsync<User>());
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.constFirst().Token, QStringLiteral("svc-token"));
            // The single sign-out is the one the test asked for; the refusal added none.
            QCOMPARE(m_logouts.Logouts, 1);
            QCOMPARE(m_logouts.Endings, 0);
            QVERIFY(!AppSettings::SignInEndedNotice());
        } else {
            QVERIFY(!refreshed);
            // Retried for a while because the sign-out may finish after the refused call has
            // returned.
            QTRY_VERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
            QTRY_COMPARE(m_logouts.Endings, 1);
            QCOMPARE(m_logouts.Logouts, 1);
            QVERIFY(AppSettings::SignInEndedNotice());
            QVERIFY(!Await(auth->GetCurrentUserAsync()));
        }
        QCOMPARE(m_services->Messages.ServerErrors, 0);
        QCOMPARE(m_services->Analytics->Exceptions, 0);
    }

    void emailSignInStoresTheProfileWithLocalIds_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::newRow("sign-in") << false;
        QTest::newRow("registration") << true;
    }

    // Signing in and registering have to end in the same state: one row holding the profile, local
    // ids for the preferences and the service's token.
    void emailSignInStoresTheProfileWithLocalIds()
    {
        QFETCH(bool, registration);

        const AuthenticationResult result =
            registration ? Await(m_service->RegisterAsync(QStringLiteral("Ada"), QStringLiteral("Byron"),
                                                          QStringLiteral("ada@example.org"), QStringLiteral("pw")))
                         : Await(m_service->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("pw")));

        QVERIFY(result.IsSuccessful);
        const QList<User> rows = Await(m_repository->GetAllAsync<User>());
        QCOMPARE(rows.size(), 1);
        const User &stored = rows.constFirst();
        QCOMPARE(stored.Email, QStringLiteral("ada@example.org"));
        QCOMPARE(stored.Username, QStringLiteral("ada.byron"));
        QCOMPARE(stored.DislikedIngredients, QStringLiteral("olives,blue cheese"));
        // The seeded rows of vegan, paleo and gluten-free.
        QCOMPARE(stored.Diets, QStringLiteral("6,4"));
        QCOMPARE(stored.Allergies, QStringLiteral("3"));
        QCOMPARE(stored.AuthenticationProviderName, QStringLiteral("orzola"));
        QCOMPARE(stored.Token, QStringLiteral("svc-token"));
        QCOMPARE(stored.TokenExpiration, qint64(900));
        QVERIFY(stored.ExternalToken.isEmpty());
        // Reads the column past the repository, which would open the token, to show that it is not
        // stored in plain text.
        QCOMPARE(Raw(Db::FullPath(), QStringLiteral("SELECT Token FROM User"))
                     .value(0)
                     .contains(QStringLiteral("svc-token")),
                 false);

        const std::optional<User> current = Await(m_service->GetCurrentUserAsync());
        QVERIFY(current);
        // The cached user must carry the id the database gave to the row, since later updates
        // depend on it.
        QCOMPARE(current->Id, stored.Id);
        QCOMPARE(current->Token, QStringLiteral("svc-token"));
        const QList<RecordedRequest> requests = m_api.Requests();
        // First the token request, then the profile request, which already uses the token just
        // received although no user is stored yet.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].Path(), QByteArray("/mapi/v6/user"));
        QCOMPARE(requests[1].Header("X-Orzola-Auth-Token"), QByteArray("svc-token"));
    }

    // A sign-in replaces the row rather than updating it: the id grows, one row is left, and the
    // cached user moves to the new id.
    void signingInAgainLeavesOneNewRow()
    {
        QVERIFY(Await(m_service->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("pw"))).IsSuccessful);
        const int firstId = Await(m_service->GetCurrentUserAsync())->Id;
        QVERIFY(Await(m_service->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("pw"))).IsSuccessful);

        const QList<User> rows = Await(m_repository->GetAllAsync<User>());
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.constFirst().Id > firstId);
        QCOMPARE(Await(m_service->GetCurrentUserAsync())->Id, rows.constFirst().Id);
    }

    // The column "reported" tells whether the failure goes to analytics, and "refused" whether the
    // server gave an answer that counts as a refusal, which here means 403 and 404 but not 500.
    void signInWhoseProfileIsNotStoredFails_data()
    {
        QTest::addColumn<int>("profileStatus");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("databaseRefuses");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("refused");
        QTest::newRow("profile request failed") << 500 << QByteArray("down") << false << false << false;
        QTest::newRow("profile request forbidden") << 403 << QByteArray("no") << false << false << true;
        QTest::newRow("profile not found") << 404 << QByteArray("gone") << false << false << true;
        QTest::newRow("profile unreadable") << 200 << QByteArray("{}") << false << true << false;
        QTest::newRow("database refuses the row")
            << 200 << Fixture(QStringLiteral("profile.json")) << true << true << false;
    }

    // A token alone is not a sign-in: if the profile cannot be read or stored, the attempt fails
    // and the user signed in before stays.
    void signInWhoseProfileIsNotStoredFails()
    {
        QFETCH(int, profileStatus);
        QFETCH(QByteArray, profile);
        QFETCH(bool, databaseRefuses);
        QFETCH(bool, reported);
        QFETCH(bool, refused);
        // Gives the failing attempt an earlier user to preserve. It has to come before the altered
        // route and the refusing database, which would make it fail as well.
        QVERIFY(Await(m_service->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("pw"))).IsSuccessful);
        const User earlier = *Await(m_service->GetCurrentUserAsync());
        m_api.Route("GET", "/mapi/v6/user", StandInResponse::Text(profileStatus, profile));
        if (databaseRefuses)
            StorageTesting::RefuseInsertsInto(Db::FullPath(), QStringLiteral("User"));
        // Announced in advance because the test fails if this warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Signed in, but")));

        const AuthenticationResult result =
            Await(m_service->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("pw")));

        QVERIFY(!result.IsSuccessful);
        // A refusal is an answer: told as such, not as a service out of reach.
        QCOMPARE(result.NoResponse, !refused);
        QCOMPARE(result.ErrorCode, refused ? AuthenticationErrorCodes::ProfileRefused : QString());
        QCOMPARE(m_services->Analytics->Exceptions, reported ? 1 : 0);
        // The same id in cache and table shows that the old row was not deleted ahead of the
        // failed insertion.
        QCOMPARE(Await(m_service->GetCurrentUserAsync())->Id, earlier.Id);
        const QList<User> rows = Await(m_repository->GetAllAsync<User>());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.constFirst().Id, earlier.Id);
    }

    void offlineSignInSendsNothing()
    {
        // The service shares this object, so the change reaches it although it has already been
        // constructed.
        m_platform->Online = false;

        const AuthenticationResult result =
            Await(m_service->LoginAsync(QStringLiteral("ada@example.org"), QStringLiteral("pw")));

        QVERIFY(result.NoResponse);
        QVERIFY(m_api.Requests().isEmpty());
    }

    // The server's profile holds neither tokens nor a provider, so a refresh must carry them over
    // from the old user while it replaces the rest.
    void refreshKeepsTokensAndProvider()
    {
        User old = StoredUser(QStringLiteral("fb"));
        Await(m_repository->InsertAsync(old));

        const std::optional<User> fresh = Await(m_service->UpdateUserFromServerAsync());

        QVERIFY(fresh);
        QCOMPARE(fresh->Email, QStringLiteral("ada@example.org"));
        QCOMPARE(fresh->Diets, QStringLiteral("6,4"));
        QCOMPARE(fresh->Token, QStringLiteral("old-token"));
        QCOMPARE(fresh->TokenExpiration, qint64(1700000000));
        QCOMPARE(fresh->ExternalToken, QStringLiteral("external-token"));
        QCOMPARE(fresh->ExternalTokenExpiration, qint64(5183999));
        QCOMPARE(fresh->AuthenticationProviderName, QStringLiteral("fb"));
        // The stored user had this flag set; the refreshed one takes the cleared value of the
        // parsed profile.
        QCOMPARE(fresh->IsDietaryPreferencesChanged, false);
        QCOMPARE(m_api.Requests().constFirst().Header("X-Orzola-Auth-Token"), QByteArray("old-token"));
        const QList<User> rows = Await(m_repository->GetAllAsync<User>());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.constFirst().Token, QStringLiteral("old-token"));
        QCOMPARE(rows.constFirst().Email, QStringLiteral("ada@example.org"));
    }

    // A failed refresh is not an error for the caller: it gets the user it already had, and the
    // row stays unchanged.
    void refreshWithoutAnswerKeepsTheCachedUser()
    {
        User old = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(old));
        m_api.Route("GET", "/mapi/v6/user", StandInResponse::Text(503));

        const std::optional<User> current = Await(m_service->UpdateUserFromServerAsync());

        QVERIFY(current);
        QCOMPARE(current->Email, QStringLiteral("old@example.org"));
        QCOMPARE(Await(m_repository->GetAllAsync<User>()).constFirst().Email, QStringLiteral("old@example.org"));
    }

    // The profile is read while the user signs out: its answer speaks for nobody signed in now.
    void refreshAnsweredAfterASignOutKeepsItSignedOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("profile") << 200;
        QTest::newRow("refusal") << 401;
    }

    // Starts a refresh, signs out while it is under way, and lets both kinds of answer arrive
    // afterwards. Neither may bring the user back or set the notice.
    void refreshAnsweredAfterASignOutKeepsItSignedOut()
    {
        QFETCH(int, status);
        User old = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(old));
        AppSettings::SetSignInEndedNotice(false);
        const QByteArray profile = status == 200 ? Fixture(QStringLiteral("profile.json")) : QByteArray();
        // The delay of 300 milliseconds leaves the sign-out time to finish before the answer
        // comes.
        m_api.Route("GET", "/mapi/v6/user", StandInResponse::Text(status, profile).WithDelay(300));

        // The outer optional tells whether the refresh has finished, the inner one whether it gave
        // a user.
        std::optional<std::optional<User>> answer;
        // Everything the coroutine needs comes as a parameter, because parameters are copied into
        // its frame. Captures would live in the lambda object, which must then outlive each
        // suspension.
        const auto refresh = [](AuthenticationService *service,
                                std::optional<std::optional<User>> *answer) -> QCoro::Task<> {
            QCoro::Task<std::optional<User>> refreshed = service->UpdateUserFromServerAsync();
            *answer = co_await refreshed;
        };
        QCoro::Task<> refreshing = refresh(m_service.get(), &answer);
        // Signing out before the request is out would leave the refresh without a user, and
        // nothing would be tested.
        QTRY_COMPARE(m_api.Requests().size(), 1);
        Await(m_service->LogoutAsync());
        QTRY_VERIFY(answer.has_value());

        QVERIFY(!answer->has_value());
        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
        // A 401 normally sets the notice, but here the user left on purpose and has nothing to be
        // told.
        QVERIFY(!AppSettings::SignInEndedNotice());
    }

    // The sign-out has begun when the profile answer comes, its deletion still waiting for the
    // database: the answer stores nobody, so the sign-out holds once the deletion is done.
    void refreshAnsweredWhileASignOutWaitsForTheDatabaseStoresNobody()
    {
        User stored = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(stored));
        // Holds the profile back until the sign-out has started. It is shared because the route
        // keeps its own copy of the condition.
        auto holding = std::make_shared<bool>(true);
        m_api.Route(
            "GET", "/mapi/v6/user",
            StandInResponse::Json(Fixture(QStringLiteral("profile.json"))).HeldWhile([holding] { return *holding; }));
        std::optional<std::optional<User>> answer;
        const auto refresh = [](AuthenticationService *service,
                                std::optional<std::optional<User>> *answer) -> QCoro::Task<> {
            QCoro::Task<std::optional<User>> refreshed = service->UpdateUserFromServerAsync();
            *answer = co_await refreshed;
        };
        QCoro::Task<> refreshing = refresh(m_service.get(), &answer);
        QVERIFY(m_api.WaitForRequests(1));

        bool signedOut = false;
        const auto signOut = [](AuthenticationService *service, bool *done) -> QCoro::Task<> {
            QCoro::Task<> loggedOut = service->LogoutAsync();
            co_await loggedOut;
            *done = true;
        };
        // The connection is used in a block of its own because Qt wants no QSqlDatabase object or
        // query left on it when removeDatabase is called.
        const QString name = QStringLiteral("locking-process");
        {
            // Another process holds the write lock for less than the database's busy wait.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(Db::FullPath());
            QVERIFY(other.open());
            // Takes the lock at once instead of at the first write, so the deletion started next
            // cannot get through.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            // Started under the lock: the sign-out has begun, but its deletion waits. Only then is
            // the profile answer released.
            QCoro::Task<> signingOut = signOut(m_service.get(), &signedOut);
            *holding = false;
            // The answer has to arrive while the lock is still held. If the refresh tried to store
            // the profile, it would wait for the database as well.
            const bool answered = QTest::qWaitFor([&answer] { return answer.has_value(); }, 3000);
            // The lock is released before the result is checked, because a failing check leaves
            // the function at once and would skip the release.
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
            QVERIFY2(answered, "the answer waited for the database: it was being stored");
            // With the lock gone, the deletion can go through.
            QTRY_VERIFY(signedOut);
        }
        QSqlDatabase::removeDatabase(name);

        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
        QVERIFY(!Await(m_service->CheckLoggedInLocallyAsync()));
    }

    // A taste change is made while the profile is out: the profile, asked for before it, is
    // not stored over it, neither in memory nor in the table.
    void profileAskedForBeforeAChangeIsNotStored()
    {
        User stored = StoredUser(QStringLiteral("orzola"));
        stored.Diets = QStringLiteral("");
        stored.IsDietaryPreferencesChanged = false;
        Await(m_repository->InsertAsync(stored));
        // A change or a profile read names the sign-in it belongs to by this value, which is
        // derived from the token.
        const QByteArray signIn = User::SignInOf(stored.Token);
        auto holding = std::make_shared<bool>(true);
        m_api.Route(
            "GET", "/mapi/v6/user",
            StandInResponse::Json(Fixture(QStringLiteral("profile.json"))).HeldWhile([holding] { return *holding; }));
        std::optional<ProfileRead> read;
        // Takes its arguments as parameters, since they must stay valid in the coroutine's frame
        // while the answer is held back.
        const auto reading = [](AuthenticationService *service, QByteArray signIn,
                                std::optional<ProfileRead> *read) -> QCoro::Task<> {
            QCoro::Task<ProfileRead> asked = service->ReadUserFromServerAsync(signIn);
            *read = co_await asked;
        };
        QCoro::Task<> refreshing = reading(m_service.get(), signIn, &read);
        // Makes sure the profile was asked for before the change below; the test is about this
        // order.
        QVERIFY(m_api.WaitForRequests(1));

        // Only the fields that are set take part in the change; the others keep their stored
        // values.
        UserChange ticked;
        ticked.Diets = QStringLiteral("3");
        ticked.IsDietaryPreferencesChanged = true;
        // The change is complete, in memory and in the table, before the profile answer is let go.
        QVERIFY(Await(m_service->ChangeCurrentUserAsync(signIn, ticked)));
        *holding = false;
        QTRY_VERIFY(read.has_value());

        // The answer was a valid profile, yet it counts as not read because the user changed in
        // the meantime.
        QCOMPARE(*read, ProfileRead::NotRead);
        const std::optional<User> current = Await(m_service->GetCurrentUserAsync());
        QVERIFY(current);
        QCOMPARE(current->Diets, QStringLiteral("3"));
        QVERIFY(current->IsDietaryPreferencesChanged);
        const QList<User> rows = Await(m_repository->GetAllAsync<User>());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.constFirst().Diets, QStringLiteral("3"));
        // The old address shows that no part of the profile was stored, not only that the diets
        // were spared.
        QCOMPARE(rows.constFirst().Email, QStringLiteral("old@example.org"));
    }

    // Without a signed-in user there is no token to send, so the refresh ends before any request.
    void refreshWithoutUserAsksNothing()
    {
        QVERIFY(!Await(m_service->UpdateUserFromServerAsync()));
        QVERIFY(m_api.Requests().isEmpty());
    }

    // Ids are sent as the service's own number and name joined by "^", so the local id 6 becomes
    // "386^Vegan". Form encoding then turns "^" into "%5E" and a blank into "+".
    void tasteProfileBodyIsFormEncoded_data()
    {
        QTest::addColumn<QString>("disliked");
        QTest::addColumn<QString>("diets");
        QTest::addColumn<QString>("allergies");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("one ingredient, one diet")
            << QStringLiteral("blue cheese") << QStringLiteral("6") << QString()
            << QByteArray("dislikedIng[]=blue+cheese&diet-preference[]=386%5EVegan");
        // Of "6,,99,4" only 6 and 4 are sent: the empty piece and the id without a preference row
        // are dropped without an error.
        QTest::newRow("unknown id and empty piece") << QString() << QStringLiteral("6,,99,4") << QStringLiteral("3")
                                                    << QByteArray("diet-preference[]=386%5EVegan&diet-preference[]=403%"
                                                                  "5EPaleo&allergy-preference[]=393%5EGluten-Free");
        // Letters outside ASCII are encoded as their UTF-8 bytes, so "è" becomes "%C3%A8". The
        // empty piece between the commas is left out.
        QTest::newRow("several ingredients")
            << QStringLiteral("olives,,crème fraîche") << QString() << QString()
            << QByteArray("dislikedIng[]=olives&dislikedIng[]=cr%C3%A8me+fra%C3%AEche");
        // An empty profile is still posted, with an empty body.
        QTest::newRow("nothing to send") << QString() << QString() << QString() << QByteArray();
    }

    void tasteProfileBodyIsFormEncoded()
    {
        QFETCH(QString, disliked);
        QFETCH(QString, diets);
        QFETCH(QString, allergies);
        QFETCH(QByteArray, body);
        User user = StoredUser(QStringLiteral("orzola"));
        user.DislikedIngredients = disliked;
        user.Diets = diets;
        user.Allergies = allergies;

        // The user to send is the one passed in; nobody is signed in during this test.
        Await(m_service->UpdateUserOnServerAsync(user));

        QCOMPARE(m_api.Requests().size(), 1);
        const RecordedRequest &request = m_api.Requests().constFirst();
        QCOMPARE(request.Method, QByteArray("POST"));
        QCOMPARE(request.Path(), QByteArray("/api/taste"));
        QCOMPARE(request.Body, body);
        QCOMPARE(request.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
        QCOMPARE(request.Header("X-Orzola-Auth-Token"), QByteArray("old-token"));
        QCOMPARE(request.Header("x-orzola-tracking-username"), QByteArray("old"));
        QCOMPARE(m_services->Analytics->Exceptions, 0);
        // Sending a taste profile must not store the user it was called with.
        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
    }

    void failedTasteProfileUpdateReachesTheCaller_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("diets");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("failure");
        // A 500 counts as a failed request, while 400 and 403 below count as a refusal of the
        // change.
        QTest::newRow("failed") << 500 << QStringLiteral("6") << 1 << QStringLiteral("request");
        // The server would accept the change, so the failure can only come from reading the ids,
        // and it comes before any request.
        QTest::newRow("stored id is not a number")
            << 204 << QStringLiteral("6,vegan") << 0 << QStringLiteral("argument");
        // The service answered and did not take the change.
        QTest::newRow("forbidden") << 403 << QStringLiteral("6") << 1 << QStringLiteral("change refused");
        QTest::newRow("bad request") << 400 << QStringLiteral("6") << 1 << QStringLiteral("change refused");
    }

    void failedTasteProfileUpdateReachesTheCaller()
    {
        QFETCH(int, status);
        QFETCH(QString, diets);
        QFETCH(int, requests);
        QFETCH(QString, failure);
        m_api.Route("POST", "/api/taste", StandInResponse::Text(status));
        User user = StoredUser(QStringLiteral("orzola"));
        user.Diets = diets;

        // Records which type of exception arrived and whether it carries the HTTP status. It stays
        // null if nothing is thrown, which fails the comparison as well.
        QString caught;
        try {
            Await(m_service->UpdateUserOnServerAsync(user));
        } catch (const RefusedException &) {
            caught = ServiceFailure::StatusOf(std::current_exception()) == status ? QStringLiteral("change refused")
                                                                                  : QStringLiteral("other refusal");
        } catch (const ServerException &) {
            caught = ServiceFailure::StatusOf(std::current_exception()) == status ? QStringLiteral("request")
                                                                                  : QStringLiteral("other request");
        } catch (const std::invalid_argument &) {
            caught = QStringLiteral("argument");
        }

        QCOMPARE(caught, failure);
        QCOMPARE(m_api.Requests().size(), requests);
        // The caller reports it; the service does not report it a second time.
        QCOMPARE(m_services->Analytics->Exceptions, 0);
    }

    void changedUserIsStoredAndCachedOnlyWhenSaved_data()
    {
        QTest::addColumn<bool>("databaseRefuses");
        QTest::newRow("saved") << false;
        QTest::newRow("database refuses the row") << true;
    }

    // Memory may only follow the database: if the row cannot be updated, the cached user has to
    // keep its old values.
    void changedUserIsStoredAndCachedOnlyWhenSaved()
    {
        QFETCH(bool, databaseRefuses);
        User old = StoredUser(QStringLiteral("google"));
        old.Diets = QStringLiteral("2");
        Await(m_repository->InsertAsync(old));
        // Loads the user into the cache, so the later comparison shows whether a failed change has
        // altered it.
        User changed = *Await(m_service->GetCurrentUserAsync());
        changed.Diets = QStringLiteral("6,4");
        changed.DislikedIngredients = QStringLiteral("olives");
        // Carries just the two altered fields; the copy in "changed" serves only as the expected
        // result.
        UserChange change;
        change.Diets = changed.Diets;
        change.DislikedIngredients = changed.DislikedIngredients;
        // Set up after the insertion, and for updates only, so reading the row still works.
        if (databaseRefuses)
            StorageTesting::RefuseUpdatesOf(Db::FullPath(), QStringLiteral("User"));

        bool failed = false;
        try {
            QVERIFY(Await(m_service->ChangeCurrentUserAsync(User::SignInOf(old.Token), change)));
        } catch (const StorageException &) {
            failed = true;
        }

        QCOMPARE(failed, databaseRefuses);
        // After a failure both views must equal the user from before the change.
        const User expected = databaseRefuses ? old : changed;
        const User current = *Await(m_service->GetCurrentUserAsync());
        const QList<User> rows = Await(m_repository->GetAllAsync<User>());
        QCOMPARE(rows.size(), 1);
        // The same checks run on the cached user and on the stored row. Tokens and provider are
        // not part of the change and have to survive the rewriting of the row.
        for (const User &user : {current, rows.constFirst()}) {
            QCOMPARE(user.Diets, expected.Diets);
            QCOMPARE(user.DislikedIngredients, expected.DislikedIngredients);
            QCOMPARE(user.Token, QStringLiteral("old-token"));
            QCOMPARE(user.ExternalToken, QStringLiteral("external-token"));
            QCOMPARE(user.AuthenticationProviderName, QStringLiteral("google"));
        }
        QCOMPARE(current.Id, rows.constFirst().Id);
    }

    // A change names the sign-in it is for: once that one has ended or another has taken its
    // place, also while the row waits for the database, the change is not made, and the stored
    // user is the one the sign-out or the new sign-in left, in the file and after a restart. A
    // change whose row was written before a new sign-in replaced it stays with the old one.
    void aChangeOfASignInThatIsOverChangesNothing_data()
    {
        // The first column says what happens to the sign-in, the second whether it happens while
        // the change waits for the database, and the third what ChangeCurrentUserAsync must
        // answer.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("whileWritten");
        QTest::addColumn<bool>("made");
        QTest::newRow("named for another sign-in") << "other" << false << false;
        QTest::newRow("signed out before") << "sign-out" << false << false;
        QTest::newRow("signed in anew before") << "sign-in" << false << false;
        QTest::newRow("signed out while the row is written") << "sign-out" << true << false;
        // True here means that the change was written for the old user before the new sign-in
        // replaced the row. The new user must still show none of it.
        QTest::newRow("signed in anew while the row is written") << "sign-in" << true << true;
    }

    void aChangeOfASignInThatIsOverChangesNothing()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, whileWritten);
        QFETCH(bool, made);
        User old = StoredUser(QStringLiteral("orzola"));
        old.Diets = QStringLiteral("2");
        Await(m_repository->InsertAsync(old));
        // Puts the old user into the service's cache before anything changes.
        QVERIFY(Await(m_service->CheckLoggedInLocallyAsync()));
        // The next user differs in name, token and diets, so the final checks can tell whose
        // values are left.
        User next = StoredUser(QStringLiteral("orzola"));
        next.Username = QStringLiteral("next");
        next.Token = QStringLiteral("next-token");
        next.Diets = QStringLiteral("4");
        UserChange change;
        change.Diets = QStringLiteral("6");
        // Both prepared users have this flag set, so finding it still set at the end shows that
        // the change reached neither.
        change.IsDietaryPreferencesChanged = false;
        // In the "other" row the change names the next user's sign-in although the old user is
        // still signed in.
        const QByteArray signIn = User::SignInOf(meanwhile == QLatin1String("other") ? next.Token : old.Token);
        // Does nothing in the "other" row, where the current sign-in simply goes on. Service, text
        // and user are parameters so that they stay valid in the coroutine's frame.
        const auto endSignIn = [](AuthenticationService *service, QString meanwhile, User next) -> QCoro::Task<> {
            if (meanwhile == QLatin1String("sign-out")) {
                QCoro::Task<> signedOut = service->LogoutAsync();
                co_await signedOut;
            } else if (meanwhile == QLatin1String("sign-in")) {
                QCoro::Task<> signedIn = service->ReplaceSignedInUserAsync(next);
                co_await signedIn;
            }
        };

        std::optional<bool> changed;
        // Leaves the result empty until the change has been decided, which the locked case uses to
        // see that it is still waiting.
        const auto makeChange = [](AuthenticationService *service, QByteArray signIn, UserChange change,
                                   std::optional<bool> *changed) -> QCoro::Task<> {
            QCoro::Task<bool> made = service->ChangeCurrentUserAsync(signIn, change);
            *changed = co_await made;
        };
        if (!whileWritten) {
            Await(endSignIn(m_service.get(), meanwhile, next));
            Await(makeChange(m_service.get(), signIn, change, &changed));
        } else {
            // As in the refresh test above, the second connection needs a block of its own so that
            // it can be removed afterwards.
            const QString name = QStringLiteral("locking-process");
            {
                // Another process holds the write lock for less than the database's busy wait:
                // the change's row waits, and the sign-out or sign-in is queued behind it.
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                other.setDatabaseName(Db::FullPath());
                QVERIFY(other.open());
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
                // The change has to be started first, since the sign-out or sign-in should queue
                // up behind it.
                QCoro::Task<> changing = makeChange(m_service.get(), signIn, change, &changed);
                QCoro::Task<> ending = endSignIn(m_service.get(), meanwhile, next);
                // Still undecided under the lock: the change is waiting to write and has not been
                // turned down early.
                QVERIFY(!changed.has_value());
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                other.close();
                // Waits for the sign-out or sign-in to finish; the change has its own wait,
                // because its result may arrive later.
                Await(std::move(ending));
                QTRY_VERIFY(changed.has_value());
            }
            QSqlDatabase::removeDatabase(name);
        }

        QCOMPARE(changed, std::optional<bool>(made));
        // The user expected at the end: nobody after a sign-out, the old one if the change merely
        // named another sign-in, and the next one after a new sign-in.
        const std::optional<User> kept = meanwhile == QLatin1String("sign-out")
                                             ? std::nullopt
                                             : std::optional<User>(meanwhile == QLatin1String("other") ? old : next);
        AuthenticationService restarted(nullptr, m_repository, m_platform);
        // Compares three views of the same state: the cache, the table and a new instance that
        // stands for a restart.
        for (const std::optional<User> &user :
             {Await(m_service->GetCurrentUserAsync()), Await(m_repository->FirstOrDefaultAsync<User>()),
              Await(restarted.GetCurrentUserAsync())}) {
            QCOMPARE(user.has_value(), kept.has_value());
            if (!user)
                continue;
            QCOMPARE(user->Token, kept->Token);
            QCOMPARE(user->Diets, kept->Diets);
            QVERIFY(user->IsDietaryPreferencesChanged);
        }
        QCOMPARE(Await(m_repository->GetAllAsync<User>()).size(), kept ? 1 : 0);
    }

    // The second column is the raw query of the exchange with the service, where the slash of
    // "EAAG/token42" has to appear as "%2F". The stored external token is the unencoded one.
    void socialSignInStoresTheExchangedUser_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QByteArray>("exchangeQuery");
        QTest::addColumn<QString>("storedProvider");
        QTest::addColumn<QString>("externalToken");
        QTest::addColumn<qint64>("externalExpiration");
        QTest::newRow("Facebook") << QStringLiteral("Facebook") << QByteArray("type=fb&token=EAAG%2Ftoken42")
                                  << QStringLiteral("fb") << QStringLiteral("EAAG/token42") << qint64(900);
        QTest::newRow("Google") << QStringLiteral("Google") << QByteArray("type=google&token=ya29.first-token")
                                << QStringLiteral("google") << StandInProviders::GoogleFirstToken << qint64(3600);
    }

    void socialSignInStoresTheExchangedUser()
    {
        QFETCH(QString, provider);
        QFETCH(QByteArray, exchangeQuery);
        QFETCH(QString, storedProvider);
        QFETCH(QString, externalToken);
        QFETCH(qint64, externalExpiration);

        // The list holds one entry for each call of the completion callback, so its size shows
        // that the callback ran exactly once.
        const QList<AuthenticationResult> outcomes = SocialSignIn(provider);

        QCOMPARE(outcomes.size(), 1);
        QVERIFY(outcomes[0].IsSuccessful);
        QCOMPARE(outcomes[0].Token, QStringLiteral("svc-token"));
        // The exchange of the provider's token comes first; the profile is read only with the
        // token it returns.
        QCOMPARE(m_api.Requests().constFirst().RawQuery(), exchangeQuery);
        const QList<User> rows = Await(m_repository->GetAllAsync<User>());
        QCOMPARE(rows.size(), 1);
        // The stored name is the short one also used as the "type" in the exchange, not the name
        // the caller passed in.
        QCOMPARE(rows[0].AuthenticationProviderName, storedProvider);
        QCOMPARE(rows[0].Token, QStringLiteral("svc-token"));
        QCOMPARE(rows[0].ExternalToken, externalToken);
        QCOMPARE(rows[0].ExternalTokenExpiration, externalExpiration);
        QCOMPARE(Await(m_service->GetCurrentUserAsync())->Id, rows[0].Id);
    }

    // The last columns count where a failure shows up: messages displayed, network errors
    // announced, reports to analytics and failures that reached the hook for unhandled ones. No
    // fault may be told twice, and a user who declines causes none of them.
    void failedSocialSignInCompletesOnce_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<SocialFault>("fault");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<bool>("noResponse");
        QTest::addColumn<QStringList>("displayErrors");
        QTest::addColumn<int>("networkErrors");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("unhandled");
        const QString facebookFailed = QStringLiteral("FacebookLogin Failed");
        const QString googleFailed = QStringLiteral("GoogleLogin Failed");
        QTest::newRow("Facebook declined") << QStringLiteral("Facebook") << SocialFault::ProviderDeclines
                                           << facebookFailed << false << QStringList() << 0 << 0 << 0;
        // Only a refused Facebook exchange displays a message; the Google row with the same fault
        // expects none.
        QTest::newRow("Facebook exchange refused")
            << QStringLiteral("Facebook") << SocialFault::ExchangeRefused << QStringLiteral("Unauthorized") << false
            << QStringList{QStringLiteral("Orzola External Auth Login Failed:: FACEBOOK")} << 0 << 0 << 0;
        // The exchange worked here, so the failure lies in storing the user: it is reported once
        // and comes back with NoResponse set.
        QTest::newRow("Facebook profile unreadable") << QStringLiteral("Facebook") << SocialFault::ProfileUnreadable
                                                     << facebookFailed << true << QStringList() << 0 << 1 << 0;
        // The callback still gets its result, while the exception itself goes on to the hook for
        // unhandled failures.
        QTest::newRow("Facebook exchange unreachable") << QStringLiteral("Facebook") << SocialFault::ServiceUnreachable
                                                       << facebookFailed << false << QStringList() << 0 << 0 << 1;
        QTest::newRow("Google declined") << QStringLiteral("Google") << SocialFault::ProviderDeclines << googleFailed
                                         << false << QStringList() << 0 << 0 << 0;
        QTest::newRow("Google exchange refused")
            << QStringLiteral("Google") << SocialFault::ExchangeRefused << QStringLiteral("Unauthorized") << false
            << QStringList() << 0 << 0 << 0;
        QTest::newRow("Google unreachable") << QStringLiteral("Google") << SocialFault::ProviderUnreachable
                                            << googleFailed << false << QStringList() << 1 << 0 << 0;
    }

    // Breaks one step, runs the whole sign-in, and checks that the callback ran once and that no
    // user was left behind.
    void failedSocialSignInCompletesOnce()
    {
        QFETCH(QString, provider);
        QFETCH(SocialFault, fault);
        QFETCH(QString, errorCode);
        QFETCH(bool, noResponse);
        QFETCH(QStringList, displayErrors);
        QFETCH(int, networkErrors);
        QFETCH(int, reports);
        QFETCH(int, unhandled);
        switch (fault) {
        case SocialFault::ProviderDeclines:
            m_providers.FacebookAnswer = "?error=access_denied";
            m_providers.GoogleAnswer = "?error=access_denied";
            break;
        case SocialFault::ExchangeRefused:
            // The server's code "oauth-unauthorized" reaches the caller as "Unauthorized".
            m_api.Route("GET", "/mapi/v6/auth", StandInResponse::Json(R"({"errorCode":"oauth-unauthorized"})", 401));
            break;
        case SocialFault::ProviderUnreachable:
            // Takes effect although the service already exists, so the address must be looked up
            // after its construction. The next init restores it.
            qputenv("ORZOLA_GOOGLE_TOKEN_URL", UnansweredUrl("/token"));
            break;
        case SocialFault::ProfileUnreadable:
            // Valid JSON, but not a profile, so the parser refuses it after the exchange has
            // succeeded.
            m_api.Route("GET", "/mapi/v6/user", StandInResponse::Json("[]"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Signed in, but")));
            break;
        case SocialFault::ServiceUnreachable:
            qputenv("ORZOLA_SERVER_API_BASE_URL", UnansweredUrl("/mapi/v6/"));
            break;
        }

        const QList<AuthenticationResult> outcomes = SocialSignIn(provider);

        QCOMPARE(outcomes.size(), 1);
        QVERIFY(!outcomes[0].IsSuccessful);
        QCOMPARE(outcomes[0].ErrorCode, errorCode);
        QCOMPARE(outcomes[0].NoResponse, noResponse);
        QCOMPARE(m_services->Messages.DisplayErrors, displayErrors);
        QCOMPARE(m_services->Messages.NetworkErrors, networkErrors);
        QCOMPARE(m_services->Analytics->Exceptions, reports);
        QCOMPARE(m_services->UnhandledFailures, unhandled);
        // A failure after the exchange must not leave a row either, and the cache has to agree
        // with the empty table.
        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
        QVERIFY(!Await(m_service->GetCurrentUserAsync()));
    }

    // Provider names are matched with their exact case, so "facebook" is unknown. The caller must
    // still get its one callback, and no page may be opened.
    void unknownProviderCompletesOnceWithoutBrowser()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No sign-in provider")));

        const QList<AuthenticationResult> outcomes = SocialSignIn(QStringLiteral("facebook"));

        QCOMPARE(outcomes.size(), 1);
        QVERIFY(!outcomes[0].IsSuccessful);
        QVERIFY(m_browser->Opened.isEmpty());
    }

    // The path tells how each provider learns of the sign-out; it is empty for an e-mail sign-in,
    // which has no provider to inform.
    void signOutForgetsTheUserAndLeavesTheProvider_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QByteArray>("providerPath");
        QTest::newRow("e-mail") << QStringLiteral("orzola") << QByteArray();
        QTest::newRow("Facebook") << QStringLiteral("fb") << QByteArray("/logout.php");
        QTest::newRow("Google") << QStringLiteral("google") << QByteArray("/revoke");
    }

    // Saves a Google credential whatever the provider is, so the rows also show that only a Google
    // sign-out deletes it.
    void signOutForgetsTheUserAndLeavesTheProvider()
    {
        QFETCH(QString, provider);
        QFETCH(QByteArray, providerPath);
        User user = StoredUser(provider);
        Await(m_repository->InsertAsync(user));
        QVERIFY(Await(m_service->CheckLoggedInLocallyAsync()));
        GoogleCredential credential;
        credential.AccessToken = StandInProviders::GoogleFirstToken;
        GoogleCredentialStore store(QStringLiteral("user"));
        Await(store.SaveAsync(credential));

        Await(m_service->LogoutAsync());

        QCOMPARE(m_logouts.Logouts, 1);
        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
        QVERIFY(!Await(m_service->GetCurrentUserAsync()));
        if (!providerPath.isEmpty()) {
            // Waits for the provider's request, which need not have arrived by the time the
            // sign-out is done.
            QVERIFY(m_providers.Server.WaitForRequests(1));
            QCOMPARE(m_providers.Server.Requests().constFirst().Path(), providerPath);
        }
        QCOMPARE(QFile::exists(store.FilePath()), provider != QLatin1String("google"));
        QVERIFY(m_browser->Opened.isEmpty());
    }

    // A service without an aggregator must accept the null pointer and still delete the row and
    // clear its cache.
    void signOutWithoutEventAggregatorPublishesNothing()
    {
        AuthenticationService detached(nullptr, m_repository, m_platform);
        User user = StoredUser(QStringLiteral("orzola"));
        Await(m_repository->InsertAsync(user));

        Await(detached.LogoutAsync());

        QCOMPARE(m_logouts.Logouts, 0);
        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
        QVERIFY(!Await(detached.CheckLoggedInLocallyAsync()));
    }

private:
    // One request in the stored user's name on the route; a refresh's answer goes to refreshed.
    QCoro::Task<> CallSignedIn(SignedInRoute route, std::shared_ptr<AuthenticationService> auth,
                               std::optional<User> *refreshed)
    {
        switch (route) {
        case SignedInRoute::Profile: {
            QCoro::Task<std::optional<User>> read = auth->UpdateUserFromServerAsync();
            *refreshed = co_await read;
            break;
        }
        case SignedInRoute::Recipe: {
            // Lives in the coroutine's frame, so it exists until the awaited call has finished.
            // Returning the inner task instead would destroy the service too early.
            RecipeService recipes(auth, m_platform);
            QCoro::Task<std::optional<Recipe>> read = recipes.GetById(QStringLiteral("tart-1"));
            co_await read;
            break;
        }
        case SignedInRoute::Collections: {
            CollectionsService collections(auth, m_services->Events.get(), m_platform);
            QCoro::Task<ICollectionsService::CollectionList> read = collections.GetMyZofCategoriesAsync();
            co_await read;
            break;
        }
        case SignedInRoute::Zof: {
            CollectionsService collections(auth, m_services->Events.get(), m_platform);
            QCoro::Task<bool> saved = collections.ZoffRecipeAsync(QStringLiteral("tart-1"));
            co_await saved;
            break;
        }
        case SignedInRoute::TasteProfile: {
            // The built user carries the same old token as the stored one, so the server refuses
            // this request like the others.
            QCoro::Task<> sent = auth->UpdateUserOnServerAsync(StoredUser(QStringLiteral("orzola")));
            co_await sent;
            break;
        }
        }
    }

    // LoginOAuth reports through a callback instead of a task. Outcomes supplies that callback and
    // returns the results it was given, so a missing or repeated call shows in the size of the
    // list.
    QList<AuthenticationResult> SocialSignIn(const QString &provider)
    {
        return Outcomes([this, provider](IAuthenticationService::CompleteCallback callback) {
            m_service->LoginOAuth(provider, std::move(callback));
        });
    }

    // Members are destroyed in reverse order, so the service goes before the repository, the
    // platform and the aggregator it uses, and the temporary home goes last. Keep the service at
    // the end when adding members.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The two servers are started once and serve the whole run; init only clears what they have
    // recorded and sets their routes again.
    StandInServer m_api;
    StandInProviders m_providers;
    std::unique_ptr<ContainerServices> m_services;
    std::unique_ptr<SignInBrowser> m_browser;
    std::shared_ptr<FixedPlatformService> m_platform;
    std::shared_ptr<Repository> m_repository;
    LogoutRecorder m_logouts;
    std::unique_ptr<AuthenticationService> m_service;
};

QTEST_GUILESS_MAIN(AuthenticationServiceTest)
#include "AuthenticationServiceTest.moc"
