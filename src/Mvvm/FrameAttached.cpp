#include "Mvvm/FrameAttached.h"

#include <QQmlEngine>

namespace Orzola::Mvvm {

FrameAttached::FrameAttached(QObject *parent)
    : QObject(parent)
{
}

FrameAttached *FrameAttached::Of(QObject *page)
{
    return page ? qobject_cast<FrameAttached *>(qmlAttachedPropertiesObject<Frame>(page, false)) : nullptr;
}

Frame::NavigationCacheMode FrameAttached::CacheMode() const
{
    return m_cacheMode;
}

void FrameAttached::SetCacheMode(Frame::NavigationCacheMode mode)
{
    if (m_cacheMode != mode) {
        m_cacheMode = mode;
        Q_EMIT cacheModeChanged();
    }
}

} // namespace Orzola::Mvvm
