/*
 * Lets a complete sign-in run on loopback without a real browser or provider. The launcher hook
 * hands the start address to SignInBrowser, which fetches it; a route of StandInProviders
 * redirects to the callback, and the token route later checks the code and verifier.
 * ContainerServices supplies what the code under test looks up statically and records messages and
 * unhandled failures. Hooks and settings are process-wide, so only one ContainerServices and one
 * SignInBrowser should be alive at a time. StandInProviders needs Start once and Reset before each
 * test.
 */
#pragma once

#include "Models/Messages/DisplayErrorMessage.h"
#include "Models/Messages/NetworkErrorMessage.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/IHandle.h"
#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "Platform/WebAuthenticationBroker.h"
#include "Services/Analytics/FailurePolicyHooks.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/AuthenticationResult.h"
#include "standin/StandInServer.h"
#include "support/Fixtures.h"
#include "support/RecordingAnalyticsService.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <functional>

#include <list>
#include <memory>

// What the sign-in tests share: the container's services, a browser that signs in, and
// stand-ins of Facebook's and Google's sign-in endpoints.
namespace SignInTesting {

using Orzola::Testing::RecordedRequest;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

// Starts a sign-in and waits for its outcome; every outcome that arrived, so that a test sees a
// missing or a second one.
inline QList<Orzola::AuthenticationResult>
Outcomes(const std::function<void(std::function<void(const Orzola::AuthenticationResult &)>)> &start)
{
    // Shared ownership keeps the list alive for the callback, which may still fire after this
    // function has timed out and returned.
    auto results = std::make_shared<QList<Orzola::AuthenticationResult>>();
    start([results](const Orzola::AuthenticationResult &result) { results->append(result); });
    // A timeout only warns. The caller then gets an empty list and fails on its own check of the
    // count.
    if (!QTest::qWaitFor([&results] { return !results->isEmpty(); }, 20000))
        qWarning("The sign-in gave no outcome");
    // Runs the events that are already pending, so that a second outcome queued behind the first
    // still gets into the list.
    QCoreApplication::processEvents();
    return *results;
}

inline QByteArray Fixture(const QString &name)
{
    return Orzola::Testing::Fixture(QStringLiteral("Authentication/") + name);
}

// An address on loopback where nothing listens: connections to it are refused.
inline QByteArray UnansweredUrl(const QByteArray &path)
{
    // Listening without a port number makes the system pick a free one. The probe closes when the
    // function returns, after the port has been read, and the port is then unused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return "http://127.0.0.1:" + QByteArray::number(probe.serverPort()) + path;
}

// Decodes percent escapes, so "4%2F0Ab-code" gives "4/0Ab-code". QUrlQuery leaves a "+" as it is
// instead of reading it as a blank, and a missing name gives an empty string.
inline QString QueryValue(const QByteArray &encoded, const QString &name)
{
    return QUrlQuery(QString::fromLatin1(encoded)).queryItemValue(name, QUrl::FullyDecoded);
}

// Takes the messages that the sign-in publishes through the event aggregator it was given.
class MessageRecorder : public QObject,
                        public Orzola::Mvvm::IHandle<Orzola::DisplayErrorMessage>,
                        public Orzola::Mvvm::IHandle<Orzola::NetworkErrorMessage>,
                        public Orzola::Mvvm::IHandle<Orzola::ServerErrorMessage>
{
public:
    void Handle(const Orzola::DisplayErrorMessage &message) override { DisplayErrors.append(message.ExceptionMessage); }
    void Handle(const Orzola::NetworkErrorMessage &) override { ++NetworkErrors; }
    void Handle(const Orzola::ServerErrorMessage &) override { ++ServerErrors; }

    QStringList DisplayErrors;
    int NetworkErrors = 0;
    int ServerErrors = 0;
};

// The services that sign-in code reaches through the static lookup, and the failure hook.
class ContainerServices
{
public:
    ContainerServices()
    {
        m_container->Instance<Orzola::IAnalyticsService>(Analytics);
        m_container->Instance<Orzola::Mvvm::EventAggregator>(Events);
        Orzola::Mvvm::IoC::SetContainer(m_container);
        Orzola::ExceptionHandler::SetHooks(Orzola::FailurePolicyHooks());
        Events->Subscribe(&Messages);
        // The hook captures this. The object cannot be copied or moved, because its
        // MessageRecorder is a QObject, so the pointer stays valid until the destructor clears the
        // hook.
        Orzola::Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++UnhandledFailures; });
    }

    ~ContainerServices() { Orzola::Mvvm::Execute::SetFailureHook({}); }

    // A service the failure policy looks up, as the application's container offers it.
    template <typename TService>
    void Offer(std::shared_ptr<TService> service)
    {
        m_container->Instance<TService>(std::move(service));
    }

    // Kept as the recording type so that tests can read its counts, although it is registered
    // under the interface that the code looks up.
    std::shared_ptr<Orzola::RecordingAnalyticsService> Analytics =
        std::make_shared<Orzola::RecordingAnalyticsService>();
    std::shared_ptr<Orzola::Mvvm::EventAggregator> Events = std::make_shared<Orzola::Mvvm::EventAggregator>();
    MessageRecorder Messages;
    int UnhandledFailures = 0;

