#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Orzola::Views::Helpers {
class ScrollPositionWatcher;
}

namespace Orzola::Views::Controls {

/// A square window of `size` onto a picture larger by the movement range, which moves
/// vertically at its own pace as the page scrolls. UserControls/ParallaxScrollingImage.qml
/// gives it the picture (`image`).
class ParallaxScrollingImage : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ParallaxScrollingImageBase)
    Q_PROPERTY(QUrl source READ Source WRITE SetSource NOTIFY SourceChanged FINAL)
    Q_PROPERTY(int size READ Size WRITE SetSize NOTIFY SizeChanged FINAL)
    Q_PROPERTY(int MovementRange READ MovementRange NOTIFY MovementRangeChanged FINAL)
    Q_PROPERTY(QQuickItem *image READ Image WRITE SetImage NOTIFY ImageChanged FINAL)

public:
    explicit ParallaxScrollingImage(QQuickItem *parent = nullptr);
    ~ParallaxScrollingImage() override;

    QUrl Source() const;
    void SetSource(const QUrl &source);
    int Size() const;
    void SetSize(int size);
    /// The travel of every picture: the one the newest image computed from its window.
    static int MovementRange();
    QQuickItem *Image() const;
    void SetImage(QQuickItem *image);

    /// The picture's top in its frame for a frame whose top is y in a window of windowHeight;
    /// none leaves it where it is (the frame lies below the window).
    static std::optional<qreal> PictureTop(int movementRange, qreal y, qreal windowHeight);

    /// The images alive, oldest first.
    static QList<ParallaxScrollingImage *> Instances();

Q_SIGNALS:
    void SourceChanged();
    void SizeChanged();
    void MovementRangeChanged();
    void ImageChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    static void setMovementRange(int movementRange);
    void reposition();

    QUrl _source;
    int _size = 100;
    QPointer<QQuickItem> _image;
    Helpers::ScrollPositionWatcher *_watcher = nullptr;
    bool _measured = false;
};

} // namespace Orzola::Views::Controls
