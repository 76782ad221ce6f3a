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
        m_inputWhileWaiting = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        m_lastInputByKey = false;
        m_inputWhileWaiting = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusKeeper::followFocus()
{
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    if (m_waitingPage && !mayStillPlace(m_waitingPage)) {
        // The user has placed the keyboard meanwhile.
        stopWaiting();
    } else if (m_waitingPage && now && m_waitingPage->isAncestorOf(now) && Writes(now)) {
        // A scope around gave back the control it had (the shell taking the keyboard restores
        // the page's last one), and that one writes: the page holds the keyboard instead.
        holdOnPage(m_waitingPage);
        return;
    }
    // A disabled item gives the focus to the scope around it (before it reads as disabled),
    // and one being destroyed to a part of its page that no Tab reaches: it may still be the
    // one lost.
    if (m_focused && now != m_focused &&
        (!now || now == m_window->contentItem() || now->isAncestorOf(m_focused) ||
         (m_focusedPage && hasNoKeyboard(m_focusedPage)))) {
        checkLater();
        return;
    }
    // So may one that was destroyed with the keyboard.
    if (!m_focused && m_focusedPage && hasNoKeyboard(m_focusedPage)) {
        checkLater();
        return;
    }
    watch(now);
    // Qt gives active focus to an item that is already hidden, and it then takes keys.
    if (now && !IsShown(now) && pageOf(now)) {
        checkLater();
    }
}

