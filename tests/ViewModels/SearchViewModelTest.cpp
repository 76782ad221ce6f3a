#include "ViewModels/Screens/SearchViewModel.h"

#include "Models/Messages/FilterClearMessage.h"
#include "Models/Messages/SearchNewMessage.h"
#include "Models/Messages/SearchResultsMessage.h"
#include "ScreenServices.h"
#include "Services/Metadata/MetadataService.h"
#include "Services/Search/SearchService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::RecordingDialogHost;
using Orzola::Testing::StandInResponse;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::ResetFilterAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::SessionEndedAlertViewModel;
using Orzola::ViewModels::Screens::SearchViewModel;

namespace {

// init routes the recipe path for every test; the metadata path is routed just by the tests that
// load filter options, and it has to be routed before they ask for them.
const QByteArray recipesPath = "/mapi/v6/recipes.mobile";
const QByteArray metadataPath = "/api/v1/metadata/mobile";
// Larger than two pages of 15, so the total reported (40) can't be mistaken for the number of
// recipes shown (15 or 30), and the second page is still a full one.
constexpr int matchCount = 40;

// One page of recipes named after the term, from the start the request asks for.
QByteArray SearchPage(const RecordedRequest &request, int total = matchCount)
{
    // The term, start and limit come from the request itself, so a screen that asks for the wrong
    // page gets the wrong ids and the test sees it.
    const QUrlQuery query(QString::fromLatin1(request.RawQuery()));
    const QString term = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    const int start = query.queryItemValue(QStringLiteral("start")).toInt();
    const int limit = query.queryItemValue(QStringLiteral("maxResult")).toInt();
    QByteArray matches;
    // The last page is cut to what remains: with total 40, start 30 and limit 15 it lists 10
    // recipes. With total 0, or a start at or past the total, the loop doesn't run and the list is
    // empty.
    for (int i = 0; i < qMin(limit, total - start); ++i) {
        const QByteArray id =
            (term.isEmpty() ? QByteArray("any") : term.toUtf8()) + '-' + QByteArray::number(start + i);
        // The id doubles as the name, and a comma precedes every entry but the first. The term
        // goes into the JSON as it is, so terms here must stay free of quotes and backslashes.
        matches += (matches.isEmpty() ? "" : ",") + QByteArray(R"({"id": ")") + id + R"(", "name": ")" + id +
                   R"(", "zofs": {"count": 0, "this-user": "none"}})";
    }
    // The total is the whole count and not the size of this page, which is what lets the screen
    // know that more can be loaded.
    return R"({"totalMatchCount": )" + QByteArray::number(total) + R"(, "matches": [)" + matches + "]}";
}

// The target keeps its percent-encoding, so comparing this line pins the order of the query
// parameters and their encoding as well as their values.
QString RequestLine(const RecordedRequest &request)
{
    return QString::fromLatin1(request.Method + ' ' + request.Target + ' ' + request.Version);
}

// OptionFilter("cuisine", "Italian") gives the id "cuisine-italian" and the search value
// "cuisine^cuisine-italian". In a request the caret appears as %5E.
Filter OptionFilter(const QString &type, const QString &name)
{
    Filter filter;
    filter.Id = type + u'-' + name.toLower();
    filter.Name = name;
    filter.SearchValue = type + u'^' + filter.Id;
    filter.Type = type;
    return filter;
}

// "cuisine:Italian" → the cuisine filter Italian.
QList<Filter> Filters(const QStringList &texts)
{
    QList<Filter> filters;
    // The text is split at the first colon only, so a name may itself contain one. The order of
    // the texts is kept, and the summary texts depend on that order.
    for (const QString &text : texts)
        filters.append(OptionFilter(text.section(u':', 0, 0), text.section(u':', 1)));
    return filters;
}

// Gives the enumerator's own name, such as "Tastes". A value outside the enum has no key and gives
// a null string, so the log line would end after "clear ".
QString TypeName(FilterTypes type)
{
    return QString::fromLatin1(QMetaEnum::fromType<FilterTypes>().valueToKey(static_cast<int>(type)));
}

// What the screen publishes, in order: "new", "results <count> <found|none> filters <n>", "clear <kind>".
class MessageLog : public QObject,
                   public Mvvm::IHandle<SearchNewMessage>,
                   public Mvvm::IHandle<SearchResultsMessage>,
                   public Mvvm::IHandle<FilterClearMessage>
{
public:
    void Handle(const SearchNewMessage &) override { Log.append(QStringLiteral("new")); }
    void Handle(const SearchResultsMessage &message) override
    {
        // The filter count is part of the line because one search publishes its results more than
        // once, and the count is what tells those messages apart.
        Log.append(QStringLiteral("results %1 %2 filters %3")
                       .arg(message.ResultCount)
                       .arg(message.HasResults ? QStringLiteral("found") : QStringLiteral("none"))
                       .arg(message.FilterCount));
    }
    void Handle(const FilterClearMessage &message) override
    {
        Log.append(QStringLiteral("clear ") + TypeName(message.Filter));
    }

    // Tests clear it right before the step they examine, so the comparison covers that step's
    // messages and none from activation.
    QStringList Log;
};

} // namespace

