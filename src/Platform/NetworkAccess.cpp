#include "Platform/NetworkAccess.h"

#include "Platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace Orzola::Platform {

namespace {

QPointer<QNetworkAccessManager> manager;

// The application's children go only after it has stopped delivering events, but the
// manager's own thread still handles some while the manager waits for it to end: it must go
// while the application object is whole.
void deleteManager()
{
    delete manager;
}

} // namespace

QNetworkAccessManager *NetworkAccess::Manager()
{
    if (!manager) {
        // One made while the application ends still goes with it.
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine(deleteManager);
    }
    return manager;
}

void NetworkAccess::PostJson(const QUrl &endpoint, const QByteArray &body)
{
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = Manager()->post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcNetwork) << "A report could not be sent to" << reply->url().host() << reply->error();
        }
        reply->deleteLater();
    });
}

void NetworkAccess::LimitReadAhead(QNetworkReply *reply, qint64 bytes)
{
    // Qt's network thread reads without any bound until the limit reaches it, and it takes the
    // limit only through a queued call once the exchange runs there: told late, the thread has
    // read on as fast as the host sends, and what it read before is then taken off its count
    // of what is held, so the bound is past by as much again. An exchange without a body starts
    // within the making of the reply, so the limit follows it at once; one with a body starts
    // on the event loop's next turn, and the limit told before it is lost: it is told again
    // right after that start.
    reply->setReadBufferSize(bytes);
    QMetaObject::invokeMethod(
        reply, [reply, bytes] { reply->setReadBufferSize(bytes); }, Qt::QueuedConnection);
}

} // namespace Orzola::Platform
