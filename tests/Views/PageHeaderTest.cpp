#include "Views/UserControls/PageHeader.h"
#include "Models/Messages/FilterPanelCloseMessage.h"
#include "Models/Messages/FilterPanelToggleMessage.h"
#include "Models/Messages/SearchClearMessage.h"
#include "Models/Messages/SearchNewMessage.h"
#include "Models/Messages/SearchResultsMessage.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/IHandle.h"
#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "Services/HomeFeed/SignedInHome.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Search/SearchService.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "Views/Helpers/SubmissionGuard.h"
#include "standin/StandInServer.h"

#include <QLocale>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Orzola;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Views::Helpers::SubmissionGuard;
using Orzola::Views::UserControls::PageHeader;

namespace {

constexpr char suggestPath[] = "/mapi/v6/suggest";

// What the header publishes, in order.
class Listener : public QObject,
                 public Mvvm::IHandle<SearchSubmittedMessage>,
                 public Mvvm::IHandle<SearchClearMessage>,
                 public Mvvm::IHandle<FilterPanelToggleMessage>,
                 public Mvvm::IHandle<ServerErrorMessage>
{
public:
    void Handle(const SearchSubmittedMessage &message) override
    {
        Heard.append(QStringLiteral("submitted:") + message.QueryText);
    }
    void Handle(const SearchClearMessage &) override { Heard.append(QStringLiteral("clear")); }
    void Handle(const FilterPanelToggleMessage &message) override
    {
        Heard.append(message.IsVisible ? QStringLiteral("panel:open") : QStringLiteral("panel:closed"));
    }
    // The search service publishes to the same aggregator, so an error it reports would be
    // recorded here too.
    void Handle(const ServerErrorMessage &) override { Heard.append(QStringLiteral("server-error")); }

    // One list for the different kinds, so a single comparison checks kind, content and order
    // together.
    QStringList Heard;
};

} // namespace

class PageHeaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The expected count texts use American digit grouping, as in 2,147m+, so they must not
        // depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_server.Start());
        // The address is known only once the server has started, and it has to be set before init
        // makes the first search service.
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        QVERIFY(m_home.IsValid());
    }

    void init()
    {
        // This setting is static and outlives a test, so a term left by one would show up in the
        // next one's header.
        AppSettings::LastSearch = QString();
        m_server.Route("GET", suggestPath, [](const RecordedRequest &request) {
            // The answer to chicken holds the typed text itself, a variant in other case and an
            // ingredient, which the suggestion tests tell apart. Any other text gets the single
            // suggestion pie.
            if (request.RawQuery() == "q=chicken") {
                return StandInResponse::Json(
                    R"({"searches": ["chicken", "Chicken", "chicken soup"], "ingredients": ["chicken breast"]})");
            }
            return StandInResponse::Json(R"({"searches": ["pie"], "ingredients": []})");
        });
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_aggregator = std::make_shared<Mvvm::EventAggregator>();
        m_container->Instance(m_aggregator);
        m_service = std::make_shared<SearchService>(m_home.SignIn(std::nullopt), m_aggregator.get(),
                                                    std::make_shared<Testing::FixedPlatformService>(),
                                                    std::make_shared<Repository>());
        m_container->Instance<ISearchService>(m_service);
        // Installed before a header exists, as the header is given neither the aggregator nor the
        // search service directly.
        Mvvm::IoC::SetContainer(m_container);
        m_listener = std::make_unique<Listener>();
        m_aggregator->Subscribe(m_listener.get());
        m_window = std::make_unique<QQuickWindow>();
        // Comes last so that each test counts its requests from zero.
        m_server.ClearRequests();
    }

    void cleanup()
    {
        // The header goes first, while its window, the service and the container are still there.
        m_header.reset();
        m_window.reset();
        m_listener.reset();
        m_service.reset();
        Mvvm::IoC::SetContainer(nullptr);
    }

    // Below 1,000, negatives included, the number stands as it is. From 1,000 to 9,999 it is given
    // in thousands, rounded to one decimal with a zero decimal dropped: 1,250 is 1.25 and reads
    // 1.3k+, 9,960 is 9.96 and reads 10k+. From 10,000 on whole thousands are cut off, not
    // rounded, so 10,999 reads 10k+, and from 1,000,000 on the same holds for millions.
    void countsReadAsLowerBounds_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");

        QTest::newRow("negative") << -1500 << "-1500";
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("1,000") << 1000 << "1k+";
        QTest::newRow("1,234 to one decimal") << 1234 << "1.2k+";
        QTest::newRow("1,250 rounds up") << 1250 << "1.3k+";
        QTest::newRow("9,960 rounds to ten") << 9960 << "10k+";
        QTest::newRow("9,999") << 9999 << "10k+";
        QTest::newRow("10,000") << 10000 << "10k+";
        QTest::newRow("10,999 truncates") << 10999 << "10k+";
        QTest::newRow("123,456") << 123456 << "123k+";
        QTest::newRow("999,999") << 999999 << "999k+";
        QTest::newRow("1,000,000") << 1000000 << "1m+";
        QTest::newRow("1,999,999") << 1999999 << "1m+";
        // The largest 32-bit int: 2,147 whole millions, with the thousands separator kept.
        QTest::newRow("largest") << 2147483647 << "2,147m+";
    }

    void countsReadAsLowerBounds()
    {
        QFETCH(int, number);
        QFETCH(QString, text);

        QCOMPARE(PageHeader::getReadableNumberString(number), text);
    }

    void aSubmissionIsHeldForItsSpan()
    {
        // TryBegin starts the span and is refused until it has run out. The guard then frees
        // itself, with no call to end it, and can be taken again.
        SubmissionGuard guard(std::chrono::milliseconds(80));
        QVERIFY(!guard.IsHolding());

        QVERIFY(guard.TryBegin());
        QVERIFY(guard.IsHolding());
        QVERIFY(!guard.TryBegin());

        QTRY_VERIFY(!guard.IsHolding());
        QVERIFY(guard.TryBegin());
    }

    // The singular is used at exactly 1, so 0 reads FILTERS and RESULTS. The button is orange only
    // above zero.
    void filterCountsGiveTheButtonItsLook_data()
    {
        QTest::addColumn<int>("filterCount");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<bool>("orange");
        QTest::addColumn<int>("resultCount");
        QTest::addColumn<QString>("resultCountText");
        QTest::addColumn<QString>("resultText");

        QTest::newRow("none") << 0 << "0"
                              << "FILTERS" << false << 1234 << "1.2k+"
                              << "RESULTS";
        QTest::newRow("one") << 1 << "1"
                             << "FILTER" << true << 1 << "1"
                             << "RESULT";
        QTest::newRow("two") << 2 << "2"
                             << "FILTERS" << true << 0 << "0"
                             << "RESULTS";
        // A negative filter count is treated as 0: text 0, plural, not orange.
        QTest::newRow("below zero") << -1 << "0"
                                    << "FILTERS" << false << 2 << "2"
                                    << "RESULTS";
    }

    void filterCountsGiveTheButtonItsLook()
    {
        QFETCH(int, filterCount);
        QFETCH(QString, countText);
        QFETCH(QString, filterText);
        QFETCH(bool, orange);
        QFETCH(int, resultCount);
        QFETCH(QString, resultCountText);
        QFETCH(QString, resultText);
        PageHeader &header = LoadedHeader();

        // The texts are compared right after this call, so the header must have handled the
        // message by the time it returns.
        m_aggregator->PublishOnUIThread(SearchResultsMessage{filterCount, true, resultCount});

        QCOMPARE(header.FilterCountText(), countText);
        QCOMPARE(header.FilterText(), filterText);
        QCOMPARE(header.IsFilterOrange(), orange);
        QCOMPARE(header.ResultCountText(), resultCountText);
        QCOMPARE(header.ResultText(), resultText);
    }

    void theSummaryShowsOncePerNewSearchForThreeSeconds()
    {
        PageHeader &header = LoadedHeader();
        QSignalSpy shown(&header, &PageHeader::IsFilterSummaryShownChanged);

        // Without a new search before it, a result leaves the summary hidden.
        m_aggregator->PublishOnUIThread(SearchResultsMessage{1, true, 20});
        QVERIFY(!header.IsFilterSummaryShown());

        // Arms the summary for one result: the next one shows it and the one after that does not
        // show it again. The signal therefore fires exactly twice, once for showing and once for
        // hiding.
        m_aggregator->PublishOnUIThread(SearchNewMessage{});
        m_aggregator->PublishOnUIThread(SearchResultsMessage{1, true, 15});
        QVERIFY(header.IsFilterSummaryShown());
        m_aggregator->PublishOnUIThread(SearchResultsMessage{1, true, 15});

        // The two seconds on top leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!header.IsFilterSummaryShown(), PageHeader::FilterSummaryMs + 2000);
        QCOMPARE(shown.size(), 2);
    }

    void resultsPutTheSearchedTermBackIntoTheBox()
    {
        PageHeader &header = LoadedHeader();
        QSignalSpy reset(&header, &PageHeader::searchTextReset);
        // Set after the header has loaded, so the single reset counted below comes from the
        // results and not from loading.
        AppSettings::LastSearch = QStringLiteral("tart");

        m_aggregator->PublishOnUIThread(SearchResultsMessage{0, true, 3});

        QCOMPARE(reset.size(), 1);
        QCOMPARE(reset.first().first().toString(), QStringLiteral("tart"));
        // Putting the term back does not count as typing: no suggestions are asked for.
        QCOMPARE(m_server.Requests().size(), 0);
    }

    void suggestionsLeaveOutTheTypedTextOnly()
    {
        PageHeader &header = LoadedHeader();
        QSignalSpy changed(&header, &PageHeader::SuggestionsChanged);

        header.controlsSearchBox_TextChanged(QStringLiteral("chicken"));

        QVERIFY(changed.wait());
        // Only the exact text is left out, so Chicken stays. Searches come before ingredients, in
        // the server's order.
        QCOMPARE(header.Suggestions(), (QStringList{QStringLiteral("Chicken"), QStringLiteral("chicken soup"),
                                                    QStringLiteral("chicken breast")}));
        QCOMPARE(AppSettings::LastSearch, QStringLiteral("chicken"));
        QCOMPARE(m_server.Requests().first().Target, QByteArray(suggestPath) + "?q=chicken");
    }

    void aLateAnswerOfAnEarlierTextIsNotShown()
    {
        // Replaces the route from init. Only the answer to pi is held back, by 300 ms, so it
        // arrives after the one to pie; the wait of 600 ms further down outlasts that delay.
        m_server.Route("GET", suggestPath, [](const RecordedRequest &request) {
            const StandInResponse answer = StandInResponse::Json(R"({"searches": ["pie crust"], "ingredients": []})");
            return request.RawQuery() == "q=pi" ? answer.WithDelay(300) : answer;
        });
        PageHeader &header = LoadedHeader();
        QSignalSpy changed(&header, &PageHeader::SuggestionsChanged);

        header.controlsSearchBox_TextChanged(QStringLiteral("pi"));
        // Makes sure the first request is really on its way before the text changes; otherwise
        // there might be no late answer to ignore.
        QVERIFY(m_server.WaitForRequests(1));
        header.controlsSearchBox_TextChanged(QStringLiteral("pie"));
        QVERIFY(changed.wait());
        QCOMPARE(header.Suggestions(), QStringList{QStringLiteral("pie crust")});

        // The first answer arrives and changes nothing.
        QVERIFY(!changed.wait(600));
        QCOMPARE(header.Suggestions(), QStringList{QStringLiteral("pie crust")});
    }

    void aFailedSuggestionRequestKeepsTheListWithoutAnAlert()
    {
        PageHeader &header = LoadedHeader();
        QSignalSpy changed(&header, &PageHeader::SuggestionsChanged);
        header.controlsSearchBox_TextChanged(QStringLiteral("chicken"));
        QVERIFY(changed.wait());
        // Switched only after a first success, so that the header has three suggestions to keep.
        m_server.Route("GET", suggestPath, StandInResponse::Text(500, "down"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("suggestions could not be fetched")));
        header.controlsSearchBox_TextChanged(QStringLiteral("chickens"));
        QVERIFY(m_server.WaitForRequests(2));
        QTRY_VERIFY(m_listener->Heard.isEmpty() && m_server.Requests().size() == 2);
        // The server having the request does not mean the header has its answer; this gives the
        // failure time to arrive before the checks.
        QTest::qWait(100);

        QCOMPARE(header.Suggestions().size(), 3);
        QVERIFY(!m_listener->Heard.contains(QStringLiteral("server-error")));
    }

    void clearingTheBoxPublishesAClearAndClosesTheList()
    {
        PageHeader &header = LoadedHeader();
        QSignalSpy changed(&header, &PageHeader::SuggestionsChanged);
        header.controlsSearchBox_TextChanged(QStringLiteral("chicken"));
        QVERIFY(changed.wait());
        // Brings up the summary first, so that the clearing below has something to hide.
        m_aggregator->PublishOnUIThread(SearchNewMessage{});
        m_aggregator->PublishOnUIThread(SearchResultsMessage{0, true, 2});
        QVERIFY(header.IsFilterSummaryShown());

        header.controlsSearchBox_TextChanged(QString());

        // Compares the whole list, so an empty text counts as a clear only and not as a submission
        // as well.
        QCOMPARE(m_listener->Heard, QStringList{QStringLiteral("clear")});
        // Empty, not null: the next visit of the search page then runs the filters-only search.
        QCOMPARE(AppSettings::LastSearch, QString());
        // Needed beside the comparison above, because a null and an empty QString compare equal.
        QVERIFY(!AppSettings::LastSearch.isNull());
        QVERIFY(header.Suggestions().isEmpty());
        QVERIFY(!header.IsFilterSummaryShown());
    }

    // A chosen suggestion wins over the typed text: chick with chicken soup submits chicken soup.
    // With nothing chosen the typed text is sent, and with both empty nothing is published.
    void submissionsPublishTheChoiceOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<QString>("lastSearch");

        QTest::newRow("chosen suggestion")
            << "chick"
            << "chicken soup" << QStringList{QStringLiteral("submitted:chicken soup")} << "chicken soup";
        QTest::newRow("typed query") << "tart"
                                     << "" << QStringList{QStringLiteral("submitted:tart")} << "tart";
        QTest::newRow("empty query") << ""
                                     << "" << QStringList{} << "";
    }

    void submissionsPublishTheChoiceOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QStringList, heard);
        QFETCH(QString, lastSearch);
        PageHeader &header = LoadedHeader();
        // An empty text is not passed on, since it would publish a clear and the last row expects
        // no message.
        if (!typed.isEmpty()) {
            header.controlsSearchBox_TextChanged(typed);
        }

        header.controlsSearchBox_QuerySubmitted(typed, chosen);
        // The same choice again at once (a click after Enter), then the text it puts in the box.
        header.controlsSearchBox_QuerySubmitted(typed, chosen);
        // Counted here, so that requests for the typed text are left out and only the next call
        // could add one.
        const qsizetype asked = m_server.Requests().size();
        // A text change straight after a submission is expected to be ignored. In the typed-query
        // row it is an empty text, yet no clear may be heard and the last search must stay tart.
        header.controlsSearchBox_TextChanged(chosen);

        QCOMPARE(m_listener->Heard, heard);
        QCOMPARE(AppSettings::LastSearch, lastSearch);
        QVERIFY(header.Suggestions().isEmpty());
        QCOMPARE(m_server.Requests().size(), asked);
    }

    void theFilterButtonTogglesThePanel()
    {
        PageHeader &header = LoadedHeader();

        // Three taps open, close and open the panel. The first focus on the box then closes it and
        // the second finds it closed and publishes nothing, so the next tap opens it again.
        header.filterBtn_Tapped();
        header.filterBtn_Tapped();
        header.filterBtn_Tapped();
        header.controlsSearchBox_GotFocus();
        header.controlsSearchBox_GotFocus();
        header.filterBtn_Tapped();
        // Tells the header that the panel was closed elsewhere. It publishes nothing in reply but
        // takes note, so the last tap opens the panel; otherwise it would be heard as closed.
        m_aggregator->PublishOnUIThread(FilterPanelCloseMessage{});
        header.filterBtn_Tapped();

        QCOMPARE(m_listener->Heard, (QStringList{QStringLiteral("panel:open"), QStringLiteral("panel:closed"),
                                                 QStringLiteral("panel:open"), QStringLiteral("panel:closed"),
                                                 QStringLiteral("panel:open"), QStringLiteral("panel:open")}));
    }

    void onlyAShownSearchHeaderListens()
    {
        PageHeader &titleOnly = LoadedHeader(false);
        m_aggregator->PublishOnUIThread(SearchResultsMessage{2, true, 40});
        QCOMPARE(titleOnly.ResultCountText(), QString());

        // Replaces the header held by the test, so `titleOnly` must not be used from here on.
        PageHeader &search = LoadedHeader();
        // Out of its window the header stops listening and misses the next message. Once back it
        // listens again, but only the message published after that gives it a count.
        search.setParentItem(nullptr);
        QTRY_VERIFY(!search.window());
        m_aggregator->PublishOnUIThread(SearchResultsMessage{2, true, 40});
        QCOMPARE(search.ResultCountText(), QString());

        search.setParentItem(m_window->contentItem());
        QTRY_VERIFY(search.IsListening());
        m_aggregator->PublishOnUIThread(SearchResultsMessage{2, true, 40});
        QCOMPARE(search.ResultCountText(), QStringLiteral("40"));
    }

    void aLoadedHeaderShowsTheLastSearch()
    {
        AppSettings::LastSearch = QStringLiteral("soup");
        // Built by hand because LoadedHeader returns after loading, too late for the spy: it has
        // to be connected before the header gets its parent.
        m_header = std::make_unique<PageHeader>();
        m_header->SetIsSearchVisible(true);
        QSignalSpy reset(m_header.get(), &PageHeader::searchTextReset);

        m_header->setParentItem(m_window->contentItem());

        QVERIFY(reset.wait());
        QCOMPARE(reset.first().first().toString(), QStringLiteral("soup"));
    }

