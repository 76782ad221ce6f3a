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

} // namespace Orzola::Platform
