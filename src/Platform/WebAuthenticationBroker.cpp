/*
 * Runs a browser sign-in through a local HTTP listener. RedirectUri opens the port,
 * AuthenticateAsync sends the browser off and waits, and meanwhile the listener passes its
 * requests to Answer. A request with the right state reaches Accept, which stores the answer in
 * m_responseData and closes the listener, and that ends the wait. Whether m_responseData is set,
 * not how the wait ended, decides between success and cancellation. A caller that needs the
 * redirect address inside its start address has to ask for it before AuthenticateAsync.
 */
#include "Platform/WebAuthenticationBroker.h"

#include "Platform/PlatformLogging.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QRandomGenerator>

#include <array>

namespace Orzola::Platform {

namespace {

const QByteArray CallbackPath = QByteArrayLiteral("/callback");
const QByteArray FragmentPath = QByteArrayLiteral("/callback/fragment");
const QByteArray StateName = QByteArrayLiteral("state");

// Browsers keep a fragment to themselves; this hands it back to the listener in a POST body
// and first takes it out of the history entry, so the token stays in neither.
const QByteArray HandBackScript = QByteArrayLiteral(
    "var answer = location.hash.substring(1);"
    "history.replaceState(null, '', location.pathname);"
    "fetch('/callback/fragment', {method: 'POST', headers: {'Content-Type': 'text/plain'}, body: answer})"
    ".then(function (reply) { document.body.textContent = reply.ok"
    " ? 'The sign-in is complete. You can close this page and return to Orzola.'"
    " : 'This sign-in answer is not valid.'; });");

// Created on the first call and returned by reference, so the setter below assigns to the same
// object that OpenInSystemBrowser reads.
WebAuthenticationBroker::BrowserLauncher &CustomLauncher()
{
    static WebAuthenticationBroker::BrowserLauncher launcher;
    return launcher;
}

std::chrono::milliseconds &DefaultTimeout()
{
    static std::chrono::milliseconds timeout = std::chrono::minutes(5);
    return timeout;
}

// The launcher is looked up at each call, so a replacement also applies to brokers that already
// exist.
bool OpenInSystemBrowser(const QUrl &address)
{
    return CustomLauncher() ? CustomLauncher()(address) : QDesktopServices::openUrl(address);
}

bool IsWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !address.host().isEmpty();
}

// Eight 32-bit words are 32 bytes, which give 43 base64url characters without padding. That
// alphabet has neither '&', '=' nor '%', so the state can go into a query unescaped and be
// compared byte for byte when it returns.
QByteArray RandomState()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Takes as long for every wrong guess, so answers cannot be timed to find the state.
bool SameBytes(const QByteArray &left, const QByteArray &right)
{
    if (left.size() != right.size())
        return false;
    // Collects the differing bits of all positions instead of stopping at the first mismatch; it
    // stays 0 only when every byte is equal.
    char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= char(left[i] ^ right[i]);
    return difference == 0;
}

// Without a '=' the whole text is the name. Splitting an empty text still gives one empty element,
// so constFirst has something to return.
QByteArray NameOf(const QByteArray &pair)
{
    return pair.split('=').constFirst();
}

// The first state parameter counts: "code=7&state=abc" gives "abc". A bare "state" gives an empty
// value rather than nullopt, so Answer refuses it instead of taking it for a fragment answer.
std::optional<QByteArray> StateOf(const QByteArray &parameters)
{
    for (const QByteArray &pair : parameters.split('&')) {
        if (NameOf(pair) == StateName)
            return pair.mid(StateName.size() + 1);
    }
    return std::nullopt;
}

// Drops every state pair, not just the first, and empty pairs as well: "state=abc&code=7&&x=1"
// becomes "code=7&x=1".
QByteArray WithoutState(const QByteArray &parameters)
{
    QList<QByteArray> kept;
    for (const QByteArray &pair : parameters.split('&')) {
        if (!pair.isEmpty() && NameOf(pair) != StateName)
            kept.append(pair);
    }
    return kept.join('&');
}

QByteArray ContentSecurityPolicy()
{
    // The hash covers the exact bytes between the script tags. Answer therefore has to insert
    // HandBackScript with nothing added, not even a space, or the browser will not run it. The
    // script's own fetch is what needs connect-src 'self'.
    const QByteArray scriptHash = QCryptographicHash::hash(HandBackScript, QCryptographicHash::Sha256).toBase64();
    return "default-src 'none'; script-src 'sha256-" + scriptHash +
           "'; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

// The body goes into the page unescaped, so callers pass fixed markup only and nothing taken from
// a request.
LoopbackListener::Response HtmlPage(int status, const QByteArray &body)
{
    static const QByteArray policy = ContentSecurityPolicy();
    return {
        status,
        "text/html; charset=utf-8",
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Orzola sign-in</title></head><body>" +
            body + "</body></html>",
        {{"Content-Security-Policy", policy}, {"Referrer-Policy", "no-referrer"}}};
}

LoopbackListener::Response Refused()
{
    qCWarning(lcWebAuthentication) << "Refused an answer that does not belong to this sign-in";
    return HtmlPage(400, "<p>This sign-in answer is not valid.</p>");
}

WebAuthenticationResult NotStarted()
{
    return {WebAuthenticationStatus::ErrorHttp, {}, 0};
}

} // namespace

void WebAuthenticationBroker::SetBrowserLauncher(BrowserLauncher launcher)
{
    CustomLauncher() = std::move(launcher);
}

void WebAuthenticationBroker::SetDefaultTimeout(std::chrono::milliseconds timeout)
{
    DefaultTimeout() = timeout;
}

WebAuthenticationBroker::WebAuthenticationBroker(QObject *parent)
    : QObject(parent)
    , m_listener([this](const LoopbackListener::Request &request) { return Answer(request); })
    , m_state(RandomState())
{
}

QUrl WebAuthenticationBroker::RedirectUri()
{
    // A failed Listen leaves the address empty, so a later call tries again, but only until the
    // sign-in has started. After that the stored address is returned without reopening the port.
    if (m_redirectUri.isEmpty() && !m_started && m_listener.Listen()) {
        m_redirectUri =
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_listener.Port()) + QString::fromLatin1(CallbackPath));
    }
    return m_redirectUri;
}

