#include "Platform/NetworkAccess.h"

#include "Platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace Orzola::Platform {

QNetworkAccessManager *NetworkAccess::Manager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        // Parented to the application so that it goes before the event loop's resources do.
        manager = new QNetworkAccessManager(QCoreApplication::instance());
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
