#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Orzola::Views::Helpers {
class ScrollPositionWatcher;
}

namespace Orzola::Views::Behaviors {

/// A plain parallax for an Image: while its page scrolls, the picture sits 60 × y / H below
/// its parent's top, y being the parent's top in the window and H the window's height.
///
///     Image { ScrollBehavior.enabled: true }
///
/// No page places it now; it stays on purpose, as the plain parallax for a picture that needs
/// no scroller of its own (ParallaxBehaviorsTest covers it).
class ScrollBehavior : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached only")
    QML_ATTACHED(Orzola::Views::Behaviors::ScrollBehavior)
    Q_PROPERTY(bool enabled READ Enabled WRITE SetEnabled NOTIFY EnabledChanged FINAL)

public:
    static constexpr qreal Travel = 60;

    explicit ScrollBehavior(QObject *parent = nullptr);
    ~ScrollBehavior() override;

    static ScrollBehavior *qmlAttachedProperties(QObject *object);

    bool Enabled() const;
    void SetEnabled(bool enabled);

    /// Every registration of an image still alive, oldest first; a change of enabled registers again.
    static QList<QQuickItem *> Images();

Q_SIGNALS:
    void EnabledChanged();

private:
    void reposition();

    bool _enabled = false;
    QPointer<QQuickItem> _image;
    std::unique_ptr<Helpers::ScrollPositionWatcher> _watcher;
};

} // namespace Orzola::Views::Behaviors
