#include "Views/Helpers/PictureImageProvider.h"

#include "Views/Helpers/ImageNetworkAccess.h"
#include "Views/ViewsLogging.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QThread>
#include <QtMath>

namespace Orzola::Views {

namespace {

// The engine asks for pictures on its image thread; one network access serves each such thread
// for as long as it runs, as Qt's own reading of pictures has.
QNetworkAccessManager *ThreadNetworkAccess()
{
    static thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = ImageNetworkAccess::Instance().create(nullptr);
        QObject::connect(QThread::currentThread(), &QThread::finished, manager, &QObject::deleteLater,
                         Qt::DirectConnection);
    }
    return manager;
}

class PictureResponse : public QQuickImageResponse
{
public:
    PictureResponse(const QUrl &address, const QSize &requestedSize)
        : m_requestedSize(requestedSize)
    {
        const QString scheme = address.scheme();
        if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            m_error = QStringLiteral("Not a web address");
            // The engine waits for the end only once it has this response.
            QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
            return;
        }
        m_reply = ThreadNetworkAccess()->get(QNetworkRequest(address));
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::finished, this, [this] { Finish(); });
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override { return m_error; }

    void cancel() override
    {
        if (m_reply)
            m_reply->abort();
    }

private:
    void Finish()
    {
        if (m_reply->error() != QNetworkReply::NoError) {
            m_error = m_reply->errorString();
        } else {
            m_image = PictureImageProvider::Filling(m_reply->readAll(), m_requestedSize, &m_error);
            if (m_image.isNull())
                qCInfo(lcImages) << "Picture from" << m_reply->url().host() << "unreadable:" << m_error;
        }
        m_reply->deleteLater();
        Q_EMIT finished();
    }

    const QSize m_requestedSize;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    QString m_error;
};

} // namespace

QQuickImageResponse *PictureImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const QUrl address(QUrl::fromPercentEncoding(id.toUtf8()), QUrl::TolerantMode);
    return new PictureResponse(address, requestedSize);
}

QImage PictureImageProvider::Filling(QByteArray bytes, const QSize &requestedSize, QString *errorString)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    int width = requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height();
    int height = requestedSize.height() > 0 ? requestedSize.height() : width;
    if (width <= 0 && size.isValid()) {
        width = size.width();
        height = size.height();
    }
    if (size.isValid() && !size.isEmpty() && width > 0) {
        // The scale at which the picture covers the size, and the part of it that then shows.
        const qreal scale = qMax(qreal(width) / size.width(), qreal(height) / size.height());
        const QSize shown(qMin(size.width(), qCeil(width / scale)), qMin(size.height(), qCeil(height / scale)));
        reader.setClipRect(
            QRect(QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown));
        reader.setScaledSize(QSize(width, height));
    }
    QImage image = reader.read();
    if (image.isNull() && errorString)
        *errorString = reader.errorString();
    return image;
}

} // namespace Orzola::Views
