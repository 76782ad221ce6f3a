/*
 * Holds what a page declares to its frame and turns requests from outside into signals for the
 * page's handlers. Each property setter stores and signals only on a real change, so a binding
 * that writes the same value again wakes nobody. Back is the one request with an answer: it goes
 * out as an event object whose verdict is read once the emit returns, while reload and search are
 * plain signals.
 */
#include "Mvvm/FrameAttached.h"

#include <QMetaMethod>
#include <QQmlEngine>

namespace Orzola::Mvvm {

BackRequestEvent::BackRequestEvent(QObject *parent)
    : QObject(parent)
{
}

bool BackRequestEvent::IsAccepted() const
{
    return m_accepted;
}

void BackRequestEvent::SetAccepted(bool accepted)
{
    if (m_accepted != accepted) {
        m_accepted = accepted;
        Q_EMIT acceptedChanged();
    }
}

FrameAttached::FrameAttached(QObject *parent)
    : QObject(parent)
{
}

// Looks the attached object up without creating it (the `false`), so a page that never uses
// `Frame` gives null, as a null page does.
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

QString FrameAttached::Title() const
{
    return m_title;
}

void FrameAttached::SetTitle(const QString &title)
{
    if (m_title != title) {
        m_title = title;
        Q_EMIT titleChanged();
    }
}

QQuickItem *FrameAttached::InitialFocus() const
{
    return m_initialFocus;
}

void FrameAttached::SetInitialFocus(QQuickItem *item)
{
    // The item is not owned: a QPointer holds it, so the getter gives null once the control is
    // destroyed.
    if (m_initialFocus != item) {
        m_initialFocus = item;
        Q_EMIT initialFocusChanged();
    }
}

bool FrameAttached::ContentReady() const
{
    return m_contentReady;
}

void FrameAttached::SetContentReady(bool ready)
{
    if (m_contentReady != ready) {
        m_contentReady = ready;
        Q_EMIT contentReadyChanged();
    }
}

QQuickItem *FrameAttached::Opener() const
{
    return m_opener;
}

void FrameAttached::SetOpener(QQuickItem *item)
{
    if (m_opener != item) {
        m_opener = item;
        Q_EMIT openerChanged();
    }
}

bool FrameAttached::Writes() const
{
    return m_writes;
}

void FrameAttached::SetWrites(bool writes)
{
    if (m_writes != writes) {
        m_writes = writes;
        Q_EMIT writesChanged();
    }
}

bool FrameAttached::RequestBack()
{
    BackRequestEvent event;
    // The handlers see the event only while it is being sent; the engine must not own it.
    QQmlEngine::setObjectOwnership(&event, QQmlEngine::CppOwnership);
    // Handlers must run directly within this emit, because the event lives on the stack and is
    // read on the next line.
    Q_EMIT backRequested(&event);
    return event.IsAccepted();
}

void FrameAttached::RequestReload()
{
    Q_EMIT reloadRequested();
}

bool FrameAttached::HandlesReload() const
{
    // Lets a caller learn beforehand whether RequestReload() would reach anybody, which the signal
    // itself cannot tell.
    return isSignalConnected(QMetaMethod::fromSignal(&FrameAttached::reloadRequested));
}

void FrameAttached::RequestSearch()
{
    Q_EMIT searchRequested();
}

} // namespace Orzola::Mvvm
