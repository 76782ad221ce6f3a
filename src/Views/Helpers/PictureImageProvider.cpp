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

#include <utility>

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
        // An item not laid out yet asks at no size: it gets nothing, rather than the whole
        // picture read at its own size.
        const bool hasSize = requestedSize.width() > 0 || requestedSize.height() > 0;
        if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || !hasSize) {
            if (hasSize)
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

QRect PictureImageProvider::AlignedClip(const QRect &clip, const QSize &pictureSize)
{
    // libjpeg reads a picture at 1/2, 1/4 or 1/8 of its size only from whole 8 by 8 blocks;
    // a clip off that grid is read whole and scaled after. A few pixels more or less at each
    // side cost nothing against that; at the picture's edge the clip gives up the rest.
    constexpr int block = 8;
    const auto align = [](int start, int length, int whole) {
        const int first = start / block * block;
        int aligned = (start + length - first + block - 1) / block * block;
        if (first + aligned > whole)
            aligned = (whole - first) / block * block;
        return std::pair{first, aligned};
    };
    const auto [left, width] = align(clip.left(), clip.width(), pictureSize.width());
    const auto [top, height] = align(clip.top(), clip.height(), pictureSize.height());
    // A picture of less than a block on a side is read as it was asked.
    return width > 0 && height > 0 ? QRect(left, top, width, height) : clip;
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
    if (qMax(width, height) > MaximumEdge) {
        const qreal within = qreal(MaximumEdge) / qMax(width, height);
        width = qMax(1, qRound(width * within));
        height = qMax(1, qRound(height * within));
    }
    if (size.isValid() && !size.isEmpty() && width > 0) {
        // The scale at which the picture covers the size, and the part of it that then shows.
        const qreal scale = qMax(qreal(width) / size.width(), qreal(height) / size.height());
        const QSize shown(qMin(size.width(), qCeil(width / scale)), qMin(size.height(), qCeil(height / scale)));
        reader.setClipRect(AlignedClip(
            QRect(QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown), size));
        reader.setScaledSize(QSize(width, height));
    }
    QImage image = reader.read();
    if (image.isNull() && errorString)
        *errorString = reader.errorString();
    return image;
}

} // namespace Orzola::Views
