/*
 * Drives the dietary-preference screen and the add-ingredient screen from a tap to its last
 * effect: the stored user, the update sent to the recipe service and the messages published
 * afterwards. The init slot builds server, services and screen anew for every test row, and
 * cleanup takes them down. The update route copies what arrives into m_profile, and the Messages
 * subscriber reads that same profile while it logs, so one log shows the order of request and
 * announcement. Tests mostly wait for a message count to be reached and then compare the screen,
 * the stored user and the received profile. The failure hook set in init collects exceptions,
 * which many tests require to be none at the end.
 */
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Messages/AllergiesAndDietsRefreshMessage.h"
#include "Models/Messages/AllergiesClearMessage.h"
#include "Models/Messages/DietaryPreferencesUpdatedMessage.h"
#include "Models/Messages/DietsClearMessage.h"
#include "ScreenServices.h"
#include "Services/HomeFeed/HomeFeedService.h"
#include "Services/Metadata/MetadataService.h"
#include "Services/Search/SearchService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"
#include "ViewModels/Screens/AddDislikedIngredientViewModel.h"
#include "ViewModels/Screens/HomeViewModel.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "support/Fixtures.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::ValidationAlertViewModel;
using Orzola::ViewModels::Screens::AddDislikedIngredientViewModel;
using Orzola::ViewModels::Screens::DietaryPreferencesViewModel;
using Orzola::ViewModels::Screens::HomeViewModel;
using Orzola::ViewModels::Screens::SearchViewModel;

// QTest data columns and QFETCH need a metatype for each type they carry, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Orzola::Testing::StandInResponse)

namespace {

// The update address that init puts into the environment ends in this path; if the two drift
// apart, saves miss the route and TasteRequests stays at 0.
const QByteArray tastePath = "/api/taste";
const QByteArray searchPath = "/mapi/v6/recipes.mobile";
const QByteArray feedPath = "/mapi/v6/homefeed";
const QByteArray suggestPath = "/mapi/v6/suggest";

// The taste profile as the stand-in keeps it from the last update it accepted.
struct StoredProfile
{
    QStringList Dislikes;
    QStringList Diets;
    QStringList Allergies;
    // Raised by the route handlers that record an update. Tests that swap in a fixed answer leave
    // it unchanged and count with TasteRequests instead.
    int Updates = 0;
    // For each update, how many saves had been announced when it arrived.
    QList<int> AnnouncedBefore;
};

// Returns every value of a repeated key in the order sent, or an empty list if the key is absent.
// "dislikedIng[]=blue+cheese" becomes "blue%20cheese" and then "blue cheese"; a real plus sign
// arrives as %2B and is not touched by the replacement.
QStringList FormValues(const QByteArray &body, const QString &key)
{
    // Form encoding writes blanks as "+".
    QUrlQuery form(QString::fromUtf8(QByteArray(body).replace('+', "%20")));
    // Full decoding turns "390%5EPescetarian" into "390^Pescetarian", the form the tests compare
    // with.
    return form.allQueryItemValues(key, QUrl::FullyDecoded);
}

// Every message the screens publish about the taste profile, with what the stand-in had
// received by then.
class Messages : public QObject,
                 public Mvvm::IHandle<DietaryPreferencesUpdatedMessage>,
                 public Mvvm::IHandle<AllergiesAndDietsRefreshMessage>,
                 public Mvvm::IHandle<DietsClearMessage>,
                 public Mvvm::IHandle<AllergiesClearMessage>
{
public:
    // Keeps a reference, not a copy, so the profile must outlive this object and later updates are
    // seen through it.
    explicit Messages(const StoredProfile &profile)
        : m_profile(profile)
    {
    }

    void Handle(const DietaryPreferencesUpdatedMessage &) override
    {
        // The number is read at the moment the message arrives: "updated after 2" means that two
        // updates had been received by then. An announcement sent ahead of its request would carry
        // a number that is one too low.
        Log.append(QStringLiteral("updated after %1").arg(m_profile.Updates));
    }
    void Handle(const AllergiesAndDietsRefreshMessage &) override { Log.append(QStringLiteral("refresh")); }
    void Handle(const DietsClearMessage &) override { Log.append(QStringLiteral("diets clear")); }
    void Handle(const AllergiesClearMessage &) override { Log.append(QStringLiteral("allergies clear")); }

    // Matches by prefix because the "updated" entries end in a varying number; Count("updated")
    // finds both "updated after 1" and "updated after 2".
    int Count(const QString &prefix) const
    {
        return int(
            std::count_if(Log.cbegin(), Log.cend(), [&](const QString &entry) { return entry.startsWith(prefix); }));
    }

    QStringList Log;

private:
    const StoredProfile &m_profile;
};

// What the screen's saves told the log, while recorded.
QStringList g_preferencesLog;
// A Qt message handler is a plain function and cannot capture anything, so its recording and the
// handler it replaced are kept in globals.
QtMessageHandler g_previousHandler = nullptr;

// Keeps the messages of one category and hands every message on, so the test log still gets all of
// them.
void RecordPreferencesLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "orzola.preferences")
        g_preferencesLog.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Builds a catalogue row without an Id, which the table assigns on insert. Index and posted name
// together form what a save sends: 404 and "Ketogenic" go out as "404^Ketogenic", while the name
// matched in a profile read from the service is the lower-case "ketogenic".
Diet CatalogueDiet(int index, const char *key, const char *name)
{
    Diet diet;
    diet.Index = index;
    diet.ResourceKey = QString::fromLatin1(key);
    diet.ServerGetName = QString::fromLatin1(name).toLower();
    diet.ServerPostName = QString::fromLatin1(name);
    return diet;
}

QList<int> Ids(const Mvvm::BindableCollection<Diet> &diets)
{
    QList<int> ids;
    for (const Diet &diet : diets)
        ids.append(diet.Id);
    return ids;
}

// The entries are reached through pointers, which is why one template serves the ingredient lists
// of both screens. The order is kept, so comparisons also check the order on screen.
template <typename TList>
QStringList Names(const TList &list)
{
    QStringList names;
    for (const auto &entry : list)
        names.append(entry->Name());
    return names;
}

} // namespace

