#pragma once

#include "ViewModels/IDialog.h"

#include <QList>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace Orzola::Views::Controls {

/// One alert in an overlay on the window's dialog layer (DialogOverlay.qml): the shade is
/// there from construction; the alert slides in from above the window and out below it.
/// Every slide ends where the last one asked; a closed dialog stays closed.
///
/// While it is the top dialog it holds the keyboard: Tab and Shift+Tab cycle its controls
/// only, Return presses the focused button, and focus that strays behind the shade comes
/// back. It opens on its first field, else its primary (highlighted) button, else its first
/// control, and hands the focus back to the item that had it before once it closes; while it
/// slides out, the keys that press a control do not press that item again, unless it is
/// in a dialog beneath.
class Dialog : public Orzola::ViewModels::IDialog
{
    Q_OBJECT

public:
    static constexpr int SlideMilliseconds = 300;

    /// Takes `overlay` (already on the layer) and `content` (the alert view, placed in it).
    Dialog(QQuickItem *overlay, QQuickItem *content, QObject *parent = nullptr);
    ~Dialog() override;

    /// How far the alert travels: from centred to just above (or below) the window.
    static double TransitionAmount(double contentHeight, double windowHeight);

    void Open() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void SetInteractive(bool interactive) override;

    QQuickItem *Overlay() const;
    QQuickItem *Content() const;
    /// The distance computed at the last opening.
    double CurrentTransitionAmount() const;

    /// The controls Tab visits, in order.
    QList<QQuickItem *> FocusChain() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onSlideFinished();
    void onShadeTapped();
    void onBackRequested();
    void onActiveFocusItemChanged();

private:
    enum class SlideEnd { None, Completion, Hidden };

    bool holdsKeyboard() const;
    bool owns(const QQuickItem *item) const;
    /// Within a dialog beneath (or above) this one, which takes its own keys.
    bool insideAnotherDialog(const QQuickItem *item) const;
    void focusFirstControl();
    void moveFocus(bool forward);
    void restoreFocus();

    void calculateTransitionAmount();
    void animate(double from, double to, bool isShowing, SlideEnd end);
    void complete();

    QPointer<QQuickItem> m_overlay;
    QPointer<QQuickItem> m_content;
    QPointer<QQuickWindow> m_window;
    // Who had the focus before the dialog, and how it got it (a ring shows again if by keys).
    QPointer<QQuickItem> m_opener;
    Qt::FocusReason m_openerReason = Qt::OtherFocusReason;
    double m_transitionAmount = 0;
    bool m_popupIsOpen = false;
    bool m_closing = false;
    bool m_closed = false;
    SlideEnd m_pendingEnd = SlideEnd::None;
};

} // namespace Orzola::Views::Controls