private:
    std::shared_ptr<Orzola::Mvvm::SimpleContainer> m_container = std::make_shared<Orzola::Mvvm::SimpleContainer>();
};

// Plays the system browser: follows the start address over HTTP to the provider and back to
// the callback, and does what the hand-back page's script does with a fragment.
class SignInBrowser
{
public:
    // Every opened address is recorded. With ClosesTheTab set, the launcher still reports success
    // but visits nothing, so the sign-in waits for a callback that this browser never sends.
    SignInBrowser()
    {
        Orzola::Platform::WebAuthenticationBroker::SetBrowserLauncher([this](const QUrl &address) {
            Opened.append(address);
            if (!ClosesTheTab)
                m_visits.push_back(Visit(address));
            return true;
        });
    }

    ~SignInBrowser()
    {
        // The launcher goes first so that no new visit can start. The remaining visits must then
        // finish before the members go, since they use the network manager and this object.
        Orzola::Platform::WebAuthenticationBroker::SetBrowserLauncher({});
        FinishVisits();
    }

    // The sign-in ends on the answer; the browser still reads the last page it got.
    void FinishVisits()
    {
        // Waiting runs the event loop, which may open another address and append a visit. A
        // std::list keeps the iterators valid meanwhile, and the loop reaches the added visit too.
        for (QCoro::Task<> &visit : m_visits)
            QCoro::waitFor(std::move(visit));
        m_visits.clear();
    }

    QList<QUrl> Opened;
    bool ClosesTheTab = false;

private:
    // Takes the address by value, because the coroutine goes on after the launcher's reference
    // argument has expired.
    QCoro::Task<> Visit(QUrl address)
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(address));
        co_await reply;
        // After redirects this is the final address, including a fragment. A fragment is never
        // sent to a server, so the callback can learn it only from the second request below.
        const QUrl landed = reply->url();
        const bool handsBack = reply->readAll().contains("location.hash");
        reply->deleteLater();
        if (handsBack) {
            // Resolving an absolute path keeps the scheme, host and port of the page and replaces
            // its path, query and fragment.
            QNetworkRequest handBack(landed.resolved(QUrl(QStringLiteral("/callback/fragment"))));
            handBack.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
            // The fragment stays encoded, for example
            // "access_token=EAAG%2Ftoken42&expires_in=900", so that the receiver splits it at "&"
            // before decoding.
            QNetworkReply *handedBack = m_network.post(handBack, landed.fragment(QUrl::FullyEncoded).toUtf8());
            co_await handedBack;
            handedBack->deleteLater();
        }
    }

    QNetworkAccessManager m_network;
    std::list<QCoro::Task<>> m_visits;
};

// Facebook's dialog and sign-out, and Google's authorization, token and revocation endpoints,
// on one loopback server; the deployment settings point at it.
class StandInProviders
{
public:
    // Own returns the state that the request carried, Forged replaces it with a fixed wrong value,
    // and None leaves the parameter out.
    enum class StateReturned { Own, Forged, None };

    static inline const QString GoogleRefreshToken = QStringLiteral("1/refresh-token");
    static inline const QString GoogleFirstToken = QStringLiteral("ya29.first-token");
    static inline const QString GoogleRenewedToken = QStringLiteral("ya29.renewed-token");