// The dietary-preference screens against the real authentication, search and home services,
// the stand-in recipe service and a database in a temporary folder; alerts go to a
// recording layer.
class DietaryPreferencesViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before everything else; if it fails, QTest runs none of the test functions.
    void initTestCase() { QVERIFY(UsePrivateHome()); }

    // The steps build on one another: the update address needs the server's base address, and the
    // extra rows, the search service and the subscriber need the repository, sign-in and event
    // objects used after StartServices.
    void init()
    {
        m_profile = {};
        QVERIFY(StartStandIn());
        qputenv("ORZOLA_UPDATE_USER_URL", (m_server->BaseUrl() + QStringLiteral("api/taste")).toUtf8());
        m_server->Route("POST", tastePath, [this](const RecordedRequest &request) {
            m_profile.Dislikes = FormValues(request.Body, QStringLiteral("dislikedIng[]"));
            m_profile.Diets = FormValues(request.Body, QStringLiteral("diet-preference[]"));
            m_profile.Allergies = FormValues(request.Body, QStringLiteral("allergy-preference[]"));
            ++m_profile.Updates;
            // Notes how many saves had been announced before this one came in. Saves that run one
            // after the other give 0, 1, 2; two that overlap would give the same number twice.
            // m_messages is created further down, which works because this runs only when an
            // update arrives.
            m_profile.AnnouncedBefore.append(m_messages->Count(QStringLiteral("updated")));
            return StandInResponse::Json(R"({"success": true})");
        });
        m_server->Route("GET", searchPath, StandInResponse::Json(R"({"totalMatchCount": 0, "matches": []})"));
        m_server->Route("GET", suggestPath, StandInResponse::Json(R"({"searches": [], "ingredients": ["onion"]})"),
                        StandInServer::PathMatch::Prefix);
        m_server->Route("GET", feedPath, StandInResponse::File(Testing::FixturePath("feed/two-entries.json")));
        AppSettings::SetRecipesWithImages(false);
        AppSettings::SetSearchDietPref(true);
        AppSettings::LastSearch = QStringLiteral("");

        QVERIFY(StartServices());
        // Id 7, and a second row of a key already listed (Id 8).
        QList<Diet> extra{CatalogueDiet(404, "Keto", "Ketogenic"), CatalogueDiet(999, "Vegan", "Vegan again")};
        Await(m_repository->InsertAllAsync(extra));
        m_search = std::make_shared<SearchService>(m_auth, m_events.get(), m_platform, m_repository);
        m_messages = std::make_unique<Messages>(m_profile);
        // Subscribed before the screen exists, so the refresh of the very first activation is
        // already in the log.
        m_events->Subscribe(m_messages.get());

        StartNavigation();
        OfferSignInAlert();
        m_failed.clear();
        // Screen actions started by a tap return before their work has ended, so a test cannot
        // catch their exceptions itself. The hook gathers them in m_failed, where a test can ask
        // for none or for exactly one.
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr failure) { m_failed.append(failure); });

        // Created but not activated: a test first stores its user with SignIn and then calls
        // Activate, which loads the lists.
        m_screen =
            std::make_unique<DietaryPreferencesViewModel>(m_navigation, m_auth, m_events, m_analytics, m_repository);
    }

    // Dialogs and screens go before the services they use. m_messages goes after StopServices,
    // because the event object and the update route can reach it until then.
    void cleanup()
    {
        CloseDialogs();
        m_screen.reset();
        m_search.reset();
        StopServices();
        m_messages.reset();
        qunsetenv("ORZOLA_UPDATE_USER_URL");
    }

    void listsEachCatalogueKeyOnceWithTheUsersChoices()
    {
        // "x" is no number and is dropped, leaving diets 3 and 5. The ingredient text splits at
        // its commas into empty, blank and real parts; the first two kinds are left out, and "
        // onion" keeps its leading blanks.
        SignIn(QStringLiteral("3,x,5"), QString(), QStringLiteral(",garlic,, ,  onion,"));
        // Has to be announced before the activation that logs it. QTest also fails the test if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "A stored preference is not a catalogue number; it is left out");

        Activate();

        // The second "Vegan" row is not listed: its key came first with the seeded one.
        QCOMPARE(Ids(m_screen->Diets()), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        // Position 5 holds Id 6, the seeded row, and not the later row with Id 8.
        QCOMPARE(m_screen->Diets().at(5).NameFromResource, QStringLiteral("Vegan"));
        QCOMPARE(m_screen->Allergies().size(), 10);
        QCOMPARE(m_screen->Allergies().at(2).NameFromResource, QStringLiteral("Gluten-free"));
        QCOMPARE(m_screen->UserDiets(), QList<int>({3, 5}));
        QCOMPARE(m_screen->UserAllergies(), QList<int>());
        QCOMPARE(Names(m_screen->DislikedIngredients()),
                 QStringList({QStringLiteral("garlic"), QStringLiteral("  onion")}));
        QVERIFY(m_screen->IsUserLoggedIn());
        // One activation publishes exactly one refresh, which the Activate helper and the later
        // counts rely on.
        QCOMPARE(m_messages->Log, QStringList{QStringLiteral("refresh")});
        QVERIFY(m_failed.isEmpty());
    }

    // Each tap stores the list at once, then the service hears it, then the search.
    void dietTogglesStoreTheListThenTellTheSearch()
    {
        SignIn(QStringLiteral("3,5"));
        Activate();
        // A search with the old diets first: if the service held on to them, 390 would still be in
        // the query checked at the end.
        Await(m_search->GetRecipesAsync(QString(), 0, 15, 300));
        QVERIFY(LastSearch().contains("allowedDiet[]=390%5EPescetarian"));

        // Position 4 is Id 5, which is already chosen, so the tap takes it away: "3,5" becomes
        // "3".
        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(4)));
        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 1);
        QCOMPARE(StoredUser().Diets, QStringLiteral("3"));
        QCOMPARE(m_profile.Diets, QStringList{QStringLiteral("389^Ovo vegetarian")});

        // Id 7 is not chosen yet, so it is added at the end: "3" becomes "3,7".
        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(6)));
        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 2);
        QCOMPARE(StoredUser().Diets, QStringLiteral("3,7"));
        QCOMPARE(m_profile.Diets, QStringList({QStringLiteral("389^Ovo vegetarian"), QStringLiteral("404^Ketogenic")}));
        // Exactly one message per change, each after the service took the update.
        QCOMPARE(m_messages->Log, QStringList({QStringLiteral("refresh"), QStringLiteral("updated after 1"),
                                               QStringLiteral("updated after 2")}));
        // The mark stays set here because Home has not been visited since the change;
        // homeReloadsOnceAfterAChange shows it being cleared.
        QVERIFY(StoredUser().IsDietaryPreferencesChanged);

        // The search screen's next search.
        AppSettings::LastSearch = QStringLiteral("soup");
        auto collections = std::make_shared<CollectionsService>(m_auth, m_events.get(), m_platform);
        // Shares m_search and m_auth with the screen under test, so the change has to reach the
        // search without a restart.
        SearchViewModel searchScreen(m_navigation, m_auth, m_events, collections, m_analytics, m_search, m_platform,
                                     m_repository, std::make_shared<MetadataService>(m_platform));
        // Counted before the activation, so that exactly the one search started by this screen is
        // awaited.
        const int searches = Requests(searchPath);
        searchScreen.Activate();
        QTRY_COMPARE(Requests(searchPath), searches + 1);
        const QByteArray query = LastSearch();
        QVERIFY2(query.startsWith("adsSearch=0&q=soup&"), query.constData());
        QVERIFY2(query.contains("allowedDiet[]=389%5EOvo%20vegetarian"), query.constData());
        QVERIFY2(query.contains("allowedDiet[]=404%5EKetogenic"), query.constData());
        // The diet that was tapped away must be gone from the query, not just joined by the new
        // one.
        QVERIFY2(!query.contains("allowedDiet[]=390"), query.constData());
        QVERIFY(m_failed.isEmpty());
    }

    // All three taps are made before the event loop runs again, so the later ones come while the
    // first save is still under way. Each must build on the one before: allergies go from none to
    // "1" and then "1,3", and diets from "3,5" to "5".
    void quickTapsSaveOneAfterTheOther()
    {
        SignIn(QStringLiteral("3,5"));
        Activate();

        m_screen->AllergyItemClick(QVariant::fromValue(m_screen->Allergies().at(0)));
        m_screen->AllergyItemClick(QVariant::fromValue(m_screen->Allergies().at(2)));
        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(2)));

        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 3);
        // Each save started only once the one before had been announced.
        QCOMPARE(m_profile.AnnouncedBefore, QList<int>({0, 1, 2}));
        QCOMPARE(m_messages->Log, QStringList({QStringLiteral("refresh"), QStringLiteral("updated after 1"),
                                               QStringLiteral("updated after 2"), QStringLiteral("updated after 3")}));
        QCOMPARE(StoredUser().Allergies, QStringLiteral("1,3"));
        QCOMPARE(StoredUser().Diets, QStringLiteral("5"));
        // The values are sent in the order of the stored ids: 1 is 396 and 3 is 393, so the
        // numbers of the service do not sort them.
        QCOMPARE(m_profile.Allergies,
                 QStringList({QStringLiteral("396^Dairy-Free"), QStringLiteral("393^Gluten-Free")}));
        QCOMPARE(m_profile.Diets, QStringList{QStringLiteral("390^Pescetarian")});
        QVERIFY(m_failed.isEmpty());
    }

    // F5 while one tap's save is out and another's waits behind it: the lists show both, and a
    // tap after F5 builds on both.
    void aReloadWhileSavesWaitShowsWhatTheyStore()
    {
        SignIn(QString());
        Activate();
        // The flag is shared with the route, which can still ask for it after this function has
        // returned early on a failed check.
        auto holding = std::make_shared<bool>(true);
        // Takes the place of the route from init and holds its answer back until the test clears
        // the flag. It records diets and the number of updates, but not AnnouncedBefore.
        m_server->Route("POST", tastePath, [this, holding](const RecordedRequest &request) {
            m_profile.Diets = FormValues(request.Body, QStringLiteral("diet-preference[]"));
            ++m_profile.Updates;
            return StandInResponse::Json(R"({"success": true})").HeldWhile([holding] { return *holding; });
        });
        // Taken before the taps and the reload, so the expected ids do not depend on lists that
        // are rebuilt later.
        const QList<int> ids{m_screen->Diets().at(0).Id, m_screen->Diets().at(1).Id, m_screen->Diets().at(2).Id};

        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(0)));
        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(1)));
        // One request for two taps shows that the second save is waiting for the first and has not
        // been sent.
        QTRY_COMPARE(TasteRequests(), 1);
        m_screen->Reload();
        *holding = false;
        // The first refresh came from Activate, the second belongs to the reload.
        QTRY_COMPARE(m_messages->Count(QStringLiteral("refresh")), 2);
        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 2);
        QCOMPARE(m_screen->UserDiets(), ids.mid(0, 2));

        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(2)));
        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 3);

        QCOMPARE(m_screen->UserDiets(), ids);
        QCOMPARE(StoredUser().Diets, DietaryPreferencesViewModel::Joined(ids));
        QCOMPARE(m_profile.Diets.size(), 3);
        // Three taps make three requests: the reload neither repeats a waiting save nor drops one.
        QCOMPARE(TasteRequests(), 3);
        QVERIFY(m_failed.isEmpty());
    }

    // Home is visited three times. The first visit loads the feed, the second loads it again
    // because of the change in between, and the third finds the mark cleared and loads nothing, so
    // the feed is requested twice in all.
    void homeReloadsOnceAfterAChange()
    {
        SignIn(QStringLiteral("3"));
        auto collections = std::make_shared<CollectionsService>(m_auth, m_events.get(), m_platform);
        HomeViewModel home(m_auth, m_navigation, m_events, m_analytics, collections,
                           std::make_shared<HomeFeedService>(m_auth, m_platform), m_repository, m_platform);
        home.Activate();
        // The recorded page visit serves as the sign that Home's activation has run through; the
        // feed requests are counted after it.
        QTRY_COMPARE(m_analytics->PageVisits.count(QStringLiteral("Home")), 1);
        home.Deactivate(false);
        QCOMPARE(FeedRequests(), 1);

        // This activates the preference screen, not Home.
        Activate();
        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(0)));
        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 1);

        home.Activate();
        QTRY_COMPARE(m_analytics->PageVisits.count(QStringLiteral("Home")), 2);
        home.Deactivate(false);
        home.Activate();
        QTRY_COMPARE(m_analytics->PageVisits.count(QStringLiteral("Home")), 3);
        QCOMPARE(FeedRequests(), 2);
        QVERIFY(!StoredUser().IsDietaryPreferencesChanged);
        QVERIFY(m_failed.isEmpty());
    }

    void failedSavePutsTheProfileBackAndIsReported_data()
    {
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("tableRefuses");
        // How many requests reach the service. It is 1 even with two taps, because the second save
        // is dropped before it is sent.
        QTest::addColumn<int>("updates");
        // A refused table can fail the first save before a second tap comes (the write may end before it is
        // awaited), so that row taps once; the service rows always wait for the answer.
        QTest::addColumn<bool>("secondTap");
        QTest::newRow("change refused") << StandInResponse::Text(400) << false << 1 << true;
        QTest::newRow("sign-in refused") << StandInResponse::Text(401) << false << 1 << true;
        // The service would accept this save, yet no request is expected: the local write comes
        // first, and its failure ends the save before anything is sent.
        QTest::newRow("local table refuses") << StandInResponse::Json(R"({"success": true})") << true << 0 << false;
    }

    void failedSavePutsTheProfileBackAndIsReported()
    {
        QFETCH(StandInResponse, answer);
        QFETCH(bool, tableRefuses);
        QFETCH(int, updates);
        QFETCH(bool, secondTap);
        m_server->Route("POST", tastePath, answer);
        SignIn(QStringLiteral("3,5"), QStringLiteral("2"), QStringLiteral("garlic"));
        Activate();
        // Set up after SignIn and Activate, so that the refusal meets the save of the tap and not
        // the preparation.
        if (tableRefuses)
            StorageTesting::RefuseUpdatesOf(Db::FullPath(), QStringLiteral("User"));

        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(0)));
        // A second tap while the first save fails is dropped with it.
        if (secondTap)
            m_screen->AllergyItemClick(QVariant::fromValue(m_screen->Allergies().at(0)));
        // The failed save and the dropped one each show what is stored again.
        QTRY_COMPARE(m_messages->Count(QStringLiteral("refresh")), secondTap ? 3 : 2);
        // The dropped second save is not reported as a failure of its own.
        QCOMPARE(m_failed.size(), 1);

        QCOMPARE(m_screen->UserDiets(), QList<int>({3, 5}));
        QCOMPARE(m_screen->UserAllergies(), QList<int>{2});
        const User stored = StoredUser();
        QCOMPARE(stored.Diets, QStringLiteral("3,5"));
        QCOMPARE(stored.Allergies, QStringLiteral("2"));
        QVERIFY(!stored.IsDietaryPreferencesChanged);
        // Reads the row from the database as well, because the user that m_auth returns could be
        // right while the table is not.
        QCOMPARE(Await(m_repository->FirstOrDefaultAsync<User>())->Diets, QStringLiteral("3,5"));
        QCOMPARE(m_messages->Count(QStringLiteral("updated")), 0);
        QCOMPARE(TasteRequests(), updates);
    }

    // The service may have taken a save whose answer never came whole: the screen shows the
    // profile the service holds, read back, instead of putting the old one back. Where the
    // read-back gets no answer either, the change stays (the search goes on with it) and the
    // screen's next arrival reads the profile again.
    // A failure of the service itself (5xx) may come after it took the save, so it is read back
    // too. Home's reload for the kept change, which clears its mark, leaves the save unsettled.
    void aSaveOfUnknownOutcomeShowsTheProfileTheServiceHolds_data()
    {
        // Every answer here leaves the outcome open: it comes too late, breaks off, or reports a
        // server error that does not tell whether the change was made.
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("readBackAnswers");
        QTest::addColumn<bool>("homeReloadsMeanwhile");
        const StandInResponse saved = StandInResponse::Json(R"({"success": true})");
        // The delay of 1500 ms is three times the time-out of 500 ms that the test sets for the
        // save.
        QTest::newRow("no answer in time") << saved.WithDelay(1500) << true << false;
        QTest::newRow("answer cut off") << saved.BrokenBy(StandInResponse::Breakage::CloseMidBody) << true << false;
        // Taken, then the connection dropped before any answer: sent once all the same.
        QTest::newRow("connection closed before the answer")
            << saved.BrokenBy(StandInResponse::Breakage::CloseUnanswered) << true << false;
        QTest::newRow("server failure after taking it") << StandInResponse::Text(500, "down") << true << false;
        QTest::newRow("no answer in time, nor to the read-back") << saved.WithDelay(1500) << false << false;
        QTest::newRow("no answer to the read-back, Home reloads meanwhile") << saved.WithDelay(1500) << false << true;
    }

    // In the rows with a read-back, the final state comes straight after the tap. The others first
    // check that the change is kept, then let the screen arrive again with the service answering,
    // and end in the same final checks.
    void aSaveOfUnknownOutcomeShowsTheProfileTheServiceHolds()
    {
        QFETCH(StandInResponse, answer);
        QFETCH(bool, readBackAnswers);
        QFETCH(bool, homeReloadsMeanwhile);
        // Only what the row holds back is given up on, with a short time-out; every other request
        // goes with the usual one, so that a loaded machine's slow answer is never taken for an
        // unknown outcome. The save goes under the short one, and its read-back where the row holds it.
        const auto giveUp = [](bool soon) {
            if (soon)
                qputenv("ORZOLA_REQUEST_TIMEOUT_MS", "500");
            else
                qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS");
        };
        // A failed QCOMPARE returns from the function at once; the guard makes sure the short
        // time-out does not carry over into later tests.
        const auto restoreTimeout = qScopeGuard([giveUp] { giveUp(false); });
        m_server->Route("POST", tastePath, [answer, readBackAnswers, giveUp](const RecordedRequest &) {
            // Runs when the save arrives, which is already under way with its short time-out. It
            // therefore sets the time-out for the request that follows, the read-back: short where
            // the row withholds the answer, usual otherwise.
            giveUp(!readBackAnswers);
            return answer;
        });
        const StandInResponse profile =
            StandInResponse::Json(Testing::Fixture(QStringLiteral("Authentication/profile.json")));
        m_server->Route("GET", "/mapi/v6/user", readBackAnswers ? profile : profile.WithDelay(1500));
        SignIn(QStringLiteral("3,5"), QStringLiteral("2"), QStringLiteral("garlic"));
        auto collections = std::make_shared<CollectionsService>(m_auth, m_events.get(), m_platform);
        HomeViewModel home(m_auth, m_navigation, m_events, m_analytics, collections,
                           std::make_shared<HomeFeedService>(m_auth, m_platform), m_repository, m_platform);
        // Home loads its feed once before the change, so the later visit is a reload for the kept
        // change and not a first load.
        if (homeReloadsMeanwhile) {
            home.Activate();
            QTRY_COMPARE(m_analytics->PageVisits.count(QStringLiteral("Home")), 1);
            home.Deactivate(false);
        }
        Activate();

        // Switched just before the tap, so the requests of Activate still had the usual time-out.
        giveUp(true);
        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(0)));

        // The time-outs of the save and of the read-back come before this message, so the wait is
        // longer than the five seconds QTRY_COMPARE allows by default.
        QTRY_COMPARE_WITH_TIMEOUT(m_messages->Count(QStringLiteral("updated")), 1, 10000);
        QTRY_COMPARE(m_messages->Count(QStringLiteral("refresh")), 2);
        if (!readBackAnswers) {
            QTRY_COMPARE(m_failed.size(), 1);
            giveUp(false);
            // The kept value is taken from the stored user; what matters is that it differs from
            // "3,5" and that the table and the screen agree with it.
            const QString changed = StoredUser().Diets;
            QVERIFY(changed != QStringLiteral("3,5"));
            QCOMPARE(Await(m_repository->FirstOrDefaultAsync<User>())->Diets, changed);
            QCOMPARE(m_screen->UserDiets(), DietaryPreferencesViewModel::IdsOf(changed));
            if (homeReloadsMeanwhile) {
                // Home shows the kept change and clears its mark; the service still does not
                // answer at the screen's next arrival, which leaves the save unsettled.
                home.Activate();
                QTRY_COMPARE(m_analytics->PageVisits.count(QStringLiteral("Home")), 2);
                home.Deactivate(false);
                // Home has cleared the mark although the save is still unsettled. The arrival
                // below must not take the cleared mark as a sign that nothing is left to do.
                QVERIFY(!StoredUser().IsDietaryPreferencesChanged);
                const int reads = Requests("/mapi/v6/user");
                // The screen has to be left first, so that the next activation counts as a new
                // arrival.
                m_screen->Deactivate(false);
                giveUp(true);
                Activate();
                giveUp(false);
                // Activate returns after the refresh, so the attempt to read the profile is over
                // by now: exactly one more, without an answer and without an announcement.
                QCOMPARE(Requests("/mapi/v6/user"), reads + 1);
                QCOMPARE(m_messages->Count(QStringLiteral("updated")), 1);
                QCOMPARE(StoredUser().Diets, changed);
            }
            // The next arrival, with the service answering again.
            m_server->Route("GET", "/mapi/v6/user", profile);
            m_screen->Deactivate(false);
            Activate();
            // The second announcement belongs to the profile that was read back at last.
            QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 2);
            // The failures of the withheld read-backs were expected. They are removed so that the
            // closing check, shared by all rows, can ask for none.
            m_failed.clear();
        }
        // The profile names its diets in the service's own words, so the local ids are looked up
        // by those names and not written out as numbers.
        const QList<int> serviceDiets{LocalDietId(QStringLiteral("vegan")), LocalDietId(QStringLiteral("paleo"))};
        const User stored = StoredUser();
        QCOMPARE(stored.Diets, QStringLiteral("%1,%2").arg(serviceDiets[0]).arg(serviceDiets[1]));
        QCOMPARE(stored.DislikedIngredients, QStringLiteral("olives,blue cheese"));
        // Reading the profile back replaces the preferences but must leave the sign-in as it was.
        QCOMPARE(stored.Token, QStringLiteral("tok-1"));
        // Home reloads its feed for the profile the service took.
        QVERIFY(stored.IsDietaryPreferencesChanged);
        QVERIFY(Await(m_repository->FirstOrDefaultAsync<User>())->IsDietaryPreferencesChanged);
        QCOMPARE(m_screen->UserDiets(), serviceDiets);
        // However the answer was lost, the save is sent once; what happened to it is found out by
        // reading, not by sending it again.
        QCOMPARE(TasteRequests(), 1);
        QVERIFY(m_failed.isEmpty());
    }

    // The service fails on a save: what its profile holds afterwards tells whether it made the
    // change. One it did not make is told as a refusal is, and the chip goes back.
    void aServerFailureIsToldWhereTheReadBackShowsNoChange_data()
    {
        QTest::addColumn<bool>("made");
        QTest::newRow("made before failing") << true;
        QTest::newRow("not made") << false;
    }

    void aServerFailureIsToldWhereTheReadBackShowsNoChange()
    {
        QFETCH(bool, made);
        SignIn(QString());
        Activate();
        const Diet tapped = m_screen->Diets().at(0);
        // Plays the part of the service's own store: the update route writes to it and the profile
        // route reads from it, so the two stay consistent.
        auto held = std::make_shared<QStringList>();
        m_server->Route("POST", tastePath, [held, made, tapped](const RecordedRequest &) {
            // The profile names a diet with "diet-" in front of its ServerGetName, for example
            // "diet-vegan". In the other row nothing is added and the profile stays empty.
            if (made)
                held->append(QStringLiteral("diet-") + tapped.ServerGetName);
            return StandInResponse::Text(500, "down");
        });
        m_server->Route("GET", "/mapi/v6/user", [held](const RecordedRequest &) {
            nlohmann::json profile =
                nlohmann::json::parse(Testing::Fixture(QStringLiteral("Authentication/profile.json")).toStdString());
            // The saved profile brings preferences of its own. They are emptied so that only the
            // tapped diet can show up in the read-back.
            profile["dislikes"] = nlohmann::json::array();
            profile["attributes"]["diet-preference"] = nlohmann::json::array();
            profile["attributes"]["allergy-preference"] = nlohmann::json::array();
            for (const QString &diet : *held)
                profile["attributes"]["diet-preference"].push_back(diet.toStdString());
            return StandInResponse::Json(QByteArray::fromStdString(profile.dump()));
        });

        m_screen->DietItemClick(QVariant::fromValue(tapped));

        // The announcement is expected in both rows, as the read-back settles the profile whether
        // or not the change was made.
        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 1);
        QTRY_COMPARE(m_messages->Count(QStringLiteral("refresh")), 2);
        const QList<int> shown = made ? QList<int>{tapped.Id} : QList<int>();
        QCOMPARE(m_screen->UserDiets(), shown);
        QCOMPARE(StoredUser().Diets, DietaryPreferencesViewModel::Joined(shown));
        QCOMPARE(TasteRequests(), 1);
        // A change that was made counts as a success despite the 500; one that was not made is
        // reported once.
        QTRY_COMPARE(m_failed.size(), made ? 0 : 1);
        if (!made) {
            // The type of a stored exception shows only when it is thrown again. The catch-all
            // keeps other types inside the test, where the flag then stays false and the check
            // fails.
            bool serverFailure = false;
            try {
                std::rethrow_exception(m_failed.constFirst());
            } catch (const ServerException &) {
                serverFailure = true;
            } catch (...) {
            }
            QVERIFY(serverFailure);
        }
    }

    // The taste answer comes after the cook signed out, or after another cook signed in: a
    // refusal puts nothing back, and neither does a read-back, so what the sign-out or the new
    // sign-in stored stays, in the database file and after a restart.
    void aFailedSaveAfterTheSignInEndedPutsNothingBack_data()
    {
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("signInAnew");
        // The two answers lead to different repairs: after a 400 the old profile would be put
        // back, after a 500 it would be read from the service. Neither may touch a sign-in that
        // has changed since.
        const StandInResponse refused = StandInResponse::Text(400, "no");
        const StandInResponse failed = StandInResponse::Text(500, "down");
        QTest::newRow("refused after a sign-out") << refused << false;
        QTest::newRow("refused after a new sign-in") << refused << true;
        QTest::newRow("server failure after a sign-out") << failed << false;
        QTest::newRow("server failure after a new sign-in") << failed << true;
    }

    void aFailedSaveAfterTheSignInEndedPutsNothingBack()
    {
        QFETCH(StandInResponse, answer);
        QFETCH(bool, signInAnew);
        auto holding = std::make_shared<bool>(true);
        m_server->Route("POST", tastePath, answer.HeldWhile([holding] { return *holding; }));
        SignIn(QStringLiteral("3,5"), QStringLiteral("2"), QStringLiteral("garlic"));
        Activate();

        m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(0)));
        // Waits until the save has reached the server, so that the sign-out falls between the
        // request and its answer.
        QTRY_COMPARE(TasteRequests(), 1);
        Await(m_auth->LogoutAsync());
        // Name, token and diets all differ from those of the first cook, so anything written back
        // from the old sign-in would show.
        User next;
        next.Username = QStringLiteral("next");
        next.AuthenticationProviderName = QStringLiteral("orzola");
        next.Token = QStringLiteral("tok-2");
        next.Diets = QStringLiteral("4");
        if (signInAnew)
            Await(m_auth->ReplaceSignedInUserAsync(next));
        // Counted after the change of sign-in, so that the one further refresh can be put down to
        // the save that is about to end.
        const int refreshes = m_messages->Count(QStringLiteral("refresh"));
        g_preferencesLog.clear();
        g_previousHandler = qInstallMessageHandler(RecordPreferencesLog);
        // Puts the earlier handler back even if a check below fails, so later tests do not go on
        // recording.
        const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
        *holding = false;
        // The screen shows what is stored once the save has ended.
        QTRY_COMPARE(m_messages->Count(QStringLiteral("refresh")), refreshes + 1);
        // The log does not claim a read-back that did not happen.
        for (const QString &line : std::as_const(g_preferencesLog))
            QVERIFY2(!line.contains(QStringLiteral("the profile was read back")), qPrintable(line));

        // A new service on the same repository has nothing in memory and knows only what was
        // stored, as after a restart of the program.
        AuthenticationService restarted(nullptr, m_repository, m_platform);
        for (const std::optional<User> &user :
             {Await(m_auth->GetCurrentUserAsync()), Await(m_repository->FirstOrDefaultAsync<User>()),
              Await(restarted.GetCurrentUserAsync())}) {
            // After a plain sign-out there must be no user in any of the three places; after a new
            // sign-in there must be one in each.
            QCOMPARE(user.has_value(), signInAnew);
            if (!user)
                continue;
            QCOMPARE(user->Token, next.Token);
            QCOMPARE(user->Username, next.Username);
            QCOMPARE(user->Diets, next.Diets);
            QVERIFY(!user->IsDietaryPreferencesChanged);
        }
        // Looks for a second row as well: a put-back could have inserted the old user beside the
        // new one, and reading the first row would not show it.
        QCOMPARE(Await(m_repository->GetAllAsync<User>()).size(), signInAnew ? 1 : 0);
        // No read-back of a sign-in that is over.
        QCOMPARE(Requests("/mapi/v6/user"), 0);
    }

    void withoutAUserEveryChangeAsksToSignInFirst_data()
    {
        QTest::addColumn<QString>("action");
        // The clear message expected between the two refreshes. A null one means that this action
        // clears nothing on screen.
        QTest::addColumn<QString>("clearMessage");
        QTest::newRow("diet") << "diet"
                              << "diets clear";
        QTest::newRow("allergy") << "allergy"
                                 << "allergies clear";
        QTest::newRow("add an ingredient") << "add" << QString();
    }

    void withoutAUserEveryChangeAsksToSignInFirst()
    {
        QFETCH(QString, action);
        QFETCH(QString, clearMessage);
        // No SignIn comes first, so the screen starts without a user.
        Activate();
        QVERIFY(!m_screen->IsUserLoggedIn());

        if (action == QLatin1String("diet"))
            m_screen->DietItemClick(QVariant::fromValue(m_screen->Diets().at(0)));
        else if (action == QLatin1String("allergy"))
            m_screen->AllergyItemClick(QVariant::fromValue(m_screen->Allergies().at(0)));
        else
            m_screen->GoToAddDislikedIngredient();

        QTRY_VERIFY(m_dialogs->Last<LoginAlertViewModel>());
        const auto alert = m_dialogs->Last<LoginAlertViewModel>();
        QCOMPARE(alert->LoginAlertTitle2(), QStringLiteral("cook your way"));
        QVERIFY(alert->LoginAlertDescription().startsWith(QStringLiteral("Tell us your diets")));
        alert->Close();
        // The second refresh comes once the alert is closed, and puts the lists back to what is
        // stored.
        QTRY_COMPARE(m_messages->Count(QStringLiteral("refresh")), 2);
        // The expected order is refresh, then the clear message if there is one, then refresh. For
        // a diet that gives "refresh", "diets clear", "refresh".
        QStringList expected{QStringLiteral("refresh")};
        if (!clearMessage.isEmpty())
            expected.append(clearMessage);
        expected.append(QStringLiteral("refresh"));
        QCOMPARE(m_messages->Log, expected);
        QCOMPARE(m_screen->UserDiets(), QList<int>());
        QCOMPARE(TasteRequests(), 0);
        // The frame is still empty: asking to add an ingredient without a user must not open the
        // add screen.
        QCOMPARE(m_frame->Content(), nullptr);
        QVERIFY(m_failed.isEmpty());
    }

    // The three values are an entry of the other list, a plain text that happens to be a diet's
    // name, and an invalid variant. A tap handler must look at the type it is given and not at the
    // text.
    void tapsOnAnythingButACatalogueRowChangeNothing()
    {
        SignIn(QStringLiteral("3"));
        Activate();

        m_screen->DietItemClick(QVariant::fromValue(m_screen->Allergies().at(0)));
        m_screen->AllergyItemClick(QVariant(QStringLiteral("Vegan")));
        m_screen->DietItemClick(QVariant());

        QCOMPARE(m_screen->UserDiets(), QList<int>{3});
        QCOMPARE(m_screen->UserAllergies(), QList<int>());
        QCOMPARE(TasteRequests(), 0);
        QVERIFY(m_failed.isEmpty());
    }

    void deletingTheLastIngredientStoresAnEmptyList()
    {
        SignIn(QStringLiteral("3"), QString(), QStringLiteral(" garlic"));
        Activate();
        QCOMPARE(Names(m_screen->DislikedIngredients()), QStringList{QStringLiteral(" garlic")});

        // Passes the entry that the list itself holds, so the screen can find it by identity even
        // where two have the same name.
        m_screen->DeleteIngredient(m_screen->DislikedIngredients().at(0).get());

        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), 1);
        QVERIFY(m_screen->DislikedIngredients().isEmpty());
        // Asks the table directly, since null and empty text look alike in a QString compared with
        // an empty one. "0|0" says that the column is not NULL and has length 0.
        QCOMPARE(StorageTesting::Raw(
                     Db::FullPath(),
                     QStringLiteral("SELECT DislikedIngredients IS NULL, length(DislikedIngredients) FROM User")),
                 QStringList{QStringLiteral("0|0")});
        // With no ingredient left the form does not carry the key at all, which FormValues returns
        // as an empty list.
        QCOMPARE(m_profile.Dislikes, QStringList());
        QCOMPARE(m_profile.Diets, QStringList{QStringLiteral("389^Ovo vegetarian")});
    }

    // Each change of the add screen, checked against what the stand-in stored.
    void dislikedIngredientChangesReachTheStoredProfile_data()
    {
        // Each row gives the stored text before, the action and its name, then the list on screen,
        // the stored text afterwards and the number of updates sent.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<int>("updates");

        QTest::newRow("add") << "garlic"
                             << "pick"
                             << "onion" << QStringList{QStringLiteral("garlic"), QStringLiteral("onion")}
                             << "garlic,onion" << 1;
        QTest::newRow("add to an empty list") << ""
                                              << "pick"
                                              << "onion" << QStringList{QStringLiteral("onion")} << "onion" << 1;
        // A name that is already listed is not added again and causes no save.
        QTest::newRow("duplicate") << "garlic,onion"
                                   << "pick"
                                   << "onion" << QStringList{QStringLiteral("garlic"), QStringLiteral("onion")}
                                   << "garlic,onion" << 0;
        // Names are compared with their letter case, so "Garlic" counts as a new ingredient next
        // to "garlic".
        QTest::newRow("other letter case")
            << "garlic"
            << "pick"
            << "Garlic" << QStringList{QStringLiteral("garlic"), QStringLiteral("Garlic")} << "garlic,Garlic" << 1;
        QTest::newRow("delete") << "garlic,onion"
                                << "delete"
                                << "garlic" << QStringList{QStringLiteral("onion")} << "onion" << 1;
        // The other entries are written back as they were; trimming them would change " garlic"
        // although the user deleted "onion".
        QTest::newRow("delete keeps a leading blank")
            << " garlic,onion"
            << "delete"
            << "onion" << QStringList{QStringLiteral(" garlic")} << " garlic" << 1;
        // One entry goes and not every one of that name: "onion,garlic,onion" becomes
        // "garlic,onion", so it is the first that is removed.
        QTest::newRow("delete one of two of a name")
            << "onion,garlic,onion"
            << "delete"
            << "onion" << QStringList{QStringLiteral("garlic"), QStringLiteral("onion")} << "garlic,onion" << 1;
        // The list is stored as text separated by commas, so "salt, pepper" would come back as two
        // ingredients. It is refused before anything is stored.
        QTest::newRow("comma refused") << "garlic"
                                       << "pick"
                                       << "salt, pepper" << QStringList{QStringLiteral("garlic")} << "garlic" << 0;
    }

    void dislikedIngredientChangesReachTheStoredProfile()
    {
        QFETCH(QString, stored);
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(QStringList, listed);
        QFETCH(QString, storedAfter);
        QFETCH(int, updates);
        SignIn(QStringLiteral("3"), QString(), stored);
        AddDislikedIngredientViewModel add(m_navigation, m_auth, m_events, m_analytics, m_repository, m_search);
        add.Activate();
        // The search box opens during the activation, so its opening tells that the screen is
        // ready for a pick.
        QTRY_VERIFY(add.SearchBoxViewModel()->IsOpen());

        if (action == QLatin1String("pick")) {
            add.SearchBoxViewModel()->SelectSuggestion(name);
            QVERIFY(!add.SearchBoxViewModel()->IsOpen());
        } else {
            // Finds the first entry of that name. The delete rows name an ingredient from their
            // own stored list, so there is an entry to pass on.
            const auto entry = std::find_if(add.DislikedIngredients().begin(), add.DislikedIngredients().end(),
                                            [&](const auto &listedEntry) { return listedEntry->Name() == name; });
            add.DeleteIngredient(entry->get());
        }
        if (name.contains(u','))
            QTRY_VERIFY(m_dialogs->Last<ValidationAlertViewModel>());
        QTRY_COMPARE(m_messages->Count(QStringLiteral("updated")), updates);

        QCOMPARE(Names(add.DislikedIngredients()), listed);
        QCOMPARE(StoredUser().DislikedIngredients, storedAfter);
        QCOMPARE(m_profile.Updates, updates);
        // Without an update m_profile is still empty, so comparing it makes sense only where one
        // was sent.
        if (updates > 0) {
            QCOMPARE(m_profile.Dislikes, listed);
            // The rest of the profile goes along unchanged.
            QCOMPARE(m_profile.Diets, QStringList{QStringLiteral("389^Ovo vegetarian")});
            QVERIFY(StoredUser().IsDietaryPreferencesChanged);
        }
        if (name.contains(u',')) {
            QCOMPARE(m_dialogs->Last<ValidationAlertViewModel>()->Message(),
                     QStringLiteral("An ingredient to avoid cannot contain a comma. Please pick it without one."));
        }
        QVERIFY(m_failed.isEmpty());
    }

    void theAddScreenWithoutAUserAsksToSignInFirst()
    {
        AddDislikedIngredientViewModel add(m_navigation, m_auth, m_events, m_analytics, m_repository, m_search);
        add.Activate();
        QTRY_VERIFY(add.SearchBoxViewModel()->IsOpen());

        add.SearchBoxViewModel()->SelectSuggestion(QStringLiteral("onion"));

        QTRY_VERIFY(m_dialogs->Last<LoginAlertViewModel>());
        QCOMPARE(m_dialogs->Last<LoginAlertViewModel>()->LoginAlertTitle2(), QStringLiteral("cook your way"));
        m_dialogs->Last<LoginAlertViewModel>()->Close();
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        // The pick is not remembered for after the alert: closing it without signing in leaves the
        // list empty.
        QVERIFY(add.DislikedIngredients().isEmpty());
        QCOMPARE(TasteRequests(), 0);
        QVERIFY(m_failed.isEmpty());
    }

    // The list on screen and the stored user both have to be back at "garlic" by the time the
    // failure is reported, because the checks after that wait no longer.
    void theAddScreenUndoesAFailedSave()
    {
        m_server->Route("POST", tastePath, StandInResponse::Text(403));
        SignIn(QStringLiteral("3"), QString(), QStringLiteral("garlic"));
        AddDislikedIngredientViewModel add(m_navigation, m_auth, m_events, m_analytics, m_repository, m_search);
        add.Activate();
        QTRY_VERIFY(add.SearchBoxViewModel()->IsOpen());

        add.SearchBoxViewModel()->SelectSuggestion(QStringLiteral("onion"));

        QTRY_COMPARE(m_failed.size(), 1);
        QCOMPARE(Names(add.DislikedIngredients()), QStringList{QStringLiteral("garlic")});
        QCOMPARE(StoredUser().DislikedIngredients, QStringLiteral("garlic"));
        QCOMPARE(m_messages->Count(QStringLiteral("updated")), 0);
    }

