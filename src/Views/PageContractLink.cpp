/*
 * Keeps the shell in step with the page a frame shows. SetFrame listens to two signals:
 * Navigating, on which the focus of the page being left is recorded, and ContentChanged, on which
 * the new page's attached object is looked up and its title watched. Title and the three requests
 * go to that object and fall back to empty, false or nothing when there is none. FocusOnArrival
 * later uses what was recorded to put the keyboard back.
 */
#include "Views/PageContractLink.h"

#include "Mvvm/FocusKeeper.h"
#include "Mvvm/Frame.h"
#include "Mvvm/FrameAttached.h"

#include <QQuickWindow>

#include <algorithm>

namespace Orzola::Views {

PageContractLink::PageContractLink(QObject *parent)
    : QObject(parent)
{
}

void PageContractLink::SetFrame(Mvvm::Frame *frame)
{
    if (m_frame == frame) {
        return;
    }
    // Drops both connections made below, so the old frame can no longer change m_cameBack or the
    // page followed here.
    if (m_frame) {
        disconnect(m_frame, nullptr, this, nullptr);
    }
    m_frame = frame;
    // The recorded controls belong to pages of the old frame. Places in m_leftPlace are kept by
    // page type and stay.
    m_leftFocus.clear();
    if (m_frame) {
        // rememberFocus reads the page being left from the frame's Content, so it has to run
        // before the content is exchanged.
        connect(m_frame, &Mvvm::Frame::Navigating, this, [this](const QString &, Mvvm::Frame::NavigationMode mode) {
            rememberFocus();
            m_cameBack = mode == Mvvm::Frame::NavigationMode::Back;
        });
        connect(m_frame, &Mvvm::Frame::ContentChanged, this, &PageContractLink::followContent);
    }
    // A frame that already has content sends no signal for it, so it is read once here; a null
    // frame clears the title.
    followContent();
}

Mvvm::FrameAttached *PageContractLink::attached() const
{
    return m_attached;
}

void PageContractLink::followContent()
{
    // The old page may live on in the frame, and its title changes must not reach the shell. The
    // first time, the connection is empty and this does nothing.
    disconnect(m_titleWatch);
    m_titleWatch = {};
    QQuickItem *content = m_frame ? m_frame->Content() : nullptr;
    m_attached = Mvvm::FrameAttached::Of(content);
    if (m_attached) {
        m_titleWatch =
            connect(m_attached.data(), &Mvvm::FrameAttached::titleChanged, this, &PageContractLink::TitleChanged);
    }
    Q_EMIT TitleChanged();
}

QString PageContractLink::Title() const
{
    return m_attached ? m_attached->Title() : QString();
}

bool PageContractLink::RequestBack()
{
    return m_attached && m_attached->RequestBack();
}

void PageContractLink::RequestReload()
{
    if (m_attached) {
        m_attached->RequestReload();
    }
}

void PageContractLink::RequestSearch()
{
    if (m_attached) {
        m_attached->RequestSearch();
    }
}

namespace {

// The controls of `page` in Tab order, up to `limit` of them.
QList<QQuickItem *> tabOrderOf(QQuickItem *page, qsizetype limit)
{
    QList<QQuickItem *> order;
    QQuickItem *next = page->nextItemInFocusChain(true);
    // The focus chain is a ring that also runs outside the page. The walk ends on leaving the
    // page, on meeting a control again, or at the limit: for A, B, C and a limit of 2 it gives A,
    // B.
    while (next && page->isAncestorOf(next) && !order.contains(next) && order.size() < limit) {
        order.append(next);
        next = next->nextItemInFocusChain(true);
    }
    return order;
}

} // namespace

void PageContractLink::rememberFocus()
{
    QQuickItem *content = m_frame ? m_frame->Content() : nullptr;
    QQuickWindow *shown = content ? content->window() : nullptr;
    QQuickItem *focused = shown ? shown->activeFocusItem() : nullptr;
    if (content && focused && content->isAncestorOf(focused)) {
        m_leftFocus.insert(content, focused);
        const QList<QQuickItem *> order = tabOrderOf(content, 1000);
        // The focused item can be an inner part of a control in the Tab order. With the order A,
        // B, C and the focus inside B, the place is 1.
        const auto place = std::find_if(order.cbegin(), order.cend(), [focused](const QQuickItem *control) {
            return control == focused || control->isAncestorOf(focused);
        });
        if (place != order.cend()) {
            m_leftPlace.insert(m_frame->SourcePageType(), int(place - order.cbegin()));
        } else {
            m_leftPlace.remove(m_frame->SourcePageType());
        }
    } else if (content) {
        // The keyboard was outside the page, so an older record must not decide the next return.
        m_leftFocus.remove(content);
        m_leftPlace.remove(m_frame->SourcePageType());
    }
    // Pages built anew for each visit are gone by the next one.
    m_leftFocus.removeIf([](const auto &entry) { return entry.value().isNull(); });
}

QQuickItem *PageContractLink::FirstControl(QQuickItem *page)
{
    if (!page) {
        return nullptr;
    }
    // Without a Tab stop in the page the chain leads outside it, hence the ancestor test.
    QQuickItem *next = page->nextItemInFocusChain(true);
    return next && page->isAncestorOf(next) ? next : nullptr;
}

bool PageContractLink::FocusOnArrival()
{
    QQuickItem *content = m_frame ? m_frame->Content() : nullptr;
    if (!content || !content->window()) {
        return false;
    }
    const auto usable = [content](QQuickItem *item) {
        return item && content->isAncestorOf(item) && Mvvm::FocusKeeper::IsShown(item);
    };
    // Back, the user's own control comes first, unless the page takes text: its box then.
    QQuickItem *initial = m_attached ? m_attached->InitialFocus() : nullptr;
    QQuickItem *target = nullptr;
    // The class is tested by name, and only single-line inputs match; QQuickTextEdit is a separate
    // class.
    if (m_cameBack && !(usable(initial) && initial->inherits("QQuickTextInput"))) {
        target = m_leftFocus.value(content).data();
        if (!usable(target) && m_leftPlace.contains(m_frame->SourcePageType())) {
            // Made anew: the control at the same place in its Tab order.
            const int place = m_leftPlace.value(m_frame->SourcePageType());
            // For place 2 at most three controls are collected and the last is taken. A page that
            // now has only two gives null, and its initial control is tried instead.
            const QList<QQuickItem *> order = tabOrderOf(content, place + 1);
            target = order.size() > place ? order.at(place) : nullptr;
        }
    }
    if (!usable(target)) {
        target = initial;
    }
    if (usable(target)) {
        target->forceActiveFocus(Qt::OtherFocusReason);
        return true;
    }
    // The page's initial control, once its content has come.
    Mvvm::FocusKeeper *keeper = Mvvm::FocusKeeper::Of(content->window());
    if (!keeper) {
        return false;
    }
    keeper->FocusInitialControl(content);
    return Mvvm::FocusKeeper::InitialControlOf(content) != nullptr;
}

} // namespace Orzola::Views