void FocusKeeper::watch(QQuickItem *focused)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_watches)) {
        disconnect(connection);
    }
    m_watches.clear();
    m_focused = focused;
    m_focusedPage = pageOf(focused);
    for (QQuickItem *up = focused; up; up = up->parentItem()) {
        m_watches.append(connect(up, &QQuickItem::visibleChanged, this, &FocusKeeper::checkLater));
        m_watches.append(connect(up, &QQuickItem::enabledChanged, this, &FocusKeeper::checkLater));
        m_watches.append(connect(up, &QQuickItem::parentChanged, this, &FocusKeeper::checkLater));
    }
    if (focused) {
        m_watches.append(connect(focused, &QObject::destroyed, this, &FocusKeeper::checkLater));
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

bool FocusKeeper::hasNoKeyboard(QQuickItem *page) const
{
    // Nobody holds it, or only a scope around the page or a part of it that no Tab reaches
    // (a card, a section) does.
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    if (!now || now == m_window->contentItem() || now == page || now->isAncestorOf(page)) {
        return true;
    }
    if (!page->isAncestorOf(now)) {
        return false;
    }
    for (QQuickItem *up = now; up && up != page; up = up->parentItem()) {
        if (up->activeFocusOnTab()) {
            return false;
        }
    }
    return true;
}

bool FocusKeeper::mayStillPlace(QQuickItem *page) const
{
    // Nobody has it, or a scope restored a control of the page without the user's doing.
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    return hasNoKeyboard(page) || (!m_inputWhileWaiting && now && page->isAncestorOf(now));
}

void FocusKeeper::holdOnPage(QQuickItem *page)
{
    // Cleared scope by scope, the keyboard ends on the page, which presses nothing.
    for (int guard = 0; guard < 64 && m_window; ++guard) {
        QQuickItem *now = m_window->activeFocusItem();
        if (!now || now == page || !page->isAncestorOf(now)) {
            return;
        }
        now->setFocus(false);
    }
}

void FocusKeeper::give(QQuickItem *heir)
{
    heir->forceActiveFocus(m_lastInputByKey ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
}

void FocusKeeper::check()
{
    m_checkPending = false;
    if (!m_window) {
        return;
    }
    QQuickItem *lost = m_focused;
    QQuickItem *now = m_window->activeFocusItem();
    if (!lost) {
        // Destroyed with the keyboard: its page's initial control takes it.
        QQuickItem *page = m_focusedPage;
        watch(now);
        if (page && pageOf(page) == page && hasNoKeyboard(page)) {
            FocusInitialControl(page);
        }
        return;
    }
    const bool fellFromLost = now == lost || !now || now == m_window->contentItem() || now->isAncestorOf(lost) ||
                              (m_focusedPage && hasNoKeyboard(m_focusedPage));
    if (!fellFromLost || IsShown(lost)) {
        // Still shown, or someone has placed the keyboard meanwhile.
        watch(now);
        return;
    }
    // A part being taken down (a loader's item) is out of its page already.
    QQuickItem *page = pageOf(lost);
    if (!page && m_focusedPage && pageOf(m_focusedPage) == m_focusedPage) {
        page = m_focusedPage;
    }
    if (QQuickItem *heir = heirIn(page, lost)) {
        give(heir);
        return;
    }
    watch(now);
    if (page) {
        // Nothing shows yet to take it: the page's initial control does once it shows.
        waitForInitialControl(page);
    }
}

QQuickItem *FocusKeeper::pageOf(QQuickItem *item) const
{
    // The innermost frame around the item; a page it no longer shows is being left.
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        for (const QPointer<Frame> &frame : m_frames) {
            if (frame && frame->StackView() == up) {
                QQuickItem *page = frame->Content();
                return page && (page == item || page->isAncestorOf(item)) ? page : nullptr;
            }
        }
    }
    return nullptr;
}

bool FocusKeeper::Writes(const QQuickItem *control)
{
    for (const QQuickItem *up = control; up; up = up->parentItem()) {
        if (const FrameAttached *declared = FrameAttached::Of(const_cast<QQuickItem *>(up));
            declared && declared->Writes()) {
            return true;
        }
    }
    return false;
}

QQuickItem *FocusKeeper::InitialControlOf(QQuickItem *page)
{
    if (!page) {
        return nullptr;
    }
    const auto takes = [page](QQuickItem *item) { return item && page->isAncestorOf(item) && IsShown(item); };
    const FrameAttached *declared = FrameAttached::Of(page);
    if (QQuickItem *initial = declared ? declared->InitialFocus() : nullptr) {
        // Named, it is waited for while it does not show: the controls before it may write.
        return takes(initial) ? initial : nullptr;
    }
    // Unnamed, the first control may be the Zof toggle or Sign out: a press of it must be chosen.
    QQuickItem *first = page->nextItemInFocusChain(true);
    return takes(first) && !Writes(first) ? first : nullptr;
}

void FocusKeeper::FocusInitialControl(QQuickItem *page)
{
    stopWaiting();
    if (QQuickItem *initial = InitialControlOf(page)) {
        give(initial);
        return;
    }
    waitForInitialControl(page);
}

void FocusKeeper::waitForInitialControl(QQuickItem *page)
{
    stopWaiting();
    FrameAttached *declared = FrameAttached::Of(page);
    if (!declared || !m_window) {
        return;
    }
    m_waitingPage = page;
    m_inputWhileWaiting = false;
    // The control named may change (a list rebuilt) or come to show.
    m_waits.append(connect(declared, &FrameAttached::initialFocusChanged, this, &FocusKeeper::tryWaiting));
    m_waits.append(connect(page, &QObject::destroyed, this, &FocusKeeper::stopWaiting));
    for (QQuickItem *up = declared->InitialFocus(); up && up != page; up = up->parentItem()) {
        m_waits.append(connect(up, &QQuickItem::visibleChanged, this, &FocusKeeper::tryWaiting));
        m_waits.append(connect(up, &QQuickItem::enabledChanged, this, &FocusKeeper::tryWaiting));
    }
}

void FocusKeeper::stopWaiting()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_waits)) {
        disconnect(connection);
    }
    m_waits.clear();
    m_waitingPage = nullptr;
}

void FocusKeeper::tryWaiting()
{
    QQuickItem *page = m_waitingPage;
    if (!page || pageOf(page) != page || !mayStillPlace(page)) {
        stopWaiting();
        return;
    }
    if (QQuickItem *initial = InitialControlOf(page)) {
        stopWaiting();
        give(initial);
        return;
    }
    // Named anew: follow the new one.
    waitForInitialControl(page);
}

QQuickItem *FocusKeeper::HeirOf(QQuickItem *lost) const
{
    return heirIn(pageOf(lost), lost);
}

QQuickItem *FocusKeeper::heirIn(QQuickItem *page, QQuickItem *lost) const
{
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
    return InitialControlOf(page);
}

} // namespace Orzola::Mvvm
