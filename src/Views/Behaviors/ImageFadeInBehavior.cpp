/*
 * Fades the item it is attached to from transparent to opaque when the enabled flag takes a new
 * value; setting the same value again starts nothing.
 */
#include "Views/Behaviors/ImageFadeInBehavior.h"

#include "Views/Helpers/ExponentialEase.h"

#include <QPropertyAnimation>
#include <QQuickItem>

namespace Orzola::Views::Behaviors {

ImageFadeInBehavior::ImageFadeInBehavior(QObject *parent)
    : QObject(parent)
{
}

ImageFadeInBehavior *ImageFadeInBehavior::qmlAttachedProperties(QObject *object)
{
    return new ImageFadeInBehavior(object);
}

bool ImageFadeInBehavior::IsEnabled() const
{
    return _isEnabled;
}

void ImageFadeInBehavior::SetIsEnabled(bool enabled)
{
    if (_isEnabled == enabled) {
        return;
    }
    _isEnabled = enabled;
    fadeIn();
    Q_EMIT IsEnabledChanged();
}

void ImageFadeInBehavior::fadeIn()
{
    // The parent is the object the behavior was attached to; one that is not a visual item has no
    // opacity to animate.
    auto *item = qobject_cast<QQuickItem *>(parent());
    if (!item) {
        return;
    }
    // The item owns the animation, so destroying the item in mid-fade ends it too; otherwise it
    // deletes itself once stopped.
    auto *animation = new QPropertyAnimation(item, "opacity", item);
    animation->setDuration(AnimationDuration);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(ExponentialEase::EaseIn());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace Orzola::Views::Behaviors
