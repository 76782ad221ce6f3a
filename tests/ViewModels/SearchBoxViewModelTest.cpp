#include "ViewModels/Partials/SearchBoxViewModel.h"

#include "Infrastructure/Storage/Db.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Search/SearchService.h"
#include "Services/Server/FixedPlatformService.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/TemporaryHome.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::Testing::TemporaryHome;
using Orzola::ViewModels::Partials::SearchBoxViewModel;

namespace {

constexpr char suggestPath[] = "/mapi/v6/suggest";
// "apple" is among the searches on purpose: it equals the term most tests type, so it must be
// missing from the list.
const QByteArray answer = R"({"searches": ["apple pie", "apple", "apple cake"], "ingredients": ["apple juice"]})";

QStringList Listed(const SearchBoxViewModel &box)
{
    QStringList listed;
    for (const QString &suggestion : box.Suggestions())
        listed.append(suggestion);
    return listed;
}

// The queries as they were sent, undecoded and in the order the server recorded them.
QList<QByteArray> Queries(const StandInServer &server)
{
    QList<QByteArray> queries;
    for (const RecordedRequest &request : server.Requests())
        queries.append(request.RawQuery());
    return queries;
}

// Warnings of the box, kept while QtTest's own handler still sees every message.
QStringList g_warnings;
// A Qt message handler is a plain function and can't carry state of its own, hence the globals.
QtMessageHandler g_previousHandler = nullptr;

void RecordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Other categories may warn during the same test, so only the box's own are kept. qstrcmp also
    // accepts a null category.
    if (type == QtWarningMsg && qstrcmp(context.category, "orzola.searchbox") == 0)
        g_warnings.append(message);
    // Every message is passed on, because QtTest's handler must see the warning that
    // ignoreMessage() announced.
    g_previousHandler(type, context, message);
}

} // namespace

class SearchBoxViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        // The address is known once the server has started. Its path and the service's "suggest"
        // together make up suggestPath.
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        // The socket doesn't exist, so nothing in the run can reach the desktop's session bus
        // through this address.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orzola-test-bus");
    }

    void init()
    {
        // Set again for each test, because some tests replace this route on the shared server.
        m_server.Route("GET", suggestPath, StandInResponse::Json(answer));
        m_home = std::make_unique<TemporaryHome>();
        QVERIFY(m_home->IsValid());
        Db::SetFolder(m_home->FilePath(QStringLiteral("db")));
        Await(Db::CreateDbAsync());
        m_repository = std::make_shared<Repository>();
        m_platform = std::make_shared<FixedPlatformService>();
        m_aggregator = std::make_unique<Mvvm::EventAggregator>();
        // The services get the aggregator as a raw pointer, so it must outlive them. cleanup()
        // releases the box and the service before the next init() replaces it.
        auto auth = std::make_shared<AuthenticationService>(m_aggregator.get(), m_repository, m_platform);
        m_service = std::make_shared<SearchService>(auth, m_aggregator.get(), m_platform, m_repository);
        m_box = std::make_unique<SearchBoxViewModel>(m_service);
        // Each test counts requests from zero, whatever building the services may have sent.
        m_server.ClearRequests();
    }

    void cleanup()
    {
        // The user goes before what it uses: the box, then the service, then the database, and
        // last the folder that holds it.
        m_box.reset();
        m_service.reset();
        Await(Db::DeleteDbAsync());
        m_home.reset();
    }

    void typedTextIsNeverSuggested_data()
    {
        QTest::addColumn<bool>("ingredients");
        QTest::addColumn<QStringList>("expected");

        // Searches come first and ingredients after them, with the typed "apple" dropped from
        // between "apple pie" and "apple cake".
        QTest::newRow("searches keep the service's order")
            << false
            << QStringList{QStringLiteral("apple pie"), QStringLiteral("apple cake"), QStringLiteral("apple juice")};
        QTest::newRow("ingredients only") << true << QStringList{QStringLiteral("apple juice")};
    }

    void typedTextIsNeverSuggested()
    {
        QFETCH(bool, ingredients);
        QFETCH(QStringList, expected);
        // Set before the term, since setting the term is what starts the request.
        m_box->SearchIngredients = ingredients;
        QSignalSpy hasTerm(m_box.get(), &SearchBoxViewModel::HasSearchTermChanged);

        m_box->SetSearchTerm(QStringLiteral("apple"));

        QTRY_COMPARE(Listed(*m_box), expected);
        // The signal marks the step from no term to some term, which happens once here.
        QCOMPARE(hasTerm.size(), 1);
        QVERIFY(m_box->HasSearchTerm());
        QCOMPARE(m_server.Requests().size(), 1);
    }

    void theSameTermStartsNoRequest()
    {
        m_box->SetSearchTerm(QStringLiteral("apple"));
        QTRY_VERIFY(!m_box->Suggestions().isEmpty());
        m_box->SetSearchTerm(QStringLiteral("apple"));
        // A request the repeated term started would reach the server before the next term's.
        m_box->SetSearchTerm(QStringLiteral("pear"));
        QVERIFY(m_server.WaitForRequests(2));
        QCOMPARE(Queries(m_server), (QList<QByteArray>{"q=apple", "q=pear"}));
    }

    void onlyTheLatestRequestAddsSuggestions()
    {
        // The superseded answer is sent well before the latest one, so the box has it in hand
        // by the time the latest one is listed.
        m_server.Route("GET", suggestPath, [](const RecordedRequest &request) {
            if (request.RawQuery() == "q=a")
                return StandInResponse::Json(R"({"searches": ["avocado"], "ingredients": []})").WithDelay(200);
            return StandInResponse::Json(answer).WithDelay(700);
        });
        QList<QStringList> shown;
        auto record = [&] { shown.append(Listed(*m_box)); };
        // The list is recorded at every reset and insertion, so an outdated suggestion that
        // appears only briefly is caught too. The final list alone would not show it.
        connect(m_box->SuggestionsModel(), &QAbstractItemModel::modelReset, this, record);
        connect(m_box->SuggestionsModel(), &QAbstractItemModel::rowsInserted, this, record);

        m_box->SetSearchTerm(QStringLiteral("a"));
        // The first request must be on the server before the next term replaces it, or there might
        // be no outdated answer to ignore.
        QVERIFY(m_server.WaitForRequests(1));
        m_box->SetSearchTerm(QStringLiteral("apple"));

        const QStringList latest{QStringLiteral("apple pie"), QStringLiteral("apple cake"),
                                 QStringLiteral("apple juice")};
        QTRY_COMPARE(Listed(*m_box), latest);
        for (const QStringList &list : shown)
            QVERIFY2(!list.contains(QStringLiteral("avocado")), qPrintable(list.join(u',')));
        QCOMPARE(shown.last(), latest);
    }

    void failedRequestIsAWarningAndListsNothing()
    {
        m_server.Route("GET", suggestPath, StandInResponse::Text(500, "down"));
        // Must be announced before the request starts. QtTest also fails the test if the message
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Suggestions could not be fetched")));
        int alerts = 0;
        Mvvm::Execute::SetFailureHook([&alerts](std::exception_ptr) { ++alerts; });
        g_warnings.clear();
        g_previousHandler = qInstallMessageHandler(RecordWarnings);

        m_box->SetSearchTerm(QStringLiteral("apple"));

        QTRY_COMPARE(g_warnings.size(), 1);
        // The handler and the hook are global, so both are put back for later tests; the hook also
        // refers to a local variable.
        qInstallMessageHandler(g_previousHandler);
        Mvvm::Execute::SetFailureHook({});
        // A failure per keystroke must not turn into an alert per keystroke.
        QCOMPARE(alerts, 0);
        QVERIFY(m_box->Suggestions().isEmpty());
    }

    void clearTextEmptiesTheList()
    {
        m_box->SetSearchTerm(QStringLiteral("apple"));
        QTRY_VERIFY(!m_box->Suggestions().isEmpty());
        QSignalSpy term(m_box.get(), &SearchBoxViewModel::SearchTermChanged);
        QSignalSpy selected(m_box.get(), &SearchBoxViewModel::SearchTermSelected);

        m_box->ClearText();
        QVERIFY(m_box->Suggestions().isEmpty());
        QCOMPARE(term.size(), 1);
        // The term is already empty, so clearing again changes nothing and the count of signals
        // stays at 1.
        m_box->ClearText();
        QCOMPARE(term.size(), 1);
        QVERIFY(selected.isEmpty());
        QVERIFY(!m_box->HasSearchTerm());
        // The empty term asks the server for nothing: the next request is the next term's.
        m_box->SetSearchTerm(QStringLiteral("pear"));
        QVERIFY(m_server.WaitForRequests(2));
        QCOMPARE(Queries(m_server), (QList<QByteArray>{"q=apple", "q=pear"}));
    }

    void enterSelectsOnlyFreeText_data()
    {
        QTest::addColumn<bool>("allowCustom");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("selected");

        // Return selects the typed text only when free text is allowed and the term isn't empty;
        // each of the first two rows breaks one condition.
        QTest::newRow("not allowed") << false << QStringLiteral("apple") << QStringList();
        QTest::newRow("allowed, empty term") << true << QString() << QStringList();
        QTest::newRow("allowed") << true << QStringLiteral("apple") << QStringList{QStringLiteral("apple")};
    }

    void enterSelectsOnlyFreeText()
    {
        QFETCH(bool, allowCustom);
        QFETCH(QString, term);
        QFETCH(QStringList, selected);
        m_box->AllowCustomSuggestions = allowCustom;
        m_box->SetSearchTerm(term);
        QSignalSpy spy(m_box.get(), &SearchBoxViewModel::SearchTermSelected);
        QSignalSpy opened(m_box.get(), &SearchBoxViewModel::SearchBoxOpen);

        m_box->KeyUp(Qt::Key_Return);

        QStringList terms;
        // The term is the signal's second argument.
        for (const QList<QVariant> &arguments : spy)
            terms.append(arguments.at(1).toString());
        QCOMPARE(terms, selected);
        // Return never opens the box, even when it selects nothing.
        QVERIFY(opened.isEmpty());
        QVERIFY(!m_box->IsOpen());
    }

    void otherKeysOpenAndCloseRaisesOnce()
    {
        QSignalSpy opened(m_box.get(), &SearchBoxViewModel::SearchBoxOpen);

        m_box->KeyUp(Qt::Key_A);
        m_box->KeyUp(Qt::Key_B);
        m_box->Close();
        m_box->Close();

        // Four calls give two signals: the first key opens and the first Close() closes. The
        // second of each finds the state already reached.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).at(1).toBool(), true);
        QCOMPARE(opened.at(1).at(1).toBool(), false);
    }

    void selectingAnEmptySuggestionRaisesNothing()
    {
        QSignalSpy spy(m_box.get(), &SearchBoxViewModel::SearchTermSelected);
        m_box->SelectSuggestion(QStringLiteral("apple pie"));
        // An empty suggestion is ignored, so only the first call counts. Choosing a suggestion
        // also leaves the typed term as it was, here empty.
        m_box->SelectSuggestion(QString());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("apple pie"));
        QCOMPARE(m_box->SearchTerm(), QString());
    }

private:
    // Members are destroyed in reverse order, so the box and the service go before the aggregator,
    // and the home folder goes after everything kept in it.
    StandInServer m_server;
    std::unique_ptr<TemporaryHome> m_home;
    std::shared_ptr<Repository> m_repository;
    std::shared_ptr<FixedPlatformService> m_platform;
    std::unique_ptr<Mvvm::EventAggregator> m_aggregator;
    std::shared_ptr<SearchService> m_service;
    std::unique_ptr<SearchBoxViewModel> m_box;
};

QTEST_MAIN(SearchBoxViewModelTest)
#include "SearchBoxViewModelTest.moc"
