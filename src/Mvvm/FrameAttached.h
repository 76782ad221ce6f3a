#pragma once

#include "Mvvm/Frame.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Mvvm {

/// What a page declares to its frame and hears from it, as `Frame.cacheMode`,
/// `Frame.onNavigatedTo` and `Frame.onNavigatingFrom`.
class FrameAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Orzola::Mvvm::Frame::NavigationCacheMode cacheMode READ CacheMode WRITE SetCacheMode NOTIFY
                   cacheModeChanged FINAL)

public:
    explicit FrameAttached(QObject *parent = nullptr);

    /// The attached object of `page`, when the page uses it.
    static FrameAttached *Of(QObject *page);

    Frame::NavigationCacheMode CacheMode() const;
    void SetCacheMode(Frame::NavigationCacheMode mode);

Q_SIGNALS:
    void cacheModeChanged();
    /// The page has become the frame's content and has its view model activated.
    void navigatedTo(Orzola::Mvvm::Frame::NavigationMode mode);
    /// The page is about to be left.
    void navigatingFrom(Orzola::Mvvm::Frame::NavigationMode mode);

private:
    Frame::NavigationCacheMode m_cacheMode = Frame::NavigationCacheMode::Disabled;
};

} // namespace Orzola::Mvvm