QCoro::Task<WebAuthenticationResult> WebAuthenticationBroker::AuthenticateAsync(QUrl startUri,
                                                                                WebAuthenticationOptions options)
{
    if (m_started) {
        qCWarning(lcWebAuthentication) << "A broker serves one sign-in only";
        co_return NotStarted();
    }
    // This has to come before m_started is set, because RedirectUri opens the listener only while
    // that flag is false. Once the flag is set the broker is used up, even if one of the next
    // steps fails.
    const bool listening = !RedirectUri().isEmpty();
    m_started = true;
    if (!listening)
        co_return NotStarted();
    if (!IsWebAddress(startUri)) {
        qCWarning(lcWebAuthentication) << "Only http and https sign-in addresses are opened, not" << startUri.scheme();
        m_listener.Close();
        co_return NotStarted();
    }

    // The encoded form keeps the caller's escapes as they are. A query "a=1" becomes
    // "a=1&state=..."; an empty one becomes "state=..." without a leading '&'.
    QString query = startUri.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    // The state reaches the browser on its command line, which other local processes can read:
    // a risk the system-browser flow accepts, since the answer still needs the provider's grant.
    startUri.setQuery(query + QString::fromLatin1(StateName + '=' + m_state));
    if (!OpenInSystemBrowser(startUri)) {
        qCWarning(lcWebAuthentication) << "No browser could be opened for the sign-in";
        m_listener.Close();
        co_return NotStarted();
    }

    // If the answer came while the browser was being opened, Closed has already been emitted, and
    // waiting for it now would last the whole timeout. The default timeout is read here, so a
    // change made before this point still counts.
    if (!m_responseData)
        co_await qCoro(&m_listener, &LoopbackListener::Closed, options.Timeout.value_or(DefaultTimeout()));
    // After a timeout the port is still open, as only Accept closes it when an answer arrives.
    m_listener.Close();
    if (!m_responseData) {
        qCInfo(lcWebAuthentication) << "The sign-in ended without an answer";
        co_return WebAuthenticationResult{WebAuthenticationStatus::UserCancel, {}, 0};
    }
    co_return WebAuthenticationResult{WebAuthenticationStatus::Success, *m_responseData, 0};
}

// Splits the target at the first '?': "/callback?code=7&state=abc" gives the path "/callback" and
// the parameters "code=7&state=abc". A wrong state is refused without closing the listener, so the
// real answer can still arrive afterwards.
LoopbackListener::Response WebAuthenticationBroker::Answer(const LoopbackListener::Request &request)
{
    const QByteArray &target = request.Target;
    const qsizetype queryStart = target.indexOf('?');
    const QByteArray path = queryStart < 0 ? target : target.left(queryStart);
    const QByteArray parameters = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);

    // A connection opened before the listener closed may still bring a request.
    if (m_responseData)
        return Refused();
    // The code comes in the query of a GET, the fragment's answer in the body of a POST only.
    const QByteArray expectedMethod = path == FragmentPath ? "POST" : "GET";
    // Only the two known paths get a 405 with its Allow header; any other path falls through to
    // the 404, whatever its method.
    if ((path == CallbackPath || path == FragmentPath) && request.Method != expectedMethod) {
        LoopbackListener::Response answer = HtmlPage(405, "<p>Not allowed.</p>");
        answer.Headers.append({"Allow", expectedMethod});
        return answer;
    }
    // A query that lacks a state, even one with other parameters, gets the script page and is not
    // stored. An error the provider reports without a state is therefore not taken from the query.
    if (path == CallbackPath) {
        // Without a state in the query the answer is in the fragment: the page hands it back.
        if (!StateOf(parameters))
            return HtmlPage(200, "<p>Completing the sign-in&hellip;</p><script>" + HandBackScript + "</script>");
        return CarriesState(parameters) ? Accept(parameters, '?') : Refused();
    }
    if (path == FragmentPath)
        return CarriesState(request.Body) ? Accept(request.Body, '#') : Refused();
    return HtmlPage(404, "<p>Not found.</p>");
}

// The answer is stored before Close, since closing wakes AuthenticateAsync, which looks at
// m_responseData next. With '?' and "code=7&state=abc" the result ends in "/callback?code=7"; if
// the state was the only parameter, the separator is left out too.
LoopbackListener::Response WebAuthenticationBroker::Accept(const QByteArray &parameters, char separator)
{
    const QByteArray answer = WithoutState(parameters);
    m_responseData = m_redirectUri.toString(QUrl::FullyEncoded) +
                     (answer.isEmpty() ? QString() : QLatin1Char(separator) + QString::fromUtf8(answer));
    m_listener.Close();
    qCInfo(lcWebAuthentication) << "The sign-in answer arrived";
    return HtmlPage(200, "<p>The sign-in is complete. You can close this page and return to Orzola.</p>");
}

// A missing state counts as a mismatch.
bool WebAuthenticationBroker::CarriesState(const QByteArray &parameters) const
{
    const std::optional<QByteArray> state = StateOf(parameters);
    return state && SameBytes(*state, m_state);
}

} // namespace Orzola::Platform
