#include "Mvvm/FocusKeeper.h"

#include "Mvvm/Frame.h"
#include "Mvvm/FrameAttached.h"

#include <QEvent>
#include <QTimer>

namespace Orzola::Mvvm {

FocusKeeper::FocusKeeper(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::followFocus);
    watch(window->activeFocusItem());
}

FocusKeeper *FocusKeeper::Of(QQuickWindow *window)
{
    if (!window) {
        return nullptr;
    }
    if (auto *keeper = window->findChild<FocusKeeper *>(QString(), Qt::FindDirectChildrenOnly)) {
        return keeper;
    }
    return new FocusKeeper(window);
}

void FocusKeeper::AddFrame(Frame *frame)
{
    m_frames.removeAll(nullptr);
    if (frame && !m_frames.contains(frame)) {
        m_frames.append(frame);
    }
}

bool FocusKeeper::IsShown(const QQuickItem *item)
{
    // Both are the item's effective states: false when a parent is hidden or disabled.
    return item && item->window() && item->isVisible() && item->isEnabled();
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_lastInputByKey = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        m_lastInputByKey = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusKeeper::followFocus()
{
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    // A disabled item gives the focus to the scope around it (before it reads as disabled):
    // it may still be the one lost.
    if (m_focused && now != m_focused && (!now || now == m_window->contentItem() || now->isAncestorOf(m_focused))) {
        checkLater();
        return;
    }
    watch(now);
}

void FocusKeeper::watch(QQuickItem *focused)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_watches)) {
        disconnect(connection);
    }
    m_watches.clear();
    m_focused = focused;
    for (QQuickItem *up = focused; up; up = up->parentItem()) {
        m_watches.append(connect(up, &QQuickItem::visibleChanged, this, &FocusKeeper::checkLater));
        m_watches.append(connect(up, &QQuickItem::enabledChanged, this, &FocusKeeper::checkLater));
        m_watches.append(connect(up, &QQuickItem::parentChanged, this, &FocusKeeper::checkLater));
    }
}

void FocusKeeper::checkLater()
{
    // Once the bindings that hide one part and show another have all run.
    if (!m_checkPending) {
        m_checkPending = true;
        QTimer::singleShot(0, this, &FocusKeeper::check);
    }
}

void FocusKeeper::check()
{
    m_checkPending = false;
    if (!m_window) {
        return;
    }
    QQuickItem *lost = m_focused;
    QQuickItem *now = m_window->activeFocusItem();
    const bool fellFromLost =
        lost && (now == lost || !now || now == m_window->contentItem() || now->isAncestorOf(lost));
    if (!fellFromLost || IsShown(lost)) {
        // Still shown, or someone has placed the keyboard meanwhile.
        watch(now);
        return;
    }
    if (QQuickItem *heir = HeirOf(lost)) {
        heir->forceActiveFocus(m_lastInputByKey ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
        return;
    }
    watch(now);
}

QQuickItem *FocusKeeper::pageOf(QQuickItem *item) const
{
    // The innermost frame around the item; a page it no longer shows is being left.
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        for (const QPointer<Frame> &frame : m_frames) {
            if (frame && frame->StackView() == up) {
                QQuickItem *page = frame->Content();
                return page && page->isAncestorOf(item) ? page : nullptr;
            }
        }
    }
    return nullptr;
}

QQuickItem *FocusKeeper::HeirOf(QQuickItem *lost) const
{
    QQuickItem *page = pageOf(lost);
    if (!page) {
        return nullptr;
    }
    const auto takes = [page](QQuickItem *item) { return item && page->isAncestorOf(item) && IsShown(item); };
    for (QQuickItem *up = lost; up && up != page; up = up->parentItem()) {
        const FrameAttached *part = FrameAttached::Of(up);
        QQuickItem *opener = part ? part->Opener() : nullptr;
        if (takes(opener) && !up->isAncestorOf(opener)) {
            return opener;
        }
    }
    const FrameAttached *declared = FrameAttached::Of(page);
    if (QQuickItem *initial = declared ? declared->InitialFocus() : nullptr; takes(initial)) {
        return initial;
    }
    QQuickItem *first = page->nextItemInFocusChain(true);
    return takes(first) ? first : nullptr;
}

} // namespace Orzola::Mvvm
