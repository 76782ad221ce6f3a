#include "Views/Controls/Dialog.h"

#include "ViewModels/DialogManager.h"
#include "Views/Helpers/VisualTreeHelperExtensions.h"

#include <QQuickItem>

namespace Orzola::Views::Controls {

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
    return contentHeight * 0.5 + windowHeight * 0.5;
}

void Dialog::Open()
{
    if (m_closing) {
        return;
    }
    calculateTransitionAmount();
    animate(-m_transitionAmount, 0, true, SlideEnd::FocusFirstButton);
}

void Dialog::Close()
{
    // Closing is once: a second close (the shade's own after the manager's) changes nothing.
    if (m_closing) {
        return;
    }
    m_closing = true;
    animate(0, m_transitionAmount, false, SlideEnd::Completion);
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

void Dialog::calculateTransitionAmount()
{
    if (!m_content || !m_overlay) {
        return;
    }
    m_popupIsOpen = true;
    // The overlay covers the whole window, so its height is the window's.
    m_transitionAmount = TransitionAmount(m_content->height(), m_overlay->height());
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
    case SlideEnd::FocusFirstButton:
        if (QQuickItem *button = nullptr; m_overlay && Helpers::VisualTreeHelperExtensions::FindChildByType(
                                                           m_overlay->property("contentHolder").value<QQuickItem *>(),
                                                           QStringLiteral("Button"), button)) {
            button->forceActiveFocus(Qt::OtherFocusReason);
        }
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
    if (m_overlay) {
        m_overlay->setParentItem(nullptr);
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    // Last: whoever awaits the closing may let go of this dialog now.
    Q_EMIT Closed();
}

} // namespace Orzola::Views::Controls