    bool Start()
    {
        if (!Server.Start())
            return false;
        // The settings can be written only after the start, when the server's port is known.
        qputenv("ORZOLA_FACEBOOK_DIALOG_URL", Server.Url("/dialog/oauth").toEncoded());
        qputenv("ORZOLA_FACEBOOK_WEB_URL", Server.Url("/").toEncoded());
        qputenv("ORZOLA_GOOGLE_AUTH_URL", Server.Url("/o/oauth2/auth").toEncoded());
        qputenv("ORZOLA_GOOGLE_TOKEN_URL", Server.Url("/token").toEncoded());
        qputenv("ORZOLA_GOOGLE_REVOKE_URL", Server.Url("/revoke").toEncoded());
        qputenv("ORZOLA_GOOGLE_CLIENT_CONFIG", ORZOLA_FIXTURES_DIR "/Authentication/google-client.json");
        qputenv("ORZOLA_FACEBOOK_APP_ID", "4242");

        // The lambda reads FacebookAnswer and State for each request, so tests can change them
        // after Start. It captures this, so the object must stay where it is.
        Server.Route("GET", "/dialog/oauth",
                     [this](const RecordedRequest &request) { return BackToTheCallback(request, FacebookAnswer); });
        Server.Route("GET", "/logout.php", StandInResponse::Text(200, "signed out"));
        Server.Route("GET", "/o/oauth2/auth", [this](const RecordedRequest &request) {
            // Remembered for the later token request, whose verifier must hash to this value.
            m_codeChallenge = QueryValue(request.RawQuery(), QStringLiteral("code_challenge")).toLatin1();
            return BackToTheCallback(request, GoogleAnswer);
        });
        Server.Route("POST", "/token", [this](const RecordedRequest &request) { return TokenAnswer(request); });
        Server.Route("POST", "/revoke", StandInResponse::Json("{}"));
        return true;
    }

    // Put back before each test.
    void Reset()
    {
        // Facebook answers in a fragment and Google in a query, so the two take different ways
        // through the callback. The %2F in Google's code decodes to the "4/0Ab-code" that
        // TokenAnswer expects.
        FacebookAnswer = "#access_token=EAAG%2Ftoken42&expires_in=900";
        GoogleAnswer = "?code=4%2F0Ab-code&scope=email";
        State = StateReturned::Own;
        RefreshRefused = false;
        // Without a new authorization request every code exchange is refused, because a computed
        // challenge is never empty.
        m_codeChallenge.clear();
        Server.ClearRequests();
    }

    QList<RecordedRequest> RequestsTo(const QByteArray &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : Server.Requests()) {
            if (request.Path() == path)
                found.append(request);
        }
        return found;
    }

    StandInServer Server;
    /// Added to the callback address: a fragment or a query, without the state.
    QByteArray FacebookAnswer;
    QByteArray GoogleAnswer;
    StateReturned State = StateReturned::Own;
    bool RefreshRefused = false;

private:
    StandInResponse BackToTheCallback(const RecordedRequest &request, const QByteArray &answer) const
    {
        const QByteArray redirect = QueryValue(request.RawQuery(), QStringLiteral("redirect_uri")).toUtf8();
        const QByteArray state = QueryValue(request.RawQuery(), QStringLiteral("state")).toUtf8();
        QByteArray location = redirect + answer;
        // Both default answers already contain a parameter, so the state can follow with "&", as
        // in "?code=4%2F0Ab-code&scope=email&state=...".
        if (State != StateReturned::None)
            location += "&state=" + (State == StateReturned::Own ? state : QByteArray("forged"));
        return StandInResponse::Redirect(location);
    }

    // Hands out tokens only for the code it issued and the verifier of the challenge it saw.
    StandInResponse TokenAnswer(const RecordedRequest &request) const
    {
        const QString grant = QueryValue(request.Body, QStringLiteral("grant_type"));
        if (grant == QLatin1String("refresh_token")) {
            if (RefreshRefused || QueryValue(request.Body, QStringLiteral("refresh_token")) != GoogleRefreshToken)
                return InvalidGrant();
            // A renewal returns no refresh token, so the caller has to go on using the one from
            // the first exchange.
            return Json({{QStringLiteral("access_token"), GoogleRenewedToken}, {QStringLiteral("expires_in"), 3599}});
        }
        const QByteArray verifier = QueryValue(request.Body, QStringLiteral("code_verifier")).toLatin1();
        // This is the S256 method of PKCE: the SHA-256 hash of the verifier in URL-safe Base64
        // without padding, so 32 bytes give 43 characters. Keeping the "=" would make every
        // comparison fail.
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // An empty verifier is refused separately, because it too has a hash, which a challenge
        // made from an empty string would match.
        if (grant != QLatin1String("authorization_code") ||
            QueryValue(request.Body, QStringLiteral("code")) != QLatin1String("4/0Ab-code") || verifier.isEmpty() ||
            challenge != m_codeChallenge)
            return InvalidGrant();
        return Json({{QStringLiteral("access_token"), GoogleFirstToken},
                     {QStringLiteral("expires_in"), 3600},
                     {QStringLiteral("refresh_token"), GoogleRefreshToken}});
    }

    static StandInResponse Json(const QJsonObject &object, int status = 200)
    {
        return StandInResponse::Json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
    }

    static StandInResponse InvalidGrant()
    {
        return Json({{QStringLiteral("error"), QStringLiteral("invalid_grant")}}, 400);
    }

    QByteArray m_codeChallenge;
};

} // namespace SignInTesting
