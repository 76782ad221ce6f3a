#include "Platform/WebAuthenticationBroker.h"

#include "standin/StandInServer.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using Orzola::Platform::WebAuthenticationBroker;
using Orzola::Platform::WebAuthenticationOptions;
using Orzola::Platform::WebAuthenticationResult;
using Orzola::Platform::WebAuthenticationStatus;
using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

const QByteArray token = QByteArrayLiteral("EAAGtoken42");

struct Page
{
    // Stays 0 when no HTTP answer came, as with a refused connection; Error then tells what
    // happened.
    int Status = 0;
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
    QUrl Url;
    QByteArray Body;
    QByteArray Policy;
};

// A browser without JavaScript: it follows addresses over HTTP, and does by hand what the
// hand-back page's script would do.
class TestBrowser
{
public:
    // The parameters are taken by value because the coroutine outlives the call: a reference to a
    // caller's temporary could dangle once the request is awaited.
    QCoro::Task<Page> Open(QUrl address, QByteArray method = "GET", QByteArray body = {})
    {
        QNetworkRequest request(address);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
        QNetworkReply *reply = body.isEmpty() ? m_network.sendCustomRequest(request, method)
                                              : m_network.sendCustomRequest(request, method, body);
        co_await reply;
        // The braced values are evaluated left to right and must follow the order of Page's
        // members. They are copied out here because the reply is deleted afterwards.
        Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(), reply->url(),
                  reply->readAll(), reply->rawHeader("Content-Security-Policy")};
        reply->deleteLater();
        co_return page;
    }

    QCoro::Task<Page> RunHandBackScript(const Page &page)
    {
        // Resolving an absolute path keeps scheme, host and port and drops query and fragment:
        // /callback#access_token=x on port 5000 becomes /callback/fragment on port 5000.
        const QUrl target = page.Url.resolved(QUrl(QStringLiteral("/callback/fragment")));
        co_return co_await Open(target, "POST", page.Url.fragment(QUrl::FullyEncoded).toUtf8());
    }

private:
    QNetworkAccessManager m_network;
};

QString StateOf(const QUrl &address)
{
    return QUrlQuery(address).queryItemValue(QStringLiteral("state"));
}

// Global because a Qt message handler is a plain function pointer and cannot carry the test
// object.
QStringList capturedMessages;

// While installed it takes the place of Qt Test's own handler, so messages are not printed and
// QTest::ignoreMessage does not see them; the previous handler has to be put back.
void CaptureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}

} // namespace

class WebAuthenticationBrokerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_provider.Start());
        // The provider's sign-in dialog, signed in at once: back to redirect_uri with the answer.
        m_provider.Route("GET", "/authorize", [this](const RecordedRequest &request) {
            const QUrlQuery query(QString::fromLatin1(request.RawQuery()));
            const QByteArray redirect =
                query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded).toUtf8();
            const QByteArray state = query.queryItemValue(QStringLiteral("state")).toUtf8();
            // Registered once, yet serving both flows, because m_answerInFragment is read when the
            // request comes in. The slash in the code stays escaped as %2F, which lets the tests
            // see whether the broker keeps the escape.
            return StandInResponse::Redirect(
                m_answerInFragment ? redirect + "#access_token=" + token + "&expires_in=900&state=" + state
                                   : redirect + "?code=4%2F0Ab&scope=email&state=" + state);
        });
    }

    void init()
    {
        m_answerInFragment = false;
        m_userClosesTheTab = false;
        m_strayRequest.reset();
        m_opened.clear();
        m_pages.clear();
        m_session.reset();
        m_provider.ClearRequests();
        // The launcher is set for the broker class and not for one broker, so it has to be in
        // place before a test starts its sign-in.
        WebAuthenticationBroker::SetBrowserLauncher([this](const QUrl &address) {
            m_opened.append(address);
            // A closed tab still counts as a browser that opened: the launcher returns true, no
            // session starts, and the broker is left to run into its timeout.
            if (!m_userClosesTheTab)
                m_session.emplace(SignInAsUser(address));
            return true;
        });
    }

    void cleanup()
    {
        // The launcher captures this, so it must not stay behind in the static setting once the
        // fixture is gone.
        WebAuthenticationBroker::SetBrowserLauncher({});
        FinishBrowsing();
    }

    void codeFlowCompletesWithTheQuery()
    {
        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();
        QCOMPARE(redirect.toString(), QStringLiteral("http://127.0.0.1:%1/callback").arg(redirect.port()));

        const WebAuthenticationResult result = QCoro::waitFor(broker.AuthenticateAsync(StartAddress(redirect)));

        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::Success);
        // The state is gone from the result, while %2F in the code is still escaped.
        QCOMPARE(result.ResponseData, redirect.toString() + QStringLiteral("?code=4%2F0Ab&scope=email"));
        QCOMPARE(broker.RedirectUri(), redirect);
        // The session fills m_pages and can still be running when the sign-in has already ended.
        FinishBrowsing();
        QCOMPARE(m_pages.size(), 1);
        QCOMPARE(m_pages[0].Status, 200);

        // The caller's query reaches the provider as it was, with the state added.
        QVERIFY(!m_provider.Requests().isEmpty());
        const QString state = StateOf(m_opened.value(0));
        QCOMPARE(m_provider.Requests().constFirst().RawQuery(),
                 StartAddress(redirect).query(QUrl::FullyEncoded).toLatin1() + "&state=" + state.toLatin1());
        // This is the decoded length, not the text length: 16 bytes are 128 bits and take 22
        // base64url characters without padding.
        QVERIFY(QByteArray::fromBase64(state.toLatin1(), QByteArray::Base64UrlEncoding).size() >= 16);
    }

    void everySignInHasItsOwnState()
    {
        m_userClosesTheTab = true;
        WebAuthenticationBroker first;
        WebAuthenticationBroker second;
        const WebAuthenticationOptions brief{std::chrono::milliseconds(1)};
        QCoro::waitFor(first.AuthenticateAsync(StartAddress(first.RedirectUri()), brief));
        QCoro::waitFor(second.AuthenticateAsync(StartAddress(second.RedirectUri()), brief));

        QCOMPARE(m_opened.size(), 2);
        // Needed besides the comparison below: if just one of the two addresses lacked a state,
        // they would still differ.
        QVERIFY(!StateOf(m_opened[0]).isEmpty());
        QVERIFY(StateOf(m_opened[0]) != StateOf(m_opened[1]));
    }

    void fragmentFlowCompletesThroughTheServedPage()
    {
        // Set before StartAddress is called, which derives response_type=token from it.
        m_answerInFragment = true;
        QLoggingCategory::setFilterRules(QStringLiteral("orzola.*=true"));
        capturedMessages.clear();
        const QtMessageHandler previousHandler = qInstallMessageHandler(CaptureMessage);

        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();
        const WebAuthenticationResult result = QCoro::waitFor(broker.AuthenticateAsync(StartAddress(redirect)));

        // Runs while the handler is still installed, so messages logged for the page and the POST
        // are searched as well. Handler and filter go back before the first check, because a
        // failed check returns from the function at once.
        FinishBrowsing();
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::Success);
        QCOMPARE(result.ResponseData, redirect.toString() + QStringLiteral("#access_token=") +
                                          QString::fromUtf8(token) + QStringLiteral("&expires_in=900"));
        QVERIFY(!capturedMessages.isEmpty());
        for (const QString &message : std::as_const(capturedMessages)) {
            QVERIFY2(!message.contains(QString::fromLatin1(token)), qPrintable(message));
            // With no launched address StateOf gives an empty string, which every message
            // contains, so the check fails instead of passing unnoticed.
            QVERIFY2(!message.contains(StateOf(m_opened.value(0))), qPrintable(message));
        }

        QCOMPARE(m_pages.size(), 2);
        const Page &handBack = m_pages[0];
        QCOMPARE(handBack.Status, 200);
        // The dot does not match line breaks by default, so the whole script has to stand on one
        // line of the page.
        const QRegularExpressionMatch script =
            QRegularExpression(QStringLiteral("<script>(.*)</script>")).match(QString::fromUtf8(handBack.Body));
        QVERIFY(script.hasMatch());
        QVERIFY(script.captured(1).contains(QStringLiteral("location.hash")));
        // Handed back in a POST body, after the history entry has lost the fragment.
        QVERIFY(script.captured(1).contains(QStringLiteral("fetch('/callback/fragment', {method: 'POST'")));
        QVERIFY(script.captured(1).indexOf(QStringLiteral("history.replaceState")) <
                script.captured(1).indexOf(QStringLiteral("fetch(")));
        // With default-src 'none' alone the script's fetch would be blocked; connect-src 'self'
        // lets it reach the listener.
        QVERIFY(handBack.Policy.contains("connect-src 'self'"));
        QVERIFY(!handBack.Body.contains("src="));
        // The policy allows exactly this inline script and nothing from elsewhere.
        const QByteArray scriptHash =
            QCryptographicHash::hash(script.captured(1).toUtf8(), QCryptographicHash::Sha256).toBase64();
        QVERIFY(handBack.Policy.contains("default-src 'none'"));
        // A browser hashes the exact text between the tags, spaces included, so any change to the
        // script has to change the policy with it.
        QVERIFY(handBack.Policy.contains("script-src 'sha256-" + scriptHash + "'"));
        QCOMPARE(m_pages[1].Status, 200);
    }

    void strayRequestsLeaveTheSignInWaiting_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray fragment = "/callback/fragment";
        QTest::newRow("query with a wrong state")
            << QByteArray("GET") << QByteArray("/callback?code=forged&state=AAAA") << QByteArray() << 400;
        QTest::newRow("query with an empty state")
            << QByteArray("GET") << QByteArray("/callback?code=forged&state=") << QByteArray() << 400;
        QTest::newRow("fragment without a state")
            << QByteArray("POST") << fragment << QByteArray("access_token=forged&expires_in=1") << 400;
        QTest::newRow("fragment with a wrong state")
            << QByteArray("POST") << fragment << QByteArray("access_token=forged&state=AAAA") << 400;
        QTest::newRow("fragment in a query")
            << QByteArray("GET") << fragment + "?access_token=forged&state=AAAA" << QByteArray() << 405;
        // Browsers do not send the fragment to the server, so a request with no state at all may
        // belong to the fragment flow and gets the hand-back page, while the sign-in goes on
        // waiting. A state that is present but empty is refused with 400 instead.
        QTest::newRow("query without a state gets the page")
            << QByteArray("GET") << QByteArray("/callback?code=forged") << QByteArray() << 200;
        QTest::newRow("other path") << QByteArray("GET") << QByteArray("/favicon.ico") << QByteArray() << 404;
        QTest::newRow("other method") << QByteArray("POST") << QByteArray("/callback?code=forged") << QByteArray()
                                      << 405;
        QTest::newRow("method the listener takes none of")
            << QByteArray("PUT") << QByteArray("/callback?code=forged") << QByteArray() << 405;
    }

    void strayRequestsLeaveTheSignInWaiting()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        m_strayRequest = {method, target, body};
        // Qt Test fails a test whose ignored message never appears, so the warning is announced
        // just for the rows that are refused with 400.
        if (status == 400)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Refused")));

        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();
        const WebAuthenticationResult result = QCoro::waitFor(broker.AuthenticateAsync(StartAddress(redirect)));
        FinishBrowsing();

        // Page 0 answers the stray request and page 1 the real one; the result has to hold the
        // provider's code, not the forged one.
        QCOMPARE(m_pages.size(), 2);
        QCOMPARE(m_pages[0].Status, status);
        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::Success);
        QCOMPARE(result.ResponseData, redirect.toString() + QStringLiteral("?code=4%2F0Ab&scope=email"));
    }

    void closedTabEndsAsCancelledAfterTheTimeout()
    {
        m_userClosesTheTab = true;
        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();

        const WebAuthenticationResult result = QCoro::waitFor(
            broker.AuthenticateAsync(StartAddress(redirect), WebAuthenticationOptions{std::chrono::milliseconds(20)}));

        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::UserCancel);
        QVERIFY(result.ResponseData.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        // The listener is gone with the sign-in: a late answer finds nobody.
        QUrl late = redirect;
        // The state is the right one, so it is the closed listener and not the state check that
        // turns this request away.
        late.setQuery(QStringLiteral("code=late&state=") + StateOf(m_opened[0]));
        QCOMPARE(QCoro::waitFor(m_browser.Open(late)).Error, QNetworkReply::ConnectionRefusedError);
    }

    void secondCallbackAfterCompletionIsNotAccepted()
    {
        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();
        const WebAuthenticationResult first = QCoro::waitFor(broker.AuthenticateAsync(StartAddress(redirect)));
        QCOMPARE(first.ResponseStatus, WebAuthenticationStatus::Success);

        QUrl again = redirect;
        again.setQuery(QStringLiteral("code=again&state=") + StateOf(m_opened.value(0)));
        QCOMPARE(QCoro::waitFor(m_browser.Open(again)).Error, QNetworkReply::ConnectionRefusedError);

        QTest::ignoreMessage(QtWarningMsg, "A broker serves one sign-in only");
        const WebAuthenticationResult second = QCoro::waitFor(broker.AuthenticateAsync(StartAddress(redirect)));
        QCOMPARE(second.ResponseStatus, WebAuthenticationStatus::ErrorHttp);
        QCOMPARE(m_opened.size(), 1);
    }

    void listenerIsBoundToLoopbackOnly()
    {
        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        const auto port = static_cast<quint16>(redirect.port());

        QTcpSocket loopback;
        loopback.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        // Shows that the port is open at all; without this the refusal below would prove nothing.
        QVERIFY(loopback.waitForConnected(5000));

        // Bound to any address, the listener would take this one as well.
        QTcpSocket otherAddress;
        otherAddress.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
        QVERIFY(!otherAddress.waitForConnected(5000));
        QCOMPARE(otherAddress.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void hostileLocalClientsDoNotStopTheAnswer()
    {
        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();
        const auto port = static_cast<quint16>(redirect.port());
        // Sockets can be neither copied nor moved, so the vector holds pointers; those returned by
        // connectOne stay valid while it grows.
        std::vector<std::unique_ptr<QTcpSocket>> hostile;
        const auto connectOne = [&] {
            hostile.push_back(std::make_unique<QTcpSocket>());
            hostile.back()->connectToHost(QHostAddress::LocalHost, port);
            return hostile.back().get();
        };
        for (int i = 0; i < 1000; ++i)
            connectOne();
        // Opened after the thousand idle sockets, so the flood is already under way. This client
        // never finishes its request line; the next one sends a padding header of 65536 bytes that
        // does not end.
        QTcpSocket *slow = connectOne();
        connect(slow, &QTcpSocket::connected, slow, [slow] { slow->write("GET /callback?code="); });
        QTcpSocket *huge = connectOne();
        connect(huge, &QTcpSocket::connected, huge,
                [huge] { huge->write("GET /callback HTTP/1.1\r\nX-Padding: " + QByteArray(64 * 1024, 'a')); });
        // Waits until no attempt is pending. Sockets that were refused, or accepted and closed
        // again, count as settled too, so the check does not depend on how many the listener
        // keeps.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(hostile.cbegin(), hostile.cend(),
                        [](const auto &socket) { return socket->state() != QAbstractSocket::ConnectingState; }),
            10000);

        const WebAuthenticationResult result = QCoro::waitFor(
            broker.AuthenticateAsync(StartAddress(redirect), WebAuthenticationOptions{std::chrono::seconds(20)}));

        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::Success);
        QCOMPARE(result.ResponseData, redirect.toString() + QStringLiteral("?code=4%2F0Ab&scope=email"));
    }

    void onlyTheNewestConnectionsStayOpen()
    {
        constexpr int opened = 40; // within the listen backlog, so the listener takes each one
        WebAuthenticationBroker broker;
        const auto port = static_cast<quint16>(broker.RedirectUri().port());
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // Waiting for each connection before making the next fixes their order, so the last
        // element is the newest one.
        for (int i = 0; i < opened; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, port);
            QTRY_COMPARE(idle.back()->state(), QAbstractSocket::ConnectedState);
        }

        const auto closed = [&idle] {
            return std::count_if(idle.cbegin(), idle.cend(), [](const auto &socket) {
                return socket->state() == QAbstractSocket::UnconnectedState;
            });
        };
        // Polled, because the closings reach the clients over time. Of the 40 opened, the number
        // closed has to reach the surplus over the limit.
        QTRY_COMPARE(closed(), opened - Orzola::Platform::LoopbackListener::MaxConnections);
        QCOMPARE(idle.back()->state(), QAbstractSocket::ConnectedState);
    }

    void failedAcceptIsLoggedOnceAndAcceptingResumes()
    {
        WebAuthenticationBroker broker;
        const QUrl redirect = broker.RedirectUri();
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        const rlimit original = limit;
        // Restores the limit even when a check below returns early. The explicit call further down
        // comes sooner, since the sign-in itself needs descriptors.
        const auto restore = qScopeGuard([original] { ::setrlimit(RLIMIT_NOFILE, &original); });
        // Room for one more descriptor: the client's socket takes it, the listener finds none.
        limit.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size() + 1);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
        capturedMessages.clear();
        const QtMessageHandler previousHandler = qInstallMessageHandler(CaptureMessage);
        const auto refusals = [] {
            return std::count_if(capturedMessages.cbegin(), capturedMessages.cend(), [](const QString &message) {
                return message.contains(QLatin1String("could not be accepted"));
            });
        };
        std::vector<std::unique_ptr<QTcpSocket>> waiting;
        // The first socket uses up the free descriptor; its connection then waits in the backlog
        // while the listener's accept fails.
        for (int i = 0; i < 3; ++i) {
            waiting.push_back(std::make_unique<QTcpSocket>());
            waiting.back()->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(redirect.port()));
        }
        QTRY_VERIFY(refusals() > 0);
        ::setrlimit(RLIMIT_NOFILE, &original);

        const WebAuthenticationResult result = QCoro::waitFor(
            broker.AuthenticateAsync(StartAddress(redirect), WebAuthenticationOptions{std::chrono::seconds(10)}));
        FinishBrowsing();
        qInstallMessageHandler(previousHandler);

        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::Success);
        // One message for the whole shortage, however often accepting was tried meanwhile.
        QCOMPARE(refusals(), 1);
    }

    void connectionThatDoesNotFinishItsRequestIsClosed()
    {
        // The setting belongs to the class, not to one broker. It is made before the broker
        // exists, and the last line sets ten seconds for the tests that follow.
        Orzola::Platform::LoopbackListener::SetRequestTimeout(std::chrono::milliseconds(200));
        WebAuthenticationBroker broker;
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(broker.RedirectUri().port()));
        QVERIFY(slow.waitForConnected(5000));
        slow.write("GET /callback?co");

        QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QAbstractSocket::UnconnectedState, 5000);
        Orzola::Platform::LoopbackListener::SetRequestTimeout(std::chrono::seconds(10));
    }

    void onlyWebStartAddressesAreOpened_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd"));
        QTest::newRow("custom scheme") << QUrl(QStringLiteral("orzola://recipe/1"));
        QTest::newRow("javascript") << QUrl(QStringLiteral("javascript:alert(1)"));
        // The scheme is an allowed one, but a single slash starts a path and not a host, so a
        // check of the scheme alone would let this through.
        QTest::newRow("no host") << QUrl(QStringLiteral("https:/authorize"));
        QTest::newRow("empty") << QUrl();
    }

    void onlyWebStartAddressesAreOpened()
    {
        QFETCH(QUrl, address);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Only http and https")));
        WebAuthenticationBroker broker;

        const WebAuthenticationResult result = QCoro::waitFor(broker.AuthenticateAsync(address));

        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::ErrorHttp);
        QVERIFY(m_opened.isEmpty());
    }

    void browserThatCannotOpenEndsTheSignIn()
    {
        // Replaces the launcher from init. Returning false has to give ErrorHttp, not the
        // UserCancel that a timeout gives.
        WebAuthenticationBroker::SetBrowserLauncher([](const QUrl &) { return false; });
        QTest::ignoreMessage(QtWarningMsg, "No browser could be opened for the sign-in");
        WebAuthenticationBroker broker;

        const WebAuthenticationResult result =
            QCoro::waitFor(broker.AuthenticateAsync(StartAddress(broker.RedirectUri())));

        QCOMPARE(result.ResponseStatus, WebAuthenticationStatus::ErrorHttp);
    }

