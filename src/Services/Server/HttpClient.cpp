#include "Services/Server/HttpClient.h"

#include "Platform/DeploymentSettings.h"
#include "Platform/NetworkAccess.h"
#include "Platform/Redaction.h"
#include "Services/Server/GzipDecoder.h"
#include "Services/Server/HttpRequestException.h"
#include "Services/ServicesLogging.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include <cstring>
#include <memory>
#include <optional>

namespace Orzola {

namespace {

constexpr int maxRedirects = 10;
constexpr qint64 readBufferBytes = 256 * 1024;
constexpr std::chrono::milliseconds defaultRequestTimeout{30000};
const QByteArray acceptEncodingHeader = QByteArrayLiteral("Accept-Encoding");

struct DeleteLater
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Qt reports failed HTTP statuses as errors too (content, server and some protocol codes);
// those are answers. A connection that failed after the status line, or a broken protocol, is not.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return HttpRequestException::IsConnectionFailure(error) || error == QNetworkReply::ProtocolFailure;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSameOrigin(const QUrl &from, const QUrl &to)
{
    return from.scheme() == to.scheme() && from.host() == to.host() &&
           from.port(from.scheme() == QLatin1String("https") ? 443 : 80) ==
               to.port(to.scheme() == QLatin1String("https") ? 443 : 80);
}

// The body of a write, readable once. Qt's HTTP/1 channel sends a request again when its
// connection closes before the answer, but only where it can read the body anew; a write that
// the service may have applied must not go twice, so this body refuses, and the exchange ends
// with ContentReSendError instead. Without a body a DELETE too could be sent again: it goes
// with an empty one.
class OnceReadBody : public QIODevice
{
public:
    explicit OnceReadBody(QByteArray body)
        : m_body(std::move(body))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_body.size(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 length = qMin(maxSize, m_body.size() - pos());
        if (length <= 0)
            return 0;
        memcpy(data, m_body.constData() + pos(), size_t(length));
        return length;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
};

bool isWrite(const QByteArray &method)
{
    return method != "GET" && method != "HEAD";
}

// What one exchange left: its reply, ended, and the body read so far.
struct Received
{
    std::unique_ptr<QNetworkReply, DeleteLater> Reply;
    QByteArray Body;
};

// Sends the request and takes its answer, bounded in time by the deadline and in size by
// maxBodyBytes; going past either throws.
QCoro::Task<Received> receiveAsync(QNetworkRequest request, QByteArray method, QByteArray body, qint64 maxBodyBytes,
                                   QDeadlineTimer deadline)
{
    QNetworkAccessManager *manager = Platform::NetworkAccess::Manager();
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (isWrite(method)) {
        auto *once = new OnceReadBody(body);
        reply.reset(manager->sendCustomRequest(request, method, once));
        // Qt reads the body until the reply has finished.
        once->setParent(reply.get());
    } else {
        // Without data Qt sends no Content-Length, as a GET should have.
        reply.reset(manager->sendCustomRequest(request, method));
    }
    Platform::NetworkAccess::LimitReadAhead(reply.get(), readBufferBytes);
    bool timedOut = false;
    bool tooLarge = false;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QNetworkReply *pending = reply.get();
    // The context of every handler below, so that they alone are let go: Qt's own connections
    // of the reply (the one that ends an aborted exchange among them) must stay.
    QObject handlers;
    QObject::connect(&limit, &QTimer::timeout, &handlers, [pending, &timedOut] {
        timedOut = true;
        pending->abort();
    });
    // An announced or arriving body beyond the maximum is refused before it fills the memory.
    const auto refuseLarge = [pending, &tooLarge, maxBodyBytes](qint64 size) {
        if (size > maxBodyBytes && !tooLarge) {
            tooLarge = true;
            pending->abort();
        }
    };
    QObject::connect(pending, &QNetworkReply::metaDataChanged, &handlers, [pending, refuseLarge] {
        const QVariant length = pending->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseLarge(length.toLongLong());
    });
    QObject::connect(pending, &QNetworkReply::downloadProgress, &handlers,
                     [refuseLarge](qint64 received, qint64) { refuseLarge(received); });
    // Where Qt gives up inflating the body of a success (past its own bound, or damaged), it
    // sets an error but never ends the reply: the answer is unreadable now, not at the time-out.
    // The end waits for the next turn: the error may come from within a read of the handler below.
    QObject::connect(pending, &QNetworkReply::errorOccurred, &handlers,
                     [pending, &handlers](QNetworkReply::NetworkError error) {
                         const int status = pending->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         if (error != QNetworkReply::UnknownContentError || status < 200 || status > 299)
                             return;
                         QMetaObject::invokeMethod(
                             &handlers,
                             [pending] {
                                 if (!pending->isFinished())
                                     pending->abort();
                             },
                             Qt::QueuedConnection);
                     });
    // The body is taken as it arrives, through a small read buffer, so neither Qt nor we hold
    // more than the maximum of it, inflated or not. Its room is reserved at once: untouched
    // pages cost no memory, and the body is never copied on its way to the maximum.
    QByteArray received;
    received.reserve(qsizetype(maxBodyBytes + readBufferBytes));
    QObject::connect(pending, &QNetworkReply::readyRead, &handlers, [pending, refuseLarge, &received] {
        received.append(pending->readAll());
        refuseLarge(received.size());
    });
    limit.start(std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())));
    co_await reply.get();
    limit.stop();
    // The handlers above refer to this coroutine's locals; the reply outlives them. An abort
    // resumes this coroutine before it has told Qt's network thread to end the exchange.
    QObject::disconnect(pending, nullptr, &handlers, nullptr);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString host = request.url().host();
    if (timedOut) {
        qCInfo(lcHttp) << "A request to" << host << "was given up after" << HttpClient::RequestTimeout().count()
                       << "ms";
        throw HttpRequestException(QStringLiteral("The service did not answer in time."), QNetworkReply::TimeoutError,
                                   status);
    }
    if (tooLarge) {
        qCInfo(lcHttp) << "An answer from" << host << "was refused: larger than" << maxBodyBytes << "bytes";
        throw HttpRequestException(QStringLiteral("The answer is larger than its maximum."),
                                   QNetworkReply::ProtocolFailure, status);
    }
    // The connection closed before any answer, and the write was not sent again: the service
    // may have applied it or not.
    if (status == 0 && reply->error() == QNetworkReply::ContentReSendError) {
        qCInfo(lcHttp) << "The connection to" << host << "closed before the answer to a" << method
                       << "; it is not sent again";
        throw HttpRequestException(QStringLiteral("The connection closed before the answer."),
                                   QNetworkReply::RemoteHostClosedError);
    }
    Received exchange{std::move(reply), std::move(received)};
    co_return exchange;
}

// The status and header fields of an ended reply; throws where no status line came.
HttpResponse answerOf(const QNetworkReply &reply)
{
    HttpResponse response;
    response.StatusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (response.StatusCode == 0) {
        // Qt's text may quote the address, query and all.
        throw HttpRequestException(Platform::Redaction::Redact(reply.errorString()), reply.error());
    }
    response.Error = reply.error();
    response.Headers = reply.rawHeaderPairs();
    return response;
}

// Where a redirect is followed: within the same origin, and at most maxRedirects times.
std::optional<QUrl> sameOriginRedirect(const QUrl &url, const HttpResponse &response, const QNetworkReply &reply,
                                       int redirects)
{
    if (!isRedirect(response.StatusCode) || !reply.hasRawHeader("Location") || redirects >= maxRedirects)
        return std::nullopt;
    const QUrl target = url.resolved(QUrl::fromEncoded(reply.rawHeader("Location")));
    if (isSameOrigin(url, target))
        return target;
    qCInfo(lcHttp) << "A redirect from" << url.host() << "to" << target.host() << "was not followed";
    return std::nullopt;
}

// Gives the answer its whole body, inflated where we asked for gzip; throws where the body is
// not the service's answer or exceeds maxBodyBytes.
void completeAnswer(HttpResponse &response, const QNetworkRequest &request, Received &received, qint64 maxBodyBytes)
{
    QNetworkReply &reply = *received.Reply;
    received.Body.append(reply.readAll());
    received.Body.squeeze();
    response.Body = std::move(received.Body);
    // A status line came, but the body did not arrive whole (closed connection, time-out,
    // malformed framing, Qt's own stop of an inflating body): the text is not the service's
    // answer. A success status carries no error at all when its body is whole.
    const bool success = response.StatusCode >= 200 && response.StatusCode < 300;
    if (isTransportFailure(response.Error) || (success && response.Error != QNetworkReply::NoError)) {
        throw HttpRequestException(Platform::Redaction::Redact(reply.errorString()), response.Error,
                                   response.StatusCode);
    }
    if (response.Body.size() > maxBodyBytes) {
        throw HttpRequestException(QStringLiteral("The answer is larger than its maximum."),
                                   QNetworkReply::ProtocolFailure, response.StatusCode);
    }
    // Qt inflates only what it asked for itself; where we ask, we inflate.
    if (request.hasRawHeader(acceptEncodingHeader) &&
        response.Header(QByteArrayLiteral("Content-Encoding")).trimmed().compare("gzip", Qt::CaseInsensitive) == 0) {
        response.Body = GzipDecoder::Inflate(response.Body, maxBodyBytes);
    }
}

} // namespace

