#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Behaviors {

/// Fades an item in whenever `ImageFadeInBehavior.isEnabled` changes, true or false.
///
///     Image { ImageFadeInBehavior.isEnabled: status === Image.Ready }
///
/// No page places it now; it stays on purpose as the one fade-in for pictures that arrive late
/// (ParallaxBehaviorsTest covers it).
class ImageFadeInBehavior : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached only")
    QML_ATTACHED(Orzola::Views::Behaviors::ImageFadeInBehavior)
    Q_PROPERTY(bool isEnabled READ IsEnabled WRITE SetIsEnabled NOTIFY IsEnabledChanged FINAL)

public:
    static constexpr int AnimationDuration = 600;

    explicit ImageFadeInBehavior(QObject *parent = nullptr);

    static ImageFadeInBehavior *qmlAttachedProperties(QObject *object);

    bool IsEnabled() const;
    void SetIsEnabled(bool enabled);

Q_SIGNALS:
    void IsEnabledChanged();

private:
    void fadeIn();

    bool _isEnabled = false;
};

} // namespace Orzola::Views::Behaviors