private:
    // Makes a new header in the window and returns when it is ready. The reference holds until the
    // next call or cleanup, as each call destroys the header before it.
    PageHeader &LoadedHeader(bool searchVisible = true)
    {
        m_header = std::make_unique<PageHeader>();
        m_header->SetIsSearchVisible(searchVisible);
        // This parent is only the visual one; the unique_ptr still owns the header.
        m_header->setParentItem(m_window->contentItem());
        // Loaded on the next turn of the event loop, as a page's header is.
        QCoreApplication::processEvents();
        if (searchVisible) {
            // The macro contains a plain return, which does not compile in a function returning a
            // reference, hence the lambda. On a timeout the test is marked as failed but runs on.
            // A header without its search box does not listen, so it is not waited for.
            [this] { QTRY_VERIFY(m_header->IsListening()); }();
        }
        return *m_header;
    }

    // The home and the server serve the whole run; the members below them are made anew for each
    // test.
    Testing::SignedInHome m_home;
    Testing::StandInServer m_server;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Mvvm::EventAggregator> m_aggregator;
    std::shared_ptr<SearchService> m_service;
    std::unique_ptr<Listener> m_listener;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PageHeader> m_header;
};

QTEST_MAIN(PageHeaderTest)
#include "PageHeaderTest.moc"