HttpClient::HttpClient(HeaderList defaultHeaders)
    : m_defaultHeaders(std::move(defaultHeaders))
{
}

std::chrono::milliseconds HttpClient::RequestTimeout()
{
    bool isNumber = false;
    const qint64 milliseconds =
        Platform::DeploymentSettings::Value(Platform::DeploymentKey::REQUEST_TIMEOUT_MS).toLongLong(&isNumber);
    return isNumber && milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : defaultRequestTimeout;
}

QCoro::Task<HttpResponse> HttpClient::GetAsync(const QUrl &url, qint64 maxBodyBytes)
{
    QCoro::Task<HttpResponse> sent = SendAsync(QByteArrayLiteral("GET"), url, {}, {}, maxBodyBytes);
    co_return co_await sent;
}

QCoro::Task<QString> HttpClient::GetStringAsync(const QUrl &url)
{
    QCoro::Task<HttpResponse> fetched = GetAsync(url);
    const HttpResponse response = co_await fetched;
    response.EnsureSuccessStatusCode();
    co_return response.Text();
}

QCoro::Task<HttpResponse> HttpClient::PostAsync(const QUrl &url, const QByteArray &body, const QByteArray &contentType)
{
    QCoro::Task<HttpResponse> sent = SendAsync(QByteArrayLiteral("POST"), url, body, contentType, MaxJsonBodyBytes);
    co_return co_await sent;
}