// The search screen against the real search, metadata and authentication services, the
// stand-in recipe service and a database in a temporary folder.
class SearchViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any settings or database are used. The variable is removed so that a value
    // inherited from the shell can't influence the requests compared below.
    void initTestCase()
    {
        QVERIFY(UsePrivateHome());
        qunsetenv("ORZOLA_EXCLUDED_RECIPE_SOURCE");
    }

    // Qt Test runs this before each test function and again before each data row, so rows can't
    // see each other's requests, messages or settings.
    void init()
    {
        QVERIFY(StartStandIn());
        // The address is taken from the running server, so this has to follow StartStandIn.
        qputenv("ORZOLA_METADATA_BASE_URL", m_server->BaseUrl().toUtf8());
        // The default answer, given at once. A test that needs delays, another total or an error
        // routes the same path again, and the later route takes over.
        m_server->Route("GET", recipesPath,
                        [](const RecordedRequest &request) { return StandInResponse::Json(SearchPage(request)); });
        // These settings are static and outlive a test. Without the reset, a term left by one test
        // would be searched on the first activation of the next.
        AppSettings::SetRecipesWithImages(false);
        AppSettings::LastSearch = QStringLiteral("");
        AppSettings::SearchNeedsRefresh = false;

        QVERIFY(StartDatabase());
        m_messages = std::make_unique<MessageLog>();
        // Subscribed before a screen exists, so the first "new" of an activation is caught.
        m_events->Subscribe(m_messages.get());

        // Dialogs are created through this container, which is reached through a global.
        // PerRequest gives each reset its own alert, and the recording host keeps the alerts so
        // that a test can answer them.
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->PerRequest<ResetFilterAlertViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_dialogs = std::make_unique<RecordingDialogHost>();
        CountFailures();
        // MakeScreen hands this frame to the navigation service, so it must exist before any
        // screen is built.
        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
    }

    // Runs after a failed test too. The order matters: the screen goes before the search service
    // it uses, and both go before StopServices takes away the server and database beneath them.
    // The global container and the variable are undone so nothing reaches the next test.
    void cleanup()
    {
        m_screen.reset();
        m_search.reset();
        Mvvm::IoC::SetContainer(nullptr);
        StopServices();
        qunsetenv("ORZOLA_METADATA_BASE_URL");
    }

    // --- The search ---------------------------------------------------------------------

    void termWithDietAndTimeFiltersFillsPagesOf15()
    {
        // The stored diets value "2" is what ends up as the allowedDiet parameter and as the text
        // "vegetarian" below.
        SignIn(QStringLiteral("2"));
        MakeScreen();
        // Switched on before activation, so that the very first search already carries the user's
        // diet.
        m_search->SetUseDietPref(true);
        // Step 7 of the slider is the one-hour limit: the panel words it "< 1 hour" and the
        // request sends it as 3600 seconds.
        m_screen->SetPrepTimeValue(7);
        AppSettings::LastSearch = QStringLiteral("pie");

        m_screen->Activate();

        // The results are first announced with 0 filters and then again with 2, the diet and the
        // prep time, once the summary has been worked out.
        QTRY_COMPARE(m_messages->Log, (QStringList{QStringLiteral("new"), QStringLiteral("results 40 found filters 0"),
                                                   QStringLiteral("results 40 found filters 2")}));
        // Diet and time travel in the same request as the term; a second request here would mean
        // the search had been run again for the filters.
        QCOMPARE(m_server->Requests().size(), 1);
        QCOMPARE(RequestLine(m_server->Requests().at(0)),
                 u"GET /mapi/v6/recipes.mobile?adsSearch=0&q=pie&allowedDiet[]=387%5ELacto-ovo%20vegetarian"
                 "&maxTotalTimeInSeconds=3600&start=0&maxResult=15&requirePictures=0 HTTP/1.1"_qs);
        // One page is shown although the service reports 40 matches, so Shown() and
        // NumberOfResults() must differ.
        QCOMPARE(Shown().size(), 15);
        QCOMPARE(Shown().first(), u"pie-0"_qs);
        QCOMPARE(m_screen->NumberOfResults(), matchCount);
        QVERIFY(m_screen->HasResults());
        QVERIFY(!m_screen->IsNoResultsVisible());
        QVERIFY(!m_screen->IsWelcomeVisible());
        QVERIFY(!m_screen->IsPotAnimationVisible());
        QCOMPARE(m_screen->DietsText(), u"vegetarian"_qs);
        QCOMPARE(SearchQueries(), QStringList{QStringLiteral("pie")});

        // The grid asks for the next page when its end comes into view.
        Await(m_screen->RecipeListViewModel()->Recipes().LoadMoreItemsAsync(15));

        // The new page is appended: entries 0 to 14 stay, and index 15 holds "pie-15", the first
        // recipe of the request with start=15.
        QCOMPARE(Shown().size(), 30);
        QCOMPARE(Shown().at(15), u"pie-15"_qs);
        QCOMPARE(m_server->Requests().size(), 2);
        QVERIFY(m_server->Requests().at(1).RawQuery().endsWith("&start=15&maxResult=15&requirePictures=0"));
        // A further page announces the results once more but is no new search, so the log grows by
        // one line, from 3 to 4, without another "new".
        QCOMPARE(m_messages->Log.size(), 4);
        QCOMPARE(m_messages->Log.last(), u"results 40 found filters 2"_qs);
        QCOMPARE(m_failures, 0);
    }

    // init leaves the last search empty, so this is a first visit without a term. It still sends a
    // request, with an empty q and no filter parameters.
    void emptyFirstActivationSearchesByFiltersOnly()
    {
        MakeScreen();

        m_screen->Activate();

        QTRY_COMPARE(m_messages->Log, (QStringList{QStringLiteral("new"), QStringLiteral("results 40 found filters 0"),
                                                   QStringLiteral("results 40 found filters 0")}));
        QCOMPARE(RequestLine(m_server->Requests().at(0)),
                 u"GET /mapi/v6/recipes.mobile?adsSearch=0&q=&start=0&maxResult=15&requirePictures=0 HTTP/1.1"_qs);
        QCOMPARE(Shown().first(), u"any-0"_qs);
        // The search ran, but with no term there is no query to report. Only the page visit
        // reaches analytics.
        QVERIFY(SearchQueries().isEmpty());
        QCOMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Search")});
        QCOMPARE(m_failures, 0);
    }

    // The term is taken when the screen is activated. A change of the stored text before the
    // search starts must neither replace "pie" nor start a search of its own.
    void textTypedWhileActivatingIsNoSearch()
    {
        MakeScreen();
        AppSettings::LastSearch = QStringLiteral("pie");
        m_screen->Activate();
        // The header stores each keystroke while the sign-in is still being checked.
        AppSettings::LastSearch = QStringLiteral("pi");

        // The page visit shows that activation has got past the sign-in check, and the hidden pot
        // that the search is over. Checking the terms earlier could miss a late, unwanted request.
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        QTRY_VERIFY(!m_screen->IsPotAnimationVisible());
        QCOMPARE(RequestedTerms(), QStringList{QStringLiteral("pie")});
        QCOMPARE(m_failures, 0);
    }

    void restartRulesOnActivation_data()
    {
        // Each row describes the state before a second visit; the first visit searches "pie" in
        // all of them. requestedTerms covers both visits, so a single entry means the second one
        // kept the results.
        QTest::addColumn<QString>("lastSearch");
        QTest::addColumn<bool>("needsRefresh");
        QTest::addColumn<bool>("filterOpen");
        QTest::addColumn<QStringList>("requestedTerms");

        QTest::newRow("same term, no refresh keeps the results")
            << "pie" << false << false << QStringList{QStringLiteral("pie")};
        QTest::newRow("another term") << "soup" << false << false
                                      << QStringList{QStringLiteral("pie"), QStringLiteral("soup")};
        QTest::newRow("refresh asked for")
            << "pie" << true << false << QStringList{QStringLiteral("pie"), QStringLiteral("pie")};
        QTest::newRow("panel open and no diets loaded")
            << "pie" << false << true << QStringList{QStringLiteral("pie"), QStringLiteral("pie")};
        // The empty term is run even though it says nothing new to analytics, and SearchTerm
        // follows it.
        QTest::newRow("empty term runs by filters")
            << "" << false << false << QStringList{QStringLiteral("pie"), QStringLiteral("")};
    }

    void restartRulesOnActivation()
    {
        QFETCH(QString, lastSearch);
        QFETCH(bool, needsRefresh);
        QFETCH(bool, filterOpen);
        QFETCH(QStringList, requestedTerms);
        MakeScreen();
        AppSettings::LastSearch = QStringLiteral("pie");
        m_screen->Activate();
        // Three messages make up one complete first visit: "new" and two "results". Leaving
        // earlier would mix its messages with those of the second visit.
        QTRY_COMPARE(m_messages->Log.size(), 3);
        if (filterOpen)
            m_screen->SetCurrentState(SearchViewModel::FilterOpenState);
        // The same screen object is activated again below, so it has to keep its term, results and
        // panel state across this call.
        m_screen->Deactivate(false);

        AppSettings::LastSearch = lastSearch;
        AppSettings::SearchNeedsRefresh = needsRefresh;
        m_screen->Activate();

        // The visit is reported whether or not a search follows, which makes it a usable signal
        // for the row that expects none.
        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);
        // When a restart is expected, its "new" is awaited first. Otherwise the pot, still hidden
        // from the first visit, would satisfy the next wait before the second search had begun.
        if (requestedTerms.size() > 1)
            QTRY_COMPARE(m_messages->Log.count(QStringLiteral("new")), 2);
        QTRY_VERIFY(!m_screen->IsPotAnimationVisible());
        QCOMPARE(RequestedTerms(), requestedTerms);
        QCOMPARE(m_screen->SearchTerm(), requestedTerms.last());
        // The activation consumes the refresh request. If the flag stayed set, every later visit
        // would search again.
        QVERIFY(!AppSettings::SearchNeedsRefresh);
        // An empty search is run only on activation and says nothing to analytics.
        QCOMPARE(SearchQueries().size(),
                 requestedTerms.count(QStringLiteral("pie")) + requestedTerms.count(QStringLiteral("soup")));
        QCOMPARE(m_failures, 0);
    }

    void supersededSearchNeverFillsTheList_data()
    {
        // Both rows submit "first" and then "second" and vary only which answer comes back
        // earlier. The older one must be dropped in either order.
        QTest::addColumn<int>("firstDelay");
        QTest::addColumn<int>("secondDelay");

        QTest::newRow("older answer while the newer waits") << 100 << 600;
        QTest::newRow("older answer after the newer") << 600 << 0;
    }

    void supersededSearchNeverFillsTheList()
    {
        QFETCH(int, firstDelay);
        QFETCH(int, secondDelay);
        ActivateOnEmptySearch();
        // In the first row "first" answers after 100 and "second" after 600, so the old answer
        // arrives while the new one is awaited. In the second row "second" answers at once and
        // "first" only after 600. The fence's 1200 outlasts both.
        m_server->Route("GET", recipesPath, [firstDelay, secondDelay](const RecordedRequest &request) {
            const QByteArray query = request.RawQuery();
            // The total 99 marks the superseded answer. If it were used anywhere, the log would
            // hold "results 99" or the count would not be 40.
            if (query.contains("q=first"))
                return StandInResponse::Json(SearchPage(request, 99)).WithDelay(firstDelay);
            // The fence answers well after the older one, whatever the order before.
            const int delay = query.contains("q=second") ? secondDelay : 1200;
            return StandInResponse::Json(SearchPage(request)).WithDelay(delay);
        });
        // The whole list is recorded at each insertion. A stale page that appeared and was
        // replaced at once would slip between two polls of Shown(), but not past this.
        QStringList seen;
        connect(m_screen->RecipeListViewModel()->RecipesModel(), &QAbstractItemModel::rowsInserted, this,
                [&] { seen += Shown(); });
        // Drops the activation's messages, so the count of "new" below stands for the three
        // submissions alone.
        m_messages->Log.clear();

        Submit(QStringLiteral("first"));
        // The activation made the first request and "first" makes the second. Waiting for it
        // ensures that the older search is really under way on the server before the next term
        // replaces it.
        QVERIFY(m_server->WaitForRequests(2));
        Submit(QStringLiteral("second"));

        QTRY_VERIFY(!Shown().isEmpty() && Shown().first() == u"second-0"_qs);
        QTRY_VERIFY(!m_screen->IsPotAnimationVisible());
        QCOMPARE(Shown().size(), 15);
        // A third search with a slow answer. By the time its recipes show, the answer to "first"
        // has had time to arrive, so its absence means something.
        Submit(QStringLiteral("fence"));
        QTRY_VERIFY(!Shown().isEmpty() && Shown().first() == u"fence-0"_qs);

        QVERIFY2(!seen.join(u',').contains(u"first-"_qs), qPrintable(seen.join(u',')));
        QVERIFY(!m_messages->Log.join(u',').contains(u"results 99"_qs));
        QCOMPARE(m_messages->Log.count(QStringLiteral("new")), 3);
        QCOMPARE(m_screen->NumberOfResults(), matchCount);
        // Being superseded is not an error: the dropped search must not be reported as a failure.
        QCOMPARE(m_failures, 0);
    }

    void potIsHiddenInEveryOutcome_data()
    {
        // The columns give the server's status and total, then what the screen should hold
        // afterwards. 12 is less than a page, so all results fit in one answer.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("hasResults");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("count");

        QTest::newRow("results") << 200 << 12 << true << 0 << 12;
        QTest::newRow("no results") << 200 << 0 << false << 0 << 0;
        // The count of the search before stays; the failure is the user's alert.
        QTest::newRow("server error") << 500 << 0 << false << 1 << matchCount;
    }

    void potIsHiddenInEveryOutcome()
    {
        QFETCH(int, status);
        QFETCH(int, total);
        QFETCH(bool, hasResults);
        QFETCH(int, failures);
        QFETCH(int, count);
        ActivateOnEmptySearch();
        // Installed after the first search, so the screen already holds 40 results when the answer
        // under test arrives. The short delay keeps the search pending for a while, so the pot has
        // a period in which to show.
        m_server->Route("GET", recipesPath, [status, total](const RecordedRequest &request) {
            return status == 200 ? StandInResponse::Json(SearchPage(request, total)).WithDelay(50)
                                 : StandInResponse::Text(status, "down").WithDelay(50);
        });
        // Created once the activation's pot is hidden again, so it counts the changes of the
        // submitted search only.
        QSignalSpy pot(m_screen.get(), &SearchViewModel::IsPotAnimationVisibleChanged);

        Submit(QStringLiteral("stew"));

        // Two changes are one showing and one hiding. A path that forgot to hide the pot, for
        // instance after the 500, would stop at one and time out here.
        QTRY_COMPARE(pot.size(), 2);
        QVERIFY(!m_screen->IsPotAnimationVisible());
        QTRY_COMPARE(m_failures, failures);
        QCOMPARE(m_screen->HasResults(), hasResults);
        // HasResults is false for an empty answer and for an error alike, but the "no results"
        // view belongs to the successful empty answer alone.
        QCOMPARE(m_screen->IsNoResultsVisible(), status == 200 && !hasResults);
        QCOMPARE(m_screen->NumberOfResults(), count);
        QVERIFY(!m_screen->IsWelcomeVisible());
    }

    void clearingTheSearch_data()
    {
        // Clearing closes a panel that was used, but leaves the state null if the panel was never
        // touched, so that it isn't set to closed without need.
        QTest::addColumn<bool>("panelOpened");
        QTest::addColumn<QString>("state");

        QTest::newRow("with the panel open") << true << SearchViewModel::FilterClosedState;
        QTest::newRow("panel never opened") << false << QString();
    }

    void clearingTheSearch()
    {
        QFETCH(bool, panelOpened);
        QFETCH(QString, state);
        ActivateOnEmptySearch();
        // The panel is opened by message, as another part of the application would do it. Its own
        // messages are discarded by the clearing of the log that follows.
        if (panelOpened)
            m_events->PublishOnUIThread(FilterPanelToggleMessage{true});
        m_messages->Log.clear();
        m_server->ClearRequests();

        // The checks come right after this without waiting, so the message has to be handled
        // before the call returns. Clearing is purely local: no request is sent and nothing is
        // published.
        m_events->PublishOnUIThread(SearchClearMessage{});

        QCOMPARE(m_screen->CurrentState(), state);
        // QCOMPARE treats a null and an empty QString as equal, so the null state needs its own
        // check.
        QCOMPARE(m_screen->CurrentState().isNull(), state.isNull());
        // Null, not merely empty: an empty term is a search by filters, whereas null stands for no
        // search at all.
        QVERIFY(m_screen->SearchTerm().isNull());
        QVERIFY(Shown().isEmpty());
        QVERIFY(m_screen->IsWelcomeVisible());
        QVERIFY(!m_screen->HasResults());
        QVERIFY(!m_screen->IsNoResultsVisible());
        QVERIFY(m_messages->Log.isEmpty());
        QVERIFY(m_server->Requests().isEmpty());
    }

    void ignoredInputsChangeNothing()
    {
        MakeScreen();
        // Not active yet: a reload does nothing.
        m_screen->triggerReload();
        // Uses the screen built above. It expects exactly the messages of one first search, so a
        // reload that had acted too early would add to them.
        ActivateOnEmptySearch();
        m_messages->Log.clear();
        // The baseline after activation; no input below may raise it.
        const qsizetype requests = m_server->Requests().size();

        // A null term is dropped here, although an empty one is searched on activation.
        Submit(QString());
        // The click handler takes a QVariant, so it has to check what it holds; a plain string is
        // no filter and is ignored.
        m_screen->FilterItemClick(QVariant(u"not a filter"_qs));
        m_screen->SetCurrentState(SearchViewModel::FilterOpenState);
        m_screen->SetCurrentState(SearchViewModel::FilterOpenState);

        // Opening the panel twice refreshes the summary once.
        QCOMPARE(m_messages->Log, QStringList{QStringLiteral("results 40 found filters 0")});
        // Opening the panel refreshes the summary from what is already loaded and doesn't search.
        QCOMPARE(m_server->Requests().size(), requests);
    }

    void tappingAFilterTogglesItAndSearchesAgain()
    {
        ActivateOnEmptySearch();
        m_messages->Log.clear();
        const Filter italian = OptionFilter(QStringLiteral("cuisine"), QStringLiteral("Italian"));
        // The variant must hold a Cuisine, since that is what the click hands over. Assigning
        // through the base reference fills the fields it inherits from Filter and leaves its own
        // at their defaults.
        Cuisine cuisine;
        static_cast<Filter &>(cuisine) = italian;

        m_screen->FilterItemClick(QVariant::fromValue(cuisine));

        // Four messages: the summary with the new filter, then "new" and the two "results" of the
        // search it starts. The order shows that the panel is updated before the search, not after
        // the answer.
        QTRY_COMPARE(m_messages->Log.size(), 4);
        QCOMPARE(m_messages->Log.at(0), u"results 40 found filters 1"_qs);
        QCOMPARE(m_messages->Log.at(1), u"new"_qs);
        QVERIFY(m_server->Requests().last().RawQuery().contains("&allowedAttribute[]=cuisine%5Ecuisine-italian"));
        QCOMPARE(m_screen->CuisinesText(), u"Italian"_qs);
    }

    void dietaryPreferenceSwitchSearchesAgain()
    {
        SignIn(QStringLiteral("2"));
        MakeScreen();
        // Set on the service before activation, so the first search loads the user's diets and
        // there is something for the switch to drop.
        m_search->SetUseDietPref(true);
        ActivateOnEmptySearch();
        QCOMPARE(m_screen->DietsText(), u"vegetarian"_qs);
        QSignalSpy inverse(m_screen.get(), &SearchViewModel::UseDietPrefInverseVisibilityChanged);
        m_messages->Log.clear();

        // The second call sets the value it already has. It must neither signal nor search, which
        // is why one change and one further search are expected.
        m_screen->SetUseDietPref(false);
        m_screen->SetUseDietPref(false);

        QCOMPARE(inverse.size(), 1);
        QVERIFY(m_screen->UseDietPrefInverseVisibility());
        QTRY_COMPARE(m_messages->Log.size(), 4);
        // Switching the preference off is stated to the service explicitly, not just by leaving
        // the diet parameter out.
        QVERIFY(m_server->Requests().last().RawQuery().contains("foodfinder-apply-dietary-restrictions=no"));
        // The service dropped the user's lists with the switch.
        QVERIFY(m_screen->DietsText().isNull());
    }

    // --- The filter panel ---------------------------------------------------------------

    void summaryAndCount_data()
    {
        // values holds screen properties to set by name, and filters and disliked what the search
        // service is given. expected is compared through Differing, and nullTexts names texts that
        // must be null, which a plain comparison can't tell from empty.
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("disliked");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("nullTexts");
        QTest::addColumn<int>("count");

        // These three list texts are null as long as nothing is in their lists, unlike the other
        // texts, which are empty strings.
        const QStringList preferenceTexts{QStringLiteral("AllergiesText"), QStringLiteral("DietsText"),
                                          QStringLiteral("DislikedIngredientsText")};
        QTest::newRow("nothing set") << QVariantMap() << QStringList() << QStringList()
                                     << QVariantMap{{QStringLiteral("TastesText"), QStringLiteral("")},
                                                    {QStringLiteral("NutritionText"), QStringLiteral("")},
                                                    {QStringLiteral("CuisinesText"), QStringLiteral("")},
                                                    {QStringLiteral("CoursesText"), QStringLiteral("")},
                                                    {QStringLiteral("TechniquesText"), QStringLiteral("")},
                                                    {QStringLiteral("DietPrefText"), QStringLiteral("")},
                                                    {QStringLiteral("PrepTimeText"), QStringLiteral("")},
                                                    {QStringLiteral("PrepTimeDetailText"), QStringLiteral(": anytime")},
                                                    {QStringLiteral("TastesVisibility"), false},
                                                    {QStringLiteral("NutritionVisibility"), false},
                                                    {QStringLiteral("CuisinesVisibility"), false},
                                                    {QStringLiteral("CoursesVisibility"), false},
                                                    {QStringLiteral("TechniquesVisibility"), false},
                                                    {QStringLiteral("DietPrefVisibility"), false},
                                                    {QStringLiteral("DietsVisibility"), false},
                                                    {QStringLiteral("AllergiesVisibility"), false},
                                                    {QStringLiteral("DislikedIngredientsVisibility"), false},
                                                    {QStringLiteral("PrepTimeVisibility"), false},
                                                    {QStringLiteral("IsFilterSetVisibility"), false}}
                                     << preferenceTexts << 0;
        // The names are joined in the order chosen, and each cuisine counts as a filter of its
        // own, so the count is 2 and not 1 for the group.
        QTest::newRow("two cuisines, in the order chosen")
            << QVariantMap() << QStringList{QStringLiteral("cuisine:Italian"), QStringLiteral("cuisine:Mexican")}
            << QStringList()
            << QVariantMap{{QStringLiteral("CuisinesText"), QStringLiteral("Italian, Mexican")},
                           {QStringLiteral("CuisinesVisibility"), true},
                           {QStringLiteral("IsFilterSetVisibility"), true},
                           {QStringLiteral("CoursesText"), QStringLiteral("")}}
            << preferenceTexts << 2;
        QTest::newRow("a course and a technique")
            << QVariantMap() << QStringList{QStringLiteral("course:Dessert"), QStringLiteral("technique:Braising")}
            << QStringList()
            << QVariantMap{{QStringLiteral("CoursesText"), QStringLiteral("Dessert")},
                           {QStringLiteral("TechniquesText"), QStringLiteral("Braising")},
                           {QStringLiteral("CuisinesText"), QStringLiteral("")}}
            << preferenceTexts << 2;
        // The taste sliders rest at 3: 2 is below and reads "Less Salty", 5 is above and reads
        // "More Sour". Sweet stays at rest, so it has no text and isn't counted.
        QTest::newRow("less salty, more sour")
            << QVariantMap{{QStringLiteral("SaltyValue"), 2.0}, {QStringLiteral("SourValue"), 5.0}} << QStringList()
            << QStringList()
            << QVariantMap{{QStringLiteral("SaltyText"), QStringLiteral(": Less Salty")},
                           {QStringLiteral("SourText"), QStringLiteral(": More Sour")},
                           {QStringLiteral("SweetText"), QStringLiteral("")},
                           {QStringLiteral("TastesText"), QStringLiteral("Less Salty, More Sour")},
                           {QStringLiteral("TastesVisibility"), true},
                           {QStringLiteral("IsFilterSetVisibility"), true}}
            << preferenceTexts << 2;
        // Slider and summary word the same limit differently: ": <500/serving" beside the slider,
        // "< 500 Calories/serving" in the summary, which has to name the nutrient.
        QTest::newRow("calories and cholesterol")
            << QVariantMap{{QStringLiteral("CaloriesValue"), 500.0}, {QStringLiteral("CholesterolValue"), 20.0}}
            << QStringList() << QStringList()
            << QVariantMap{{QStringLiteral("CaloriesText"), QStringLiteral(": <500/serving")},
                           {QStringLiteral("CholesterolText"), QStringLiteral(": <20 mg/serving")},
                           {QStringLiteral("CarbsText"), QStringLiteral("")},
                           {QStringLiteral("NutritionText"),
                            QStringLiteral("< 500 Calories/serving, < 20 Cholesterol mg/serving")},
                           {QStringLiteral("NutritionVisibility"), true}}
            << preferenceTexts << 2;
        // A limit keeps its decimals only if it has any: 40.5 stays "40.5", while 10.0 is written
        // "10".
        QTest::newRow("carbs and fat") << QVariantMap{{QStringLiteral("CarbsValue"), 40.5},
                                                      {QStringLiteral("FatValue"), 10.0}}
                                       << QStringList() << QStringList()
                                       << QVariantMap{{QStringLiteral("CarbsText"),
                                                       QStringLiteral(": <40.5 g/serving")},
                                                      {QStringLiteral("FatText"), QStringLiteral(": <10 g/serving")},
                                                      {QStringLiteral("NutritionText"),
                                                       QStringLiteral("< 40.5 Carbs g/serving, < 10 Fat g/serving")}}
                                       << preferenceTexts << 2;
        // The slider's value is cut, not rounded: 7.9 becomes step 7, "< 1 hour". Rounding would
        // give step 8.
        QTest::newRow("prep time truncated to its step")
            << QVariantMap{{QStringLiteral("PrepTimeValue"), 7.9}} << QStringList() << QStringList()
            << QVariantMap{{QStringLiteral("PrepTimeText"), QStringLiteral("< 1 hour")},
                           {QStringLiteral("PrepTimeDetailText"), QStringLiteral(": < 1 hour")},
                           {QStringLiteral("PrepTimeVisibility"), true},
                           {QStringLiteral("IsFilterSetVisibility"), true}}
            << preferenceTexts << 1;
        // Step 13 is the resting one. 14 has no text, so the prep time isn't shown as set; the
        // count compares with the resting step and takes it as one filter.
        QTest::newRow("prep time outside the table")
            << QVariantMap{{QStringLiteral("PrepTimeValue"), 14.0}} << QStringList() << QStringList()
            << QVariantMap{{QStringLiteral("PrepTimeDetailText"), QStringLiteral(": ")},
                           {QStringLiteral("PrepTimeVisibility"), false},
                           {QStringLiteral("IsFilterSetVisibility"), false}}
            << (preferenceTexts + QStringList{QStringLiteral("PrepTimeText")}) << 1;
        // Each ingredient counts, and the diet line is shown, but IsFilterSetVisibility stays
        // false: it speaks for filters chosen in the panel, not for the user's stored preferences.
        // The list text puts a blank line between entries, the summary a comma.
        QTest::newRow("two disliked ingredients")
            << QVariantMap() << QStringList() << QStringList{QStringLiteral("olives"), QStringLiteral("garlic")}
            << QVariantMap{{QStringLiteral("DislikedIngredientsText"), QStringLiteral("olives\r\n\r\ngarlic")},
                           {QStringLiteral("DietPrefText"), QStringLiteral("Without olives, Without garlic")},
                           {QStringLiteral("DislikedIngredientsVisibility"), true},
                           {QStringLiteral("DietPrefVisibility"), true},
                           {QStringLiteral("IsFilterSetVisibility"), false}}
            << QStringList{QStringLiteral("AllergiesText"), QStringLiteral("DietsText")} << 2;
        QTest::newRow("an empty preference list has no text")
            << QVariantMap() << QStringList() << QStringList{}
            << QVariantMap{{QStringLiteral("DietPrefText"), QStringLiteral("")}} << preferenceTexts << 0;
    }

    void summaryAndCount()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, filters);
        QFETCH(QStringList, disliked);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, nullTexts);
        QFETCH(int, count);
        ActivateOnEmptySearch();
        // setProperty returns false for a name the class doesn't declare, so a misspelled property
        // in a row fails here instead of quietly testing nothing.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QVERIFY(m_screen->setProperty(it.key().toLatin1().constData(), it.value()));
        // Given straight to the service and not through a click, so no search starts; the screen
        // takes the filters in at updateFilterUI.
        m_search->SetAllowedFilters(Filters(filters));
        // An empty list in a row normally means the preferences were never set. The last row has
        // to set an empty list, and it is recognised by the start of its tag, so renaming that row
        // would turn it into a copy of "nothing set".
        if (!disliked.isEmpty() || QByteArray(QTest::currentDataTag()).startsWith("an empty"))
            m_search->SetDislikedIngredients(disliked);
        // Only the single message of updateFilterUI may be left for the comparison at the end.
        m_messages->Log.clear();

        m_screen->updateFilterUI();

        QCOMPARE(Differing(expected), QStringList());
        // Read directly, since Differing would accept an empty string where null is required.
        for (const QString &name : nullTexts)
            QVERIFY2(m_screen->property(name.toLatin1().constData()).toString().isNull(), qPrintable(name));
        QCOMPARE(m_screen->FilterCount(), count);
        QCOMPARE(m_messages->Log, QStringList{QStringLiteral("results 40 found filters %1").arg(count)});
    }

    void dietsAndAllergiesFollowTheDislikedIngredients()
    {
        ActivateOnEmptySearch();
        // Only ServerGetName is filled, because that is the name the summary texts are built from.
        Diet vegan;
        vegan.ServerGetName = QStringLiteral("Vegan");
        Allergy gluten;
        gluten.ServerGetName = QStringLiteral("Gluten-Free");
        Allergy dairy;
        dairy.ServerGetName = QStringLiteral("Dairy-Free");
        m_search->SetDislikedIngredients(QStringList{QStringLiteral("olives")});
        m_search->SetUserDiets(QList<Diet>{vegan});
        m_search->SetUserAllergies(QList<Allergy>{gluten, dairy});

        m_screen->updateFilterUI();

        // The summary runs ingredients, diets, allergies, and only the ingredients get "Without"
        // in front. One ingredient, one diet and two allergies make the count of 4.
        QCOMPARE(m_screen->DietPrefText(), u"Without olives, Vegan, Gluten-Free, Dairy-Free"_qs);
        QCOMPARE(m_screen->DietsText(), u"Vegan"_qs);
        QCOMPARE(m_screen->AllergiesText(), u"Gluten-Free\r\n\r\nDairy-Free"_qs);
        QCOMPARE(m_screen->FilterCount(), 4);
        QVERIFY(!m_screen->IsFilterSetVisibility());
    }

    void resets_data()
    {
        // A type of -1 marks an operation without an argument. An empty message means that no
        // confirmation may appear, confirm is the user's answer to it, and published lists what
        // the log must then hold.
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QVariantMap>("after");
        QTest::addColumn<QStringList>("filtersAfter");
        QTest::addColumn<QStringList>("published");

        // Five sliders away from their resting values: two tastes, the prep time and two nutrition
        // limits. With the three filters below that makes 8, from which the counts in the rows
        // follow.
        const QVariantMap many{{QStringLiteral("SaltyValue"), 1.0},
                               {QStringLiteral("SpicyValue"), 6.0},
                               {QStringLiteral("PrepTimeValue"), 4.0},
                               {QStringLiteral("CaloriesValue"), 600.0},
                               {QStringLiteral("FatValue"), 20.0}};
        const QStringList someFilters{QStringLiteral("cuisine:Italian"), QStringLiteral("course:Dessert"),
                                      QStringLiteral("cuisine:Thai")};

        // In this and the next four rows there is nothing to reset, so the user isn't asked and
        // nothing is published.
        QTest::newRow("tastes at 3 ask nothing")
            << QByteArray("ResetTastes") << -1 << QVariantMap() << QStringList() << QString() << false << QVariantMap()
            << QStringList() << QStringList();
        QTest::newRow("prep time at 13 asks nothing")
            << QByteArray("ResetPrepTime") << -1 << QVariantMap() << QStringList() << QString() << false
            << QVariantMap() << QStringList() << QStringList();
        // Filters of another kind are set here; they must neither cause the question nor be
        // touched.
        QTest::newRow("nutrition at no limit asks nothing")
            << QByteArray("ResetNutrition") << -1 << QVariantMap() << someFilters << QString() << false << QVariantMap()
            << someFilters << QStringList();
        QTest::newRow("diet preferences have no options")
            << QByteArray("ResetFilterOptions") << int(FilterTypes::DietPref) << QVariantMap() << someFilters
            << QString() << false << QVariantMap() << someFilters << QStringList();
        // Cuisines and a course are chosen but no technique, so the check has to look at the kind
        // asked for and not at whether the list is empty.
        QTest::newRow("techniques not chosen ask nothing")
            << QByteArray("ResetFilterOptions") << int(FilterTypes::Techniques) << QVariantMap() << someFilters
            << QString() << false << QVariantMap() << someFilters << QStringList();
        // Salty and spicy go back to 3 while the prep time stays at 4. Of the 8 filters set, 6
        // remain.
        QTest::newRow("tastes confirmed")
            << QByteArray("ResetTastes") << -1 << many << someFilters
            << "Are you sure you want to reset your taste filters?" << true
            << QVariantMap{{QStringLiteral("SaltyValue"), 3.0},
                           {QStringLiteral("SpicyValue"), 3.0},
                           {QStringLiteral("PrepTimeValue"), 4.0},
                           {QStringLiteral("SaltyText"), QStringLiteral("")}}
            << someFilters << QStringList{QStringLiteral("clear Tastes"), QStringLiteral("results 40 found filters 6")};
        QTest::newRow("prep time declined")
            << QByteArray("ResetPrepTime") << -1 << many << someFilters
            << "Are you sure you want to reset your prep time filter?" << false
            << QVariantMap{{QStringLiteral("PrepTimeValue"), 4.0},
                           {QStringLiteral("PrepTimeText"), QStringLiteral("< 25 minutes")}}
            << someFilters << QStringList();
        // The resting step is 13. No option filters are set in this row, so 5 sliders less the
        // prep time leave 4.
        QTest::newRow("prep time confirmed")
            << QByteArray("ResetPrepTime") << -1 << many << QStringList()
            << "Are you sure you want to reset your prep time filter?" << true
            << QVariantMap{{QStringLiteral("PrepTimeValue"), 13.0},
                           {QStringLiteral("PrepTimeText"), QStringLiteral("")},
                           {QStringLiteral("SaltyValue"), 1.0}}
            << QStringList()
            << QStringList{QStringLiteral("clear PrepTime"), QStringLiteral("results 40 found filters 4")};
        // The resting values mean no limit: 1100 for calories and 51 for fat. Each nutrient has
        // its own. Of 5 sliders 3 remain.
        QTest::newRow("nutrition confirmed")
            << QByteArray("ResetNutrition") << -1 << many << QStringList()
            << "Are you sure you want to reset your nutrition filters?" << true
            << QVariantMap{{QStringLiteral("CaloriesValue"), 1100.0},
                           {QStringLiteral("FatValue"), 51.0},
                           {QStringLiteral("NutritionText"), QStringLiteral("")},
                           {QStringLiteral("SpicyValue"), 6.0}}
            << QStringList()
            << QStringList{QStringLiteral("clear Nutrition"), QStringLiteral("results 40 found filters 3")};
        // Both cuisines go although the course stands between them in the list, so the removal has
        // to go by type and keep the others in order.
        QTest::newRow("cuisines confirmed keep the course")
            << QByteArray("ResetFilterOptions") << int(FilterTypes::Cuisines) << QVariantMap() << someFilters
            << "Are you sure you want to reset your cuisine filters?" << true
            << QVariantMap{{QStringLiteral("CuisinesText"), QStringLiteral("")},
                           {QStringLiteral("CoursesText"), QStringLiteral("Dessert")}}
            << QStringList{QStringLiteral("course:Dessert")}
            << QStringList{QStringLiteral("clear Cuisines"), QStringLiteral("results 40 found filters 1")};
        QTest::newRow("all declined") << QByteArray("ResetAllFilters") << -1 << many << someFilters
                                      << "Are you sure you want to reset your filters?" << false << many << someFilters
                                      << QStringList();
        // Only this reset searches again. It publishes the clearing and the summary with 0 filters
        // first, and then the three messages of a full search.
        QTest::newRow("all confirmed, then a new search")
            << QByteArray("ResetAllFilters") << -1 << many << someFilters
            << "Are you sure you want to reset your filters?" << true
            << QVariantMap{{QStringLiteral("SaltyValue"), 3.0},
                           {QStringLiteral("SpicyValue"), 3.0},
                           {QStringLiteral("PrepTimeValue"), 13.0},
                           {QStringLiteral("CaloriesValue"), 1100.0},
                           {QStringLiteral("FatValue"), 51.0},
                           {QStringLiteral("TastesText"), QStringLiteral("")},
                           {QStringLiteral("CuisinesText"), QStringLiteral("")}}
            << QStringList()
            << QStringList{QStringLiteral("clear All"), QStringLiteral("results 40 found filters 0"),
                           QStringLiteral("new"), QStringLiteral("results 40 found filters 0"),
                           QStringLiteral("results 40 found filters 0")};
    }

    void resets()
    {
        QFETCH(QByteArray, operation);
        QFETCH(int, type);
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, filters);
        QFETCH(QString, message);
        QFETCH(bool, confirm);
        QFETCH(QVariantMap, after);
        QFETCH(QStringList, filtersAfter);
        QFETCH(QStringList, published);
        ActivateOnEmptySearch();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QVERIFY(m_screen->setProperty(it.key().toLatin1().constData(), it.value()));
        m_search->SetAllowedFilters(Filters(filters));
        // Brings the screen's texts and count in line with the filters just set, since the reset
        // starts from a panel that shows them.
        m_screen->updateFilterUI();
        m_messages->Log.clear();

        // The operation is called by name, as QML would, so it must be known to the meta-object
        // system. Q_ARG is matched by the type's name, hence the enum in its full spelling.
        if (type < 0)
            QVERIFY(QMetaObject::invokeMethod(m_screen.get(), operation.constData()));
        else
            QVERIFY(QMetaObject::invokeMethod(m_screen.get(), operation.constData(),
                                              Q_ARG(Orzola::Enumerations::FilterTypes, FilterTypes(type))));

        const auto alerts = m_dialogs->All<ResetFilterAlertViewModel>();
        if (message.isEmpty()) {
            QVERIFY(alerts.isEmpty());
        } else {
            QCOMPARE(alerts.size(), 1);
            QCOMPARE(alerts.first()->MessageText(), message);
            // While the question is open nothing has been announced: the reset waits for the
            // answer.
            QVERIFY(m_messages->Log.isEmpty());
            if (confirm)
                alerts.first()->Confirm();
            else
                alerts.first()->Close();
            // A declined reset publishes nothing, so the next comparison would hold at once.
            // Waiting for the dialog to go ensures the answer has been taken in before anything is
            // checked.
            QTRY_VERIFY(!m_dialogs->IsVisible(alerts.first().get()));
        }
        QTRY_COMPARE(m_messages->Log, published);
        QCOMPARE(Differing(after), QStringList());
        QStringList names;
        // Writes the filters back in the "type:name" form that Filters reads, so that the rows can
        // state both sides alike, order included.
        for (const Filter &filter : m_search->AllowedFilters())
            names.append(filter.Type + u':' + filter.Name);
        QCOMPARE(names, filtersAfter);
        QCOMPARE(m_failures, 0);
    }

    void filterOptionsLoadOnce_data()
    {
        // options is how many the list should hold afterwards, chosen the ids the first load
        // reports as already selected, and requests how often the server may be asked in both
        // loads together.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<int>("requests");

        // It has two cuisines, one technique and no "course" entry at all. The line breaks fall
        // between JSON tokens, where they are plain whitespace.
        const QByteArray vocabulary = R"({"en-US": {"cuisine": [{"id": "cuisine-italian", "name": "Italian",
            "type": "cuisine"}, {"id": "cuisine-thai", "name": "Thai", "type": "cuisine"}],
            "technique": [{"id": "t-b", "name": "Braising", "type": "technique"}]}})";
        QTest::newRow("cuisines, then nothing new")
            << int(FilterTypes::Cuisines) << vocabulary << 2 << QStringList{QStringLiteral("cuisine-thai")} << 1;
        // Nothing chosen is an empty list, not a missing one: the first load still returns a
        // value.
        QTest::newRow("techniques") << int(FilterTypes::Techniques) << vocabulary << 1 << QStringList() << 1;
        // The service keeps its vocabulary; the screen asks it again, so the second call reports too.
        QTest::newRow("an absent list leaves the options empty")
            << int(FilterTypes::Courses) << vocabulary << 0 << QStringList{QStringLiteral("course-dessert")} << 1;
    }

    void filterOptionsLoadOnce()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(int, options);
        QFETCH(QStringList, chosen);
        QFETCH(int, requests);
        m_server->Route("GET", metadataPath, StandInResponse::Json(answer));
        // The screen isn't activated, so no recipe search runs and the metadata request is the
        // only one the server can see.
        MakeScreen();
        m_search->SetAllowedFilters(Filters({QStringLiteral("cuisine:Thai"), QStringLiteral("course:Dessert")}));
        const FilterTypes kind = FilterTypes(type);

        // A result with a value says that the options were taken in now and names those to select.
        // One without a value says that there was nothing to do.
        const std::optional<QList<Filter>> first = Await(m_screen->LoadFilterOptionsAsync(kind));
        const std::optional<QList<Filter>> second = Await(m_screen->LoadFilterOptionsAsync(kind));

        QVERIFY(first.has_value());
        QStringList ids;
        for (const Filter &filter : *first)
            ids.append(filter.Id);
        QCOMPARE(ids, chosen);
        // Only the list of the requested kind is measured; a kind that is neither cuisines nor
        // techniques is taken as courses.
        const qsizetype listed = kind == FilterTypes::Cuisines     ? m_screen->Cuisines().size()
                                 : kind == FilterTypes::Techniques ? m_screen->Techniques().size()
                                                                   : m_screen->Courses().size();
        QCOMPARE(listed, options);
        // A filled list isn't loaded again. With no courses in the vocabulary the list stays
        // empty, so the second call tries again, yet the number of requests remains 1.
        QCOMPARE(second.has_value(), options == 0);
        QCOMPARE(m_server->Requests().size(), requests);
        // The other kinds load nothing.
        QVERIFY(!Await(m_screen->LoadFilterOptionsAsync(FilterTypes::Tastes)).has_value());
        QCOMPARE(m_server->Requests().size(), requests);
    }

    void pageLoadOfOptions_data()
    {
        // result is the text the script leaves behind: the chosen ids joined by commas, or "null"
        // if the load failed.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("failures");

        QTest::newRow("chosen cuisines") << 200 << "cuisine-thai" << 0;
        QTest::newRow("failed load opens with nothing chosen") << 500 << "null" << 1;
    }

    void pageLoadOfOptions()
    {
        QFETCH(int, status);
        QFETCH(QString, result);
        QFETCH(int, failures);
        m_server->Route("GET", metadataPath,
                        status == 200 ? StandInResponse::Json(R"({"en-US": {"cuisine": [{"id": "cuisine-thai",
                                            "name": "Thai", "type": "cuisine"}]}})")
                                      : StandInResponse::Text(status, "down"));
        MakeScreen();
        m_search->SetAllowedFilters(Filters({QStringLiteral("cuisine:Thai")}));
        // As the page calls it: from script, awaiting the task with then().
        QQmlEngine::setObjectOwnership(m_screen.get(), QQmlEngine::CppOwnership);
        QJSValue global = m_engine.globalObject();
        // newQObject would otherwise leave a screen without a parent to the script engine's
        // garbage collector, while m_screen owns it too. The ownership set above prevents a second
        // deletion.
        global.setProperty(QStringLiteral("screen"), m_engine.newQObject(m_screen.get()));
        // "pending" can't be confused with either outcome, so a promise that never settles shows
        // up as a timeout with this text.
        global.setProperty(QStringLiteral("result"), QJSValue(QStringLiteral("pending")));

        const QJSValue called = m_engine.evaluate(
            QStringLiteral("screen.LoadFilterOptions(3).then(filters => {"
                           " result = filters === null ? 'null' : filters.map(f => f.Id).join(','); })"));

        // Catches a missing method or a script error at once. The promise itself settles later, in
        // the event loop that the next check keeps running.
        QVERIFY2(!called.isError(), qPrintable(called.toString()));
        QTRY_COMPARE(global.property(QStringLiteral("result")).toString(), result);
        // The failed load is reported to the user once and the script still gets its answer, so
        // the page can open.
        QCOMPARE(m_failures, failures);
    }

    // The session ends while the results are shown; signed in again from the notice, the search
    // runs again for the new session, which the results' Zofs belong to, and it is still the one
    // visit.
    void signingInAgainFromTheNoticeSearchesAgain()
    {
        // The user must be stored before the screen is built and activated, as the session that is
        // ended below is this one.
        SignIn(QString());
        AppSettings::LastSearch = QStringLiteral("pie");
        MakeScreen();
        OfferSignInAlert();
        m_container->Instance(std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container));
        m_container->PerRequest<SessionEndedAlertViewModel>();
        m_screen->Activate();
        // The first visit has to be finished, with its one "pie" request, before the session ends.
        // Otherwise the second request couldn't be attributed to the new sign-in.
        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Search")});
        QTRY_VERIFY(!m_screen->IsPotAnimationVisible());
        QCOMPARE(RequestedTerms(), QStringList{QStringLiteral("pie")});

        // The steps depend on each other: ending the session brings up the notice, its SignIn
        // brings up the login alert, and the search follows only after a user has been signed in
        // and that alert closed.
        Await(m_auth->EndSessionAsync());
        QTRY_COMPARE(m_dialogs->All<SessionEndedAlertViewModel>().size(), 1);
        m_dialogs->Last<SessionEndedAlertViewModel>()->SignIn();
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        User again;
        again.Username = QStringLiteral("cook");
        again.Email = QStringLiteral("cook@example.org");
        again.Token = QStringLiteral("token-of-the-new-session");
        again.AuthenticationProviderName = QStringLiteral("orzola");
        // The new user is set directly on the authentication service, without filling in the
        // alert. Closing the alert afterwards lets the waiting flow go on and find the new
        // session.
        Await(m_auth->ReplaceSignedInUserAsync(again));
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        QTRY_COMPARE(RequestedTerms(), (QStringList{QStringLiteral("pie"), QStringLiteral("pie")}));
        // The same term alone wouldn't prove much; the token shows that the repeated search was
        // made for the new session.
        QCOMPARE(m_server->Requests().last().Header("X-Orzola-Auth-Token"), QByteArray("token-of-the-new-session"));
        QTRY_VERIFY(!m_screen->IsPotAnimationVisible());
        QVERIFY(m_screen->ZoffViewModel()->IsUserLoggedIn());
        QCOMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Search")});
        QCOMPARE(m_failures, 0);
    }