private:
    QUrl StartAddress(const QUrl &redirect) const
    {
        QUrl address = m_provider.Url("/authorize");
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("client_id"), QStringLiteral("app"));
        // Encoded beforehand because QUrlQuery leaves characters such as the colon and the slash
        // alone; the value then starts with http%3A%2F%2F.
        query.addQueryItem(QStringLiteral("redirect_uri"),
                           QString::fromLatin1(QUrl::toPercentEncoding(redirect.toString())));
        query.addQueryItem(QStringLiteral("response_type"),
                           m_answerInFragment ? QStringLiteral("token") : QStringLiteral("code"));
        address.setQuery(query);
        return address;
    }

    // The sign-in ends on the answer; the browser still reads the page it got for it.
    void FinishBrowsing()
    {
        if (m_session)
            QCoro::waitFor(std::move(*m_session));
        // Drops the moved-from task, so the second call from cleanup finds nothing to wait for.
        m_session.reset();
    }

    // Plays the user. QCoro tasks start at once, so this runs inside the launcher's call up to its
    // first wait; the address is taken by value because the launcher's argument may be gone by the
    // time it resumes.
    QCoro::Task<> SignInAsUser(QUrl start)
    {
        if (m_strayRequest) {
            const QUrl callback(QUrlQuery(start).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            // The target is resolved against the redirect address, so /favicon.ico goes to the
            // listener's host and port. Awaiting it here puts it ahead of the real answer.
            m_pages.append(co_await m_browser.Open(callback.resolved(QUrl::fromEncoded(std::get<1>(*m_strayRequest))),
                                                   std::get<0>(*m_strayRequest), std::get<2>(*m_strayRequest)));
        }
        // Open follows the provider's redirect, so this page comes from the broker's listener, and
        // in the token flow its address carries the fragment.
        const Page page = co_await m_browser.Open(start);
        m_pages.append(page);
        if (m_answerInFragment)
            m_pages.append(co_await m_browser.RunHandBackScript(page));
    }

    StandInServer m_provider;
    TestBrowser m_browser;
    bool m_answerInFragment = false;
    bool m_userClosesTheTab = false;
    // Method, target and body of a request to send before the real sign-in; unset means none.
    std::optional<std::tuple<QByteArray, QByteArray, QByteArray>> m_strayRequest;
    QList<QUrl> m_opened;
    QList<Page> m_pages;
    std::optional<QCoro::Task<>> m_session;
};

QTEST_GUILESS_MAIN(WebAuthenticationBrokerTest)
#include "WebAuthenticationBrokerTest.moc"