QCoro::Task<HttpResponse> HttpClient::DeleteAsync(const QUrl &url)
{
    QCoro::Task<HttpResponse> sent = SendAsync(QByteArrayLiteral("DELETE"), url, {}, {}, MaxJsonBodyBytes);
    co_return co_await sent;
}

QNetworkRequest HttpClient::MakeRequest(const QUrl &url, const QByteArray &contentType) const
{
    QNetworkRequest request(url);
    // HTTP/1.1 keeps the header names in the letter case in which they are given.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : m_defaultHeaders) {
        // Qt drops a field whose value is null; an empty value is still sent.
        request.setRawHeader(name, value.isNull() ? QByteArrayLiteral("") : value);
    }
    if (!contentType.isEmpty()) {
        request.setRawHeader(QByteArrayLiteral("Content-Type"), contentType);
    }
    return request;
}

QCoro::Task<HttpResponse> HttpClient::SendAsync(QByteArray method, QUrl url, QByteArray body, QByteArray contentType,
                                                qint64 maxBodyBytes)
{
    // One limit for the whole request: a service that trickles its answer must not hold a
    // caller longer than one that says nothing.
    const QDeadlineTimer deadline(RequestTimeout(), Qt::PreciseTimer);
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request = MakeRequest(url, contentType);
        // Where Qt inflates, it does so ahead of our reading; its own check of an extreme ratio
        // then stops a bomb well within the maximum.
        request.setDecompressedSafetyCheckThreshold(maxBodyBytes / 2);
        QCoro::Task<Received> receiving = receiveAsync(request, method, body, maxBodyBytes, deadline);
        Received received = co_await receiving;
        HttpResponse response = answerOf(*received.Reply);
        if (const std::optional<QUrl> target = sameOriginRedirect(url, response, *received.Reply, redirects)) {
            if (response.StatusCode == 303 || (response.StatusCode <= 302 && method == "POST")) {
                method = QByteArrayLiteral("GET");
                body.clear();
                contentType.clear();
            }
            url = *target;
            continue;
        }
        completeAnswer(response, request, received, maxBodyBytes);
        co_return response;
    }
}

} // namespace Orzola
