#include "Views/Controls/Dialog.h"

#include "ViewModels/DialogManager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace Orzola::Views::Controls {

namespace {

bool isTextField(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool isButton(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton");
}

// Layouts place their items at polish time, and a text that wraps there grows the layout
// again: the pass runs until the height stays.
qreal laidOutHeight(QQuickItem *content)
{
    const auto polishTree = [](auto &self, QQuickItem *item) -> void {
        item->ensurePolished();
        for (QQuickItem *child : item->childItems()) {
            self(self, child);
        }
    };
    for (int pass = 0; pass < 8; ++pass) {
        const qreal before = content->height();
        polishTree(polishTree, content);
        if (content->height() == before) {
            break;
        }
    }
    return content->height();
}

// The keys that press the focused control.
bool isPressKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
           key->key() == Qt::Key_Select;
}

// Item views hold the focus on themselves or on their current row.
QQuickItem *chainMemberHolding(const QList<QQuickItem *> &chain, QQuickItem *focused)
{
    for (QQuickItem *member : chain) {
        if (member == focused || member->isAncestorOf(focused)) {
            return member;
        }
    }
    return nullptr;
}

} // namespace

Dialog::Dialog(QQuickItem *overlay, QQuickItem *content, QObject *parent)
    : ViewModels::IDialog(parent)
    , m_overlay(overlay)
    , m_content(content)
{
    if (m_overlay) {
        m_overlay->setProperty("content", QVariant::fromValue(content));
        connect(m_overlay, SIGNAL(slideFinished()), this, SLOT(onSlideFinished()));
        connect(m_overlay, SIGNAL(shadeTapped()), this, SLOT(onShadeTapped()));
        connect(m_overlay, SIGNAL(backRequested()), this, SLOT(onBackRequested()));
        m_window = m_overlay->window();
    }
    if (m_window) {
        m_opener = m_window->activeFocusItem();
        if (m_opener) {
            // Controls know whether their focus came from the keyboard; other items do not.
            const QVariant reason = m_opener->property("focusReason");
            if (reason.isValid()) {
                m_openerReason = static_cast<Qt::FocusReason>(reason.toInt());
            }
        }
        m_window->installEventFilter(this);
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &Dialog::onActiveFocusItemChanged);
    }
}

Dialog::~Dialog()
{
    if (m_overlay) {
        m_overlay->setParentItem(nullptr);
        m_overlay->deleteLater();
    }
}

double Dialog::TransitionAmount(double contentHeight, double windowHeight)
{
    // Centred, the alert sits on a whole pixel, up to half a pixel above the middle: the
    // half pixel more takes it wholly out.
    return std::ceil(contentHeight * 0.5 + windowHeight * 0.5);
}

void Dialog::Open()
{
    if (m_closing) {
        return;
    }
    calculateTransitionAmount();
    animate(-m_transitionAmount, 0, true, SlideEnd::None);
    // At once, not after the slide: what is typed meanwhile goes into the first field.
    focusFirstControl();
}

void Dialog::Close()
{
    // Closing is once: a second close (the shade's own after the manager's) changes nothing.
    if (m_closing) {
        return;
    }
    m_closing = true;
    if (m_overlay) {
        m_overlay->setProperty("closing", true);
    }
    // A hidden alert closes where it is, out of view, without coming back in first.
    animate(m_popupIsOpen ? 0 : m_transitionAmount, m_transitionAmount, false, SlideEnd::Completion);
    // Queued: the manager hands the keyboard to the dialog beneath right after this call,
    // and the opener may be inside that one.
    QMetaObject::invokeMethod(this, &Dialog::restoreFocus, Qt::QueuedConnection);
}

void Dialog::Show()
{
    if (m_closing) {
        return;
    }
    calculateTransitionAmount();
    animate(-m_transitionAmount, 0, true, SlideEnd::None);
}

void Dialog::Hide()
{
    if (m_closing) {
        return;
    }
    // The alert or the window may have changed size since it opened.
    if (m_content && m_overlay) {
        m_transitionAmount = TransitionAmount(laidOutHeight(m_content), m_overlay->height());
    }
    animate(0, m_transitionAmount, false, SlideEnd::Hidden);
}

bool Dialog::IsVisible() const
{
    return m_overlay && m_popupIsOpen;
}

void Dialog::SetInteractive(bool interactive)
{
    if (m_overlay) {
        m_overlay->setProperty("interactive", interactive);
        if (interactive && m_popupIsOpen) {
            m_overlay->forceActiveFocus(Qt::OtherFocusReason);
        }
    }
}

QQuickItem *Dialog::Overlay() const
{
    return m_overlay;
}

QQuickItem *Dialog::Content() const
{
    return m_content;
}

double Dialog::CurrentTransitionAmount() const
{
    return m_transitionAmount;
}

QList<QQuickItem *> Dialog::FocusChain() const
{
    QList<QQuickItem *> chain;
    if (!m_overlay) {
        return chain;
    }
    // The window's chain in item order, from the overlay on, for as long as it stays inside.
    QQuickItem *next = m_overlay->nextItemInFocusChain(true);
    for (int guard = 0; next && owns(next) && !chain.contains(next) && guard < 1000; ++guard) {
        chain.append(next);
        next = next->nextItemInFocusChain(true);
    }
    return chain;
}