private:
    // Writes the user straight into the table instead of going through m_auth, so call it before a
    // screen or service asks who is signed in. The old rows are deleted first, which leaves one
    // user for reads that take the first row.
    void SignIn(const QString &diets, const QString &allergies = {}, const QString &dislikes = {})
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = QStringLiteral("cook42");
        user.FirstName = QStringLiteral("Ada");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("tok-1");
        user.Diets = diets;
        user.Allergies = allergies;
        user.DislikedIngredients = dislikes;
        Await(m_repository->DeleteAllAsync<User>());
        Await(m_repository->InsertAsync(user));
    }

    void Activate()
    {
        // Compares with the count before the call, so the helper works for a first arrival and for
        // later ones.
        const int refreshes = m_messages->Count(QStringLiteral("refresh"));
        m_screen->Activate();
        QTRY_COMPARE(m_messages->Count(QStringLiteral("refresh")), refreshes + 1);
    }

    // If nobody is signed in this gives a user with default fields, so a comparison then fails
    // with a readable value.
    User StoredUser() { return Await(m_auth->GetCurrentUserAsync()).value_or(User{}); }

    // The first catalogue row that the service's diet name stands for.
    int LocalDietId(const QString &serverName)
    {
        // Returns the first match in the order the repository lists the rows, or -1 if no row has
        // the name.
        for (const Diet &diet : Await(m_repository->GetAllAsync<Diet>())) {
            if (diet.ServerGetName == serverName)
                return diet.Id;
        }
        return -1;
    }

    // Searches from the newest request backwards and returns its query as it was sent, still
    // encoded, which is why callers look for "%5E" and not for "^". Empty if there was no search
    // yet.
    QByteArray LastSearch() const
    {
        for (auto request = m_server->Requests().crbegin(); request != m_server->Requests().crend(); ++request) {
            if (request->Path() == searchPath)
                return request->RawQuery();
        }
        return {};
    }

    // Counts requests whose path is exactly this one; the query and the method play no part.
    int Requests(const QByteArray &path) const
    {
        const auto &requests = m_server->Requests();
        return int(std::count_if(requests.cbegin(), requests.cend(),
                                 [&](const RecordedRequest &request) { return request.Path() == path; }));
    }
    int TasteRequests() const { return Requests(tastePath); }
    int FeedRequests() const { return Requests(feedPath); }

    // Declared before m_messages, which holds a reference to it, so it is destroyed later.
    StoredProfile m_profile;
    std::shared_ptr<SearchService> m_search;
    std::unique_ptr<Messages> m_messages;
    std::unique_ptr<DietaryPreferencesViewModel> m_screen;
    QList<std::exception_ptr> m_failed;
};

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included here, after the class.
QTEST_MAIN(DietaryPreferencesViewModelTest)
#include "DietaryPreferencesViewModelTest.moc"
