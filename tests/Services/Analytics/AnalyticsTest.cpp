#include "Services/Analytics/AnalyticsEventBuilder.h"
#include "Services/Analytics/AnalyticsService.h"
#include "Services/Analytics/BranchService.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Platform/AnalyticsTracker.h"
#include "Services/Server/FixedPlatformService.h"
#include "Services/Server/HttpRequestException.h"
#include "standin/StandInServer.h"

#include <QRegularExpression>
#include <QTest>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>

using namespace Orzola;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

using EventMaker = std::function<AnalyticsEventBuilder &(AnalyticsEventBuilder &)>;
// Table columns travel as QVariant, so a type has to be known to the meta-type system before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(EventMaker)
Q_DECLARE_METATYPE(std::exception_ptr)

class AnalyticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        m_server.Route("POST", "/v1/install", StandInResponse::Json(R"({"ok":true})"));
        m_server.Route("POST", "/hits", StandInResponse::Text(204));
        m_server.Route("POST", "/envelopes", StandInResponse::Text(204));
        // The configured address ends in a slash, as the built-in one does.
        qputenv("ORZOLA_DEEP_LINK_SERVICE_URL", m_server.BaseUrl().toUtf8());
        // This key stands letter for letter in the expected install bodies, so both have to change
        // together.
        qputenv("ORZOLA_DEEP_LINK_KEY", "key_live_abcdefghijklmnopqrstuvwxyz012345");
        qputenv("ORZOLA_TRACKER_ENDPOINT", m_server.Url("/hits").toEncoded());
        qputenv("ORZOLA_TELEMETRY_ENDPOINT", m_server.Url("/envelopes").toEncoded());
        qputenv("ORZOLA_TELEMETRY_KEY", "ikey");
        // Name, version and tracking id reappear in the exact body that
        // hitsCarryTheTrackerConfiguration expects.
        Platform::AnalyticsTracker::Default().Configure(QStringLiteral("Orzola"), QStringLiteral("1.2.3.4"),
                                                        QStringLiteral("UA-1"));
    }

    void init() { m_server.ClearRequests(); }

    void eventsOfTheVocabulary_data()
    {
        QTest::addColumn<EventMaker>("make");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");

        const auto row = [](const char *name, EventMaker make, const char *category, const char *action,
                            const char *label) {
            QTest::newRow(name) << make << QString::fromLatin1(category) << QString::fromLatin1(action)
                                << QString::fromUtf8(label);
        };
        // The explicit reference return matters in these lambdas: plain deduction would return a
        // copy of the builder, and EventMaker would then have to bind its reference to a
        // temporary.
        row(
            "SignupFacebook", [](auto &b) -> auto & { return b.SignupFacebook(); }, "Accounts", "Signup", "Facebook");
        row(
            "SignupGoogle", [](auto &b) -> auto & { return b.SignupGoogle(); }, "Accounts", "Signup", "Google");
        row(
            "SignupEmail", [](auto &b) -> auto & { return b.SignupEmail(); }, "Accounts", "Signup", "Email");
        row(
            "LoginFacebook", [](auto &b) -> auto & { return b.LoginFacebook(); }, "Accounts", "Login", "Facebook");
        row(
            "LoginGoogle", [](auto &b) -> auto & { return b.LoginGoogle(); }, "Accounts", "Login", "Google");
        row(
            "LoginEmail", [](auto &b) -> auto & { return b.LoginEmail(); }, "Accounts", "Login", "Email");
        row(
            "LogoutFacebook", [](auto &b) -> auto & { return b.LogoutFacebook(); }, "Accounts", "Logout", "Facebook");
        row(
            "LogoutGoogle", [](auto &b) -> auto & { return b.LogoutGoogle(); }, "Accounts", "Logout", "Google");
        row(
            "LogoutEmail", [](auto &b) -> auto & { return b.LogoutEmail(); }, "Accounts", "Logout", "Email");
        row(
            "Zof", [](auto &b) -> auto & { return b.Zof(QStringLiteral("Food52"), QStringLiteral("r-1")); }, "Recipes",
            "Zof", "Food52 - r-1");
        // The separator stays when a part is empty: no source and r-1 give a label that begins
        // with a space and a dash.
        row(
            "Zof, empty source", [](auto &b) -> auto & { return b.Zof(QString(), QStringLiteral("r-1")); }, "Recipes",
            "Zof", " - r-1");
        row(
            "Zof, no recipe id", [](auto &b) -> auto & { return b.Zof(QStringLiteral("Food52"), QString()); },
            "Recipes", "Zof", "Food52 - ");
        // Spaces are not trimmed: the blank after the letter and the one that opens the separator
        // stand side by side in the label.
        row(
            "Unzof", [](auto &b) -> auto & { return b.Unzof(QStringLiteral(" a "), QStringLiteral("r-2")); }, "Recipes",
            "Unzof", " a  - r-2");
        row(
            "Collect", [](auto &b) -> auto & { return b.Collect(QStringLiteral("Home"), QStringLiteral("r-3")); },
            "Recipes", "Collect", "Home - r-3");
        row(
            "SearchQuery", [](auto &b) -> auto & { return b.SearchQuery(QStringLiteral("lemon tart")); }, "Search",
            "Search Query", "lemon tart");
        row(
            "SearchQuery, empty", [](auto &b) -> auto & { return b.SearchQuery(QString()); }, "Search", "Search Query",
            "");
        row(
            "SearchFilter",
            [](auto &b) -> auto & { return b.SearchFilter(QStringLiteral("cuisine"), QStringLiteral("Thai")); },
            "Search", "Search Filter", "cuisine - Thai");
    }

    void eventsOfTheVocabulary()
    {
        QFETCH(EventMaker, make);
        QFETCH(QString, category);
        QFETCH(QString, action);
        QFETCH(QString, label);
        AnalyticsEventBuilder builder;
        const AnalyticsEvent event = make(builder).Build();
        QCOMPARE(event.Category, category);
        QCOMPARE(event.Action, action);
        QCOMPARE(event.Label, label);
        QCOMPARE(event.Value, 0);
    }

    void installPingBodyIsExact_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("body");
        // The adjacent literals join into one line without spaces around the punctuation. The
        // comparison is byte for byte, so key order and spacing count as much as the values.
        QTest::newRow("with installation") << true
                                           << QByteArray(R"({"branch_key":"key_live_abcdefghijklmnopqrstuvwxyz012345",)"
                                                         R"("hardware_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                                                         R"("link-identifier":null,"sdk_version":"Windows 10 1.0"})");
        // A missing installation identifier is sent as an empty string, whereas link-identifier is
        // null in both rows.
        QTest::newRow("before the installation identifier")
            << false
            << QByteArray(R"({"branch_key":"key_live_abcdefghijklmnopqrstuvwxyz012345","hardware_id":"",)"
                          R"("link-identifier":null,"sdk_version":"Windows 10 1.0"})");
    }

    void installPingBodyIsExact()
    {
        QFETCH(bool, installed);
        QFETCH(QByteArray, body);
        auto platform = std::make_shared<FixedPlatformService>();
        if (!installed) {
            platform->Installation.reset();
        }
        // The wait ends with the ping, by which time its request is on record, so WaitForRequests
        // is not needed.
        QCoro::waitFor(BranchService::Ping(platform));

        QCOMPARE(m_server.Requests().size(), 1);
        const auto &request = m_server.Requests().constFirst();
        QCOMPARE(request.Target, QByteArray("/v1/install"));
        QCOMPARE(request.Body, body);
        QCOMPARE(request.Header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        QVERIFY(!request.Headers.Contains("x-orzola-tracking-id"));
    }

    // A service that is down costs the start nothing: the ping ends, says so in the log, and
    // the next one goes through.
    void installPingToAServiceThatIsDownCompletes()
    {
        // Port 1 on the local machine normally has no listener, so the connection is refused at
        // once and the test does not sit through a timeout.
        qputenv("ORZOLA_DEEP_LINK_SERVICE_URL", "http://127.0.0.1:1");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("install ping did not go through")));
        QVERIFY_THROWS_NO_EXCEPTION(QCoro::waitFor(BranchService::Ping(std::make_shared<FixedPlatformService>())));
        qputenv("ORZOLA_DEEP_LINK_SERVICE_URL", m_server.BaseUrl().toUtf8());
        QVERIFY(m_server.Requests().isEmpty());

        QCoro::waitFor(BranchService::Ping(std::make_shared<FixedPlatformService>()));
        QCOMPARE(m_server.Requests().size(), 1);
        QCOMPARE(m_server.Requests().constFirst().Target, QByteArray("/v1/install"));
    }

    void exceptionReportsHoldNoSecret_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QByteArray>("kept");

        std::exception_ptr cutAnswer;
        try {
            // The string is never closed, so parsing throws. The library's parse error quotes the
            // text it read last, here the token, and that is how a secret can end up in an
            // exception's message.
            const nlohmann::json parsed = nlohmann::json::parse("{\"access_token\":\"ya29.SECRET");
            Q_UNUSED(parsed);
        } catch (...) {
            cutAnswer = std::current_exception();
        }
        // Expected for the parse error and the plain runtime error: their whole text is replaced,
        // since it can quote anything.
        const QByteArray withheld("The text of this failure is not reported.");
        QTest::newRow("cut token answer") << cutAnswer << withheld;
        QTest::newRow("runtime error with a JSON body")
            << std::make_exception_ptr(std::runtime_error("unexpected answer {\"refresh_token\":\"1/SECRET\"}"))
            << withheld;
        // Part of the text is kept here: the query after login is dropped whole, and the later
        // password=SECRET becomes password=***.
        QTest::newRow("request failure with a URL")
            << std::make_exception_ptr(HttpRequestException(
                   QStringLiteral(
                       "Request to https://api.example.test/login?user=a&password=SECRET failed; password=SECRET"),
                   QNetworkReply::ContentAccessDenied))
            << QByteArray("https://api.example.test/login failed; password=***");
        // Covers the encoded form of a field: %3D is an equals sign, so password%3DSECRET has to
        // come out as password%3D***. The bearer value is covered by the test's search for SECRET.
        QTest::newRow("own failure quoting a form")
            << std::make_exception_ptr(
                   ServerException(QStringLiteral("refused: email%3Da%26password%3DSECRET, Bearer SECRET")))
            << QByteArray("password%3D***");
        QTest::newRow("own failure naming a local file")
            << std::make_exception_ptr(
                   StorageException(QStringLiteral("cannot open /home/SECRET/.local/share/orzola.db")))
            << QByteArray("cannot open <local path>");
    }

    void exceptionReportsHoldNoSecret()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QByteArray, kept);
        AnalyticsService analytics;
        analytics.SendException(failure);
        // One exception is reported to both the tracker and the telemetry endpoint, so two
        // requests have to arrive before the bodies are examined.
        QVERIFY(m_server.WaitForRequests(2));

        QByteArrayList paths;
        for (const auto &request : m_server.Requests()) {
            QVERIFY2(!request.Body.contains("SECRET"), request.Body.constData());
            QVERIFY2(request.Body.contains(kept), request.Body.constData());
            paths.append(request.Path());
        }
        // The two requests can arrive in either order, so the paths are sorted before the
        // comparison.
        std::sort(paths.begin(), paths.end());
        QCOMPARE(paths, (QByteArrayList{"/envelopes", "/hits"}));
    }

    void hitsCarryTheTrackerConfiguration()
    {
        AnalyticsService analytics;
        // The temporary builder lives to the end of the full expression, long enough for Build to
        // be called through the reference that SearchQuery returns.
        analytics.SendEvent(AnalyticsEventBuilder().SearchQuery(QStringLiteral("lemon")).Build());
        QVERIFY(m_server.WaitForRequests(1));
        QCOMPARE(m_server.Requests().constFirst().Body,
                 QByteArray(R"({"trackingId":"UA-1","appName":"Orzola","appVersion":"1.2.3.4","hitType":"event",)"
                            R"("category":"Search","action":"Search Query","label":"lemon","value":0})"));
    }

    void warningsGoToTelemetryAsAnEvent()
    {
        AnalyticsService analytics;
        analytics.SendWarning(QStringLiteral("{\"id\":1}"));
        QVERIFY(m_server.WaitForRequests(1));
        const auto &request = m_server.Requests().constFirst();
        QCOMPARE(request.Path(), QByteArray("/envelopes"));
        // The message looks like JSON but has to arrive as a string: its inner quotes are expected
        // escaped, not as a nested object under properties.
        const QByteArray expected = "\"data\":{\"name\":\"Warning\",\"properties\":{\"message\":\"{\\\"id\\\":1}\"}}";
        QVERIFY2(request.Body.contains(expected), request.Body.constData());
    }

private:
    StandInServer m_server;
};

QTEST_GUILESS_MAIN(AnalyticsTest)
#include "AnalyticsTest.moc"
