#pragma once

#include "ViewModels/IDialog.h"

#include <QPointer>

class QQuickItem;

namespace Orzola::Views::Controls {

/// One alert in an overlay on the window's dialog layer (DialogOverlay.qml): the shade is
/// there from construction; the alert slides in from above the window and out below it.
/// Every slide ends where the last one asked; a closed dialog stays closed.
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

private Q_SLOTS:
    void onSlideFinished();
    void onShadeTapped();
    void onBackRequested();

private:
    enum class SlideEnd { None, FocusFirstButton, Completion, Hidden };

    void calculateTransitionAmount();
    void animate(double from, double to, bool isShowing, SlideEnd end);
    void complete();

    QPointer<QQuickItem> m_overlay;
    QPointer<QQuickItem> m_content;
    double m_transitionAmount = 0;
    bool m_popupIsOpen = false;
    bool m_closing = false;
    bool m_closed = false;
    SlideEnd m_pendingEnd = SlideEnd::None;
};

} // namespace Orzola::Views::Controls