private:
    // Stores a user row and nothing else, without contacting the server. Tests call it before
    // MakeScreen, so the authentication service finds the user when it starts.
    void SignIn(const QString &diets)
    {
        User user;
        user.Username = QStringLiteral("cook");
        user.Email = QStringLiteral("cook@example.org");
        user.Token = QStringLiteral("token-of-cook");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Diets = diets;
        Await(m_repository->InsertAsync(user));
    }

    // Builds the screen over what init prepared. The authentication and search services are shared
    // with it, so a test can change filters or the session through m_search and m_auth and the
    // screen works with the same objects.
    void MakeScreen()
    {
        m_auth = std::make_shared<AuthenticationService>(m_events.get(), m_repository, m_platform);
        const std::shared_ptr<AuthenticationService> auth = m_auth;
        m_search = std::make_shared<SearchService>(auth, m_events.get(), m_platform, m_repository);
        auto navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container);
        m_screen = std::make_unique<SearchViewModel>(
            navigation, auth, m_events, std::make_shared<CollectionsService>(auth, m_events.get(), m_platform),
            m_analytics, m_search, m_platform, m_repository, std::make_shared<MetadataService>(m_platform));
    }

    // The first visit searches by the filters alone; the screen is active afterwards.
    void ActivateOnEmptySearch()
    {
        // A screen the test has already built is kept, along with what was set on its services.
        // The log must still be empty and the last search unset, or the count of three messages
        // won't fit.
        if (!m_screen)
            MakeScreen();
        m_screen->Activate();
        QTRY_COMPARE(m_messages->Log.size(), 3);
        QTRY_VERIFY(!m_screen->IsPotAnimationVisible());
    }

    // The properties whose values are not the expected ones, with what they hold.
    QStringList Differing(const QVariantMap &expected) const
    {
        QStringList differing;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // An unknown name gives an invalid variant, which differs from the expected value, so
            // a misspelled property is reported as well.
            const QVariant actual = m_screen->property(it.key().toLatin1().constData());
            if (actual != it.value())
                differing.append(it.key() + QStringLiteral(" is ") + actual.toString());
        }
        return differing;
    }

    // Takes the route of a term entered in the header. AppSettings::LastSearch isn't changed by
    // it.
    void Submit(const QString &term) { m_events->PublishOnUIThread(SearchSubmittedMessage{term}); }

    // The ids carry the term and the position, as in "pie-15", so they reveal both which search
    // filled the list and which page an entry came from.
    QStringList Shown()
    {
        QStringList ids;
        for (const auto &recipe : m_screen->RecipeListViewModel()->Recipes())
            ids.append(recipe->ServerId());
        return ids;
    }

    // One entry per recorded request, in order of arrival and repeats included. A request without
    // q, such as one for metadata, would add an empty entry.
    QStringList RequestedTerms() const
    {
        QStringList terms;
        for (const RecordedRequest &request : m_server->Requests())
            terms.append(QUrlQuery(QString::fromLatin1(request.RawQuery())).queryItemValue(QStringLiteral("q")));
        return terms;
    }

    // Page visits are kept apart from these events, so the list tells which terms were reported as
    // queries and nothing else.
    QStringList SearchQueries() const
    {
        QStringList labels;
        for (const AnalyticsEvent &event : m_analytics->Events) {
            if (event.Action == QLatin1String("Search Query"))
                labels.append(event.Label);
        }
        return labels;
    }

    // The event bus is given only the raw pointer; this member keeps the log alive while messages
    // are delivered.
    std::unique_ptr<MessageLog> m_messages;
    std::shared_ptr<SearchService> m_search;
    // Declared last, so that it would also be destroyed before the service above it if cleanup had
    // not already released both.
    std::unique_ptr<SearchViewModel> m_screen;
};

// Supplies main with an application object, which the event loop behind the QTRY waits needs. The
// class with Q_OBJECT is defined in a source file, so its moc output is included below it.
QTEST_MAIN(SearchViewModelTest)
#include "SearchViewModelTest.moc"