bool Dialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_overlay) {
        return false;
    }
    QQuickItem *focused = m_window->activeFocusItem();
    if (m_closing) {
        // A key pressed during the closing slide must not press the alert's buttons again, nor
        // the control the keyboard is back on, which would open the alert again.
        if (focused && owns(focused)) {
            return true;
        }
        // A text field behind the closing alert takes nothing typed: a Space meant for the
        // alert would land in it, even in another dialog. Back still goes through.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool edits = isPressKey(key) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                           (!key->text().isEmpty() && key->text().at(0).isPrint());
        if (focused && isTextField(focused) && edits) {
            return true;
        }
        const bool onOpener = focused && m_opener && (focused == m_opener || m_opener->isAncestorOf(focused));
        return onOpener && isPressKey(static_cast<QKeyEvent *>(event)) && !insideAnotherDialog(focused);
    }
    if (!holdsKeyboard()) {
        return false;
    }
    if (!focused || !owns(focused)) {
        m_overlay->forceActiveFocus(Qt::OtherFocusReason);
        focused = m_window->activeFocusItem();
    }
    auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Return on the focused button is the window's rule (KeyboardRule), beneath this filter.
    return false;
}

bool Dialog::holdsKeyboard() const
{
    return m_overlay && m_popupIsOpen && !m_closing && m_overlay->property("interactive").toBool();
}

bool Dialog::insideAnotherDialog(const QQuickItem *item) const
{
    QQuickItem *layer = m_overlay ? m_overlay->parentItem() : nullptr;
    if (!item || !layer) {
        return false;
    }
    const QList<QQuickItem *> overlays = layer->childItems();
    return std::any_of(overlays.cbegin(), overlays.cend(), [this, item](const QQuickItem *other) {
        return other != m_overlay && (other == item || other->isAncestorOf(item));
    });
}

bool Dialog::owns(const QQuickItem *item) const
{
    const auto *holder = m_overlay ? m_overlay->property("contentHolder").value<QQuickItem *>() : nullptr;
    return holder && holder->isAncestorOf(item);
}

void Dialog::focusFirstControl()
{
    const QList<QQuickItem *> chain = FocusChain();
    if (chain.isEmpty()) {
        return;
    }
    QQuickItem *first = chain.constFirst();
    if (const auto field = std::find_if(chain.cbegin(), chain.cend(), isTextField); field != chain.cend()) {
        first = *field;
    } else if (const auto primary = std::find_if(
                   chain.cbegin(), chain.cend(),
                   [](const QQuickItem *item) { return isButton(item) && item->property("highlighted").toBool(); });
               primary != chain.cend()) {
        first = *primary;
    }
    // Opened from the keyboard, the first control shows its ring at once.
    const bool byKeys = m_openerReason == Qt::TabFocusReason || m_openerReason == Qt::BacktabFocusReason ||
                        m_openerReason == Qt::ShortcutFocusReason;
    first->forceActiveFocus(byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void Dialog::moveFocus(bool forward)
{
    const QList<QQuickItem *> chain = FocusChain();
    if (chain.isEmpty()) {
        return;
    }
    const qsizetype count = chain.size();
    const qsizetype current = chain.indexOf(chainMemberHolding(chain, m_window->activeFocusItem()));
    qsizetype next = 0;
    if (current < 0) {
        next = forward ? 0 : count - 1;
    } else {
        next = (current + (forward ? 1 : count - 1)) % count;
    }
    chain.at(next)->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void Dialog::restoreFocus()
{
    if (!m_opener || !m_opener->isVisible() || !m_opener->isEnabled() || !m_overlay) {
        return;
    }
    // Only into the dialog that now holds the keyboard, or the page when none is left.
    if (QQuickItem *layer = m_overlay->parentItem()) {
        const QList<QQuickItem *> overlays = layer->childItems();
        for (auto other = overlays.crbegin(); other != overlays.crend(); ++other) {
            if (*other != m_overlay && (*other)->property("interactive").toBool() &&
                !(*other)->property("closing").toBool()) {
                if (!(*other)->isAncestorOf(m_opener)) {
                    return;
                }
                break;
            }
        }
    }
    m_opener->forceActiveFocus(m_openerReason);
}

void Dialog::onActiveFocusItemChanged()
{
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    // Focus taken by something behind the shade (a page that loaded, a timer) comes back.
    if (focused && holdsKeyboard() && focused != m_overlay && !m_overlay->isAncestorOf(focused)) {
        m_overlay->forceActiveFocus(Qt::OtherFocusReason);
    }
}

void Dialog::calculateTransitionAmount()
{
    if (!m_content || !m_overlay) {
        return;
    }
    m_popupIsOpen = true;
    // The overlay covers the whole window, so its height is the window's.
    m_transitionAmount = TransitionAmount(laidOutHeight(m_content), m_overlay->height());
    m_overlay->setProperty("offset", -m_transitionAmount);
}

void Dialog::animate(double from, double to, bool isShowing, SlideEnd end)
{
    m_pendingEnd = end;
    if (!m_overlay) {
        onSlideFinished();
        return;
    }
    if (isShowing) {
        m_overlay->forceActiveFocus(Qt::OtherFocusReason);
    }
    QMetaObject::invokeMethod(m_overlay, "slideTo", Q_ARG(QVariant, from), Q_ARG(QVariant, to),
                              Q_ARG(QVariant, isShowing));
}

void Dialog::onSlideFinished()
{
    const SlideEnd end = std::exchange(m_pendingEnd, SlideEnd::None);
    switch (end) {
    case SlideEnd::None:
        break;
    case SlideEnd::Hidden:
        m_popupIsOpen = false;
        break;
    case SlideEnd::Completion:
        complete();
        break;
    }
}

void Dialog::onShadeTapped()
{
    Q_EMIT Closing();
    Close();
}

void Dialog::onBackRequested()
{
    ViewModels::DialogManager::TryCloseDialog();
}

void Dialog::complete()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_popupIsOpen = false;
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    if (m_overlay) {
        m_overlay->setParentItem(nullptr);
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    // Last: whoever awaits the closing may let go of this dialog now.
    Q_EMIT Closed();
}

} // namespace Orzola::Views::Controls
